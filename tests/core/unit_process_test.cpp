// pavo-unit as a user runs it: its command line takes the options it lists and refuses anything
// else; between frames it sleeps, whether nobody is connected, the client is quiet after an exchange,
// the unit plays silent or it delays its replies.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "virtual_unit/UnitFrames.h"
#include "virtual_unit/UnitProcess.h"

namespace pavo::unit {
namespace {

// A raw client on the unit's pseudo-terminal.
class Client {
public:
    explicit Client(const std::string& path) : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
        termios tio{};
        if (fd_ < 0 || ::tcgetattr(fd_, &tio) != 0) return;
        ::cfmakeraw(&tio);
        ::tcsetattr(fd_, TCSANOW, &tio);
    }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Send(const std::vector<uint8_t>& frame) {
        return ::write(fd_, frame.data(), frame.size()) == static_cast<ssize_t>(frame.size());
    }
    // Reads whatever arrives within ms; the number of bytes.
    size_t Receive(int ms) {
        size_t total = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        uint8_t buffer[256];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            pollfd p{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return total;
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) return total;
            total += static_cast<size_t>(n);
        }
    }
    bool IsOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

// What a command line that should be refused prints (stdout and stderr) and its exit status.
struct ExitedRun {
    std::string output;
    int status = -1;
};

ExitedRun RunUntilExit(const std::vector<std::string>& args) {
    // A line taken by mistake would run until stopped: the timeout ends it (status 124).
    std::string command = std::string("timeout 20 '") + PAVO_UNIT_BINARY + "'";
    for (const std::string& a : args) command += " '" + a + "'";
    command += " 2>&1";
    ExitedRun r;
    FILE* out = ::popen(command.c_str(), "r");
    if (!out) return r;
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) r.output.append(buffer, n);
    const int status = ::pclose(out);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(UnitProcess, TakesTheOptionsItListsAndRefusesOthers) {
    const std::vector<std::vector<std::string>> accepted = {
        {"--authority", "0"},
        {"--authority", "255"},
        {"--silent-after", "3"},
        {"--noise", "0012a7"},
        {"--chunk", "4", "--chunk-delay", "2"},
        {"--slow-command", "82:1300"},
        {"--chatter", "00A7FF", "--chatter-every", "20"},
        {"--corrupt-store", "3:120"},
        {"--wrong-program", "5:7"},
        {"--wire-baud", "115200"},
    };
    for (const auto& args : accepted) {
        SCOPED_TRACE(args.front() + " " + args.back());
        UnitProcess unit(PAVO_UNIT_BINARY, args);
        EXPECT_TRUE(unit.Started());
    }
    // Each refused with the option it could not take, before any pseudo-terminal is opened.
    const std::vector<std::vector<std::string>> refused = {
        {"--loud"},
        {"--silent-after"},      // no value
        {"--silent-after", ""},  // an empty value is not 0
        {"--silent-after", "-1"},
        {"--chunk", "4x"},
        {"--reply-delay", "+5"},
        {"--unplug-after", "99999999999999999999"},  // would wrap
        {"--wire-baud", "4294967296"},
        {"--authority", "256"},  // one byte on the wire
        {"--noise", "012"},
        {"--noise", "-1"},  // not a byte, though strtol reads it
        {"--chatter", ""},
        {"--slow-command", "82"},
        {"--slow-command", "zz:10"},
        {"--corrupt-store", "22:1"},
        {"--corrupt-store", "3:999999"},
        {"--wrong-program", "5"},
        {"--wrong-program", "+5:7"},  // a sign in a pair too
        {"--slow-command", "82:-5"},
        {"--wrong-program", "0:7"},
        {"--wrong-program", "5:22"},
    };
    for (const auto& args : refused) {
        SCOPED_TRACE(args.front() + (args.size() > 1 ? " '" + args.back() + "'" : ""));
        const ExitedRun r = RunUntilExit(args);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_EQ(r.output.substr(0, r.output.find('\n')), "pavo-unit: bad option " + args.front());
        EXPECT_EQ(r.output.find("/dev/"), std::string::npos) << "no device was opened";
    }
}

// An option's value reaches the unit: the noise comes before the reply to a status poll.
TEST(UnitProcess, NoiseFromTheCommandLineComesBeforeEveryReply) {
    const std::vector<uint8_t> poll = EncodeFrame(0x0C, {1});
    size_t plain = 0;
    for (const bool noisy : {false, true}) {
        UnitProcess unit(PAVO_UNIT_BINARY,
                         noisy ? std::vector<std::string>{"--noise", "0012A7"} : std::vector<std::string>{});
        ASSERT_TRUE(unit.Started());
        Client client(unit.DevicePath());
        ASSERT_TRUE(client.IsOpen());
        ASSERT_TRUE(client.Send(poll));
        const size_t bytes = client.Receive(500);
        if (!noisy) {
            plain = bytes;
            ASSERT_GT(plain, 0u);
        } else {
            EXPECT_EQ(bytes, plain + 3);
        }
    }
}

TEST(UnitProcess, SleepsBetweenFrames) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        bool client;       // a client connects and sends a status poll first
        bool keepPolling;  // ... and goes on polling after every reply
    };
    const Case cases[] = {
        {"no client", {}, false, false},
        {"quiet client after one exchange", {}, true, false},
        {"silent unit", {"--silent"}, true, false},
        {"delayed replies to a polling client", {"--reply-delay", "120"}, true, true},
    };
    const std::vector<uint8_t> poll = EncodeFrame(0x0C, {1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitProcess unit(PAVO_UNIT_BINARY, c.args);
        ASSERT_TRUE(unit.Started());
        std::unique_ptr<Client> client;
        if (c.client) {
            client = std::make_unique<Client>(unit.DevicePath());
            ASSERT_TRUE(client->IsOpen());
            ASSERT_TRUE(client->Send(poll));
            client->Receive(300);
        }
        const double before = unit.RunnableSeconds();
        const auto start = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - start < std::chrono::seconds(1)) {
            if (c.keepPolling) {
                client->Send(poll);
                client->Receive(200);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double runnable = unit.RunnableSeconds() - before;
        ASSERT_GE(before, 0.0);
        // A thread that never sleeps is runnable all the time, however busy the machine; a unit that
        // sleeps between frames only for the moments it works and waits to be scheduled.
        EXPECT_LT(runnable / elapsed, 0.3) << runnable << " s runnable in " << elapsed << " s";
    }
}

}  // namespace
}  // namespace pavo::unit
