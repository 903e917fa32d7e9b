// pavo-unit: a stand-in for the audio processor on a pseudo-terminal. Prints the device to connect
// to and answers the program on it until interrupted.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "UnitLine.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) {
    g_stop = 1;
}

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: pavo-unit [options]\n"
                 "Opens a pseudo-terminal, prints its device path and answers like the unit.\n"
                 "  --authority N        store authority reported by the lookup (default 1)\n"
                 "  --link PATH          also make PATH a symbolic link to the device\n"
                 "  --silent             never answer\n"
                 "  --silent-after N     answer the first N frames only\n"
                 "  --bad-sum-every N    every Nth reply carries a wrong sum\n"
                 "  --nack-every N       every Nth acknowledgement refuses the command\n"
                 "  --noise HEX          bytes sent before every reply, e.g. 0012A7\n"
                 "  --chunk N            send replies in pieces of N bytes\n"
                 "  --chunk-delay MS     pause between pieces\n"
                 "  --reply-delay MS     pause before every reply\n"
                 "  --unplug-after N     close the line after N frames\n"
                 "  --wire-baud N        answer as late as a real line at N baud would\n"
                 "  --slow-command CC:MS replies to command CC (hex) wait MS more, e.g. 82:1300\n"
                 "  --chatter HEX        bytes another device sends on the line, e.g. 00A7FF\n"
                 "  --chatter-every MS   how often it sends them (default 5)\n"
                 "  --corrupt-store N:B  stored program N keeps byte B of its image one higher than\n"
                 "                       it was sent (a memory fault), e.g. 3:120\n"
                 "  --wrong-program N:M  a request for stored program N gets program M, labelled M\n"
                 "  --verbose            print every frame received\n"
                 "  --help\n");
}

// Every number of the command line: digits only in `base` (no sign, no blanks), in [lo, hi] and
// ended by `stop`. The character after it, or null when the text is none of that.
const char* ParseWhole(const char* text, long lo, long hi, long& value, char stop = 0, int base = 10) {
    const char* last = text + std::strlen(text);
    const auto [end, ec] = std::from_chars(text, last, value, base);
    if (ec != std::errc() || end == text || *end != stop || value < lo || value > hi) return nullptr;
    return end + (stop ? 1 : 0);
}

bool ParseHex(const char* text, std::vector<uint8_t>& out) {
    const size_t n = std::strlen(text);
    if (n % 2) return false;
    for (size_t i = 0; i < n; i += 2) {
        const char pair[3] = {text[i], text[i + 1], 0};
        long byte = 0;
        if (!ParseWhole(pair, 0, 0xFF, byte, 0, 16)) return false;
        out.push_back(static_cast<uint8_t>(byte));
    }
    return true;
}

// "82:1300": replies to CMD 0x82 wait 1300 ms.
bool ParseSlowCommand(const char* text, pavo::unit::UnitOptions& options) {
    long cmd = 0, delay = 0;
    const char* ms = ParseWhole(text, 0, 0xFF, cmd, ':', 16);
    if (!ms || !ParseWhole(ms, 0, INT_MAX, delay)) return false;
    options.slowCommand = static_cast<int>(cmd);
    options.slowCommandMs = static_cast<int>(delay);
    return true;
}

// "A:B", two decimal numbers, each in its range [lo, hi].
bool ParseNumberPair(const char* text, long firstLo, long firstHi, long secondLo, long secondHi, int& first,
                     int& second) {
    long a = 0, b = 0;
    const char* rest = ParseWhole(text, firstLo, firstHi, a, ':');
    if (!rest || !ParseWhole(rest, secondLo, secondHi, b)) return false;
    first = static_cast<int>(a);
    second = static_cast<int>(b);
    return true;
}

// "3:120": stored program 3 keeps byte 120 of its image one higher than sent.
bool ParseCorruptStore(const char* text, pavo::unit::UnitOptions& options) {
    return ParseNumberPair(text, 1, pavo::kProgramCount, 0, static_cast<long>(sizeof(pavo::ProgramImage)) - 1,
                           options.corruptProgram, options.corruptOffset);
}

// "5:7": a request for stored program 5 is answered with program 7.
bool ParseWrongProgram(const char* text, pavo::unit::UnitOptions& options) {
    return ParseNumberPair(text, 1, pavo::kProgramCount, 1, pavo::kProgramCount, options.wrongAsked,
                           options.wrongAnswered);
}

}  // namespace

int main(int argc, char** argv) {
    pavo::unit::UnitOptions options;
    std::string link;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto number = [&](int& target, long max = INT_MAX) {
            long v = 0;
            if (i + 1 >= argc || !ParseWhole(argv[++i], 0, max, v)) return false;
            target = static_cast<int>(v);
            return true;
        };
        int authority = 0;
        bool ok = true;
        if (a == "--help" || a == "-h") {
            Usage(stdout);
            return 0;
        } else if (a == "--authority") {
            ok = number(authority, 0xFF);
            options.storeAuthority = static_cast<uint8_t>(authority);
        } else if (a == "--link" && i + 1 < argc) {
            link = argv[++i];
        } else if (a == "--silent") {
            options.silent = true;
        } else if (a == "--silent-after") {
            ok = number(options.silentAfter);
        } else if (a == "--bad-sum-every") {
            ok = number(options.badSumEvery);
        } else if (a == "--nack-every") {
            ok = number(options.nackEvery);
        } else if (a == "--noise" && i + 1 < argc) {
            ok = ParseHex(argv[++i], options.noise);
        } else if (a == "--chunk") {
            ok = number(options.chunkSize);
        } else if (a == "--chunk-delay") {
            ok = number(options.chunkDelayMs);
        } else if (a == "--reply-delay") {
            ok = number(options.replyDelayMs);
        } else if (a == "--unplug-after") {
            ok = number(options.unplugAfter);
        } else if (a == "--wire-baud") {
            int baud = 0;
            ok = number(baud);
            options.wireBaud = static_cast<unsigned>(baud);
        } else if (a == "--slow-command" && i + 1 < argc) {
            ok = ParseSlowCommand(argv[++i], options);
        } else if (a == "--chatter" && i + 1 < argc) {
            ok = ParseHex(argv[++i], options.chatter) && !options.chatter.empty();
            if (options.chatterEveryMs == 0) options.chatterEveryMs = 5;
        } else if (a == "--chatter-every") {
            ok = number(options.chatterEveryMs);
        } else if (a == "--corrupt-store" && i + 1 < argc) {
            ok = ParseCorruptStore(argv[++i], options);
        } else if (a == "--wrong-program" && i + 1 < argc) {
            ok = ParseWrongProgram(argv[++i], options);
        } else if (a == "--verbose") {
            verbose = true;
        } else {
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "pavo-unit: bad option %s\n", a.c_str());
            Usage(stderr);
            return 2;
        }
    }

    pavo::unit::UnitLine line(options);
    std::string error;
    if (!line.Start(&error)) {
        std::fprintf(stderr, "pavo-unit: %s\n", error.c_str());
        return 1;
    }
    if (!link.empty()) {
        ::unlink(link.c_str());
        if (::symlink(line.DevicePath().c_str(), link.c_str()) != 0) {
            std::fprintf(stderr, "pavo-unit: cannot link %s: %s\n", link.c_str(), std::strerror(errno));
            return 1;
        }
    }
    std::printf("%s\n", line.DevicePath().c_str());
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Sleeps until the next frame or for 200 ms, whichever comes first, to notice a signal or an
    // unplug. `shown` must follow every frame, printed or not: a wait for a frame that has already
    // arrived returns at once and would turn this loop into a spin.
    size_t shown = 0;
    while (!g_stop && !line.Unplugged()) {
        line.WaitForFrames(shown + 1, 200);
        if (!verbose) {
            shown = line.ReceivedCount();
            continue;
        }
        for (const auto& f : line.ReceivedFrom(shown)) {
            std::fprintf(stderr, "%10.1f ms  CMD %02X  %zu payload bytes\n", f.atMs, f.frame.cmd,
                         f.frame.payload.size());
            ++shown;
        }
    }
    line.Stop();
    if (!link.empty()) ::unlink(link.c_str());
    return 0;
}
