#include "KeepOnLine.h"

#include <chrono>

#include "CliFailure.h"
#include "Interrupt.h"
#include "Output.h"
#include "UnitSession.h"

namespace pavo::cli {

namespace {

// Between attempts: a replugged adapter is back within a second or two, and an attempt on a port
// where nobody answers takes a few seconds of lookups by itself.
constexpr int kRetryMs = 1000;

}  // namespace

KeepOnLine::KeepOnLine(UnitSession& session, std::string port) : session_(session), port_(std::move(port)) {
    session_.unit().AddListener(this);
    thread_ = std::thread([this] { Run(); });
}

KeepOnLine::~KeepOnLine() {
    session_.unit().RemoveListener(this);
    {
        std::lock_guard<std::mutex> g(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// On the engine's thread: only note it. The failures of attempts to reconnect are not news.
void KeepOnLine::LinkFailed(const PortError& error, bool) {
    {
        std::lock_guard<std::mutex> g(mutex_);
        lost_ = true;
        if (reconnecting_) return;
    }
    PrintError("the link to the unit on " + port_ + " failed: " + error.Text() +
               "; the remote page shows it off line until it answers again");
    wake_.notify_all();
}

bool KeepOnLine::Pause(int ms) {
    std::unique_lock<std::mutex> g(mutex_);
    wake_.wait_for(g, std::chrono::milliseconds(ms), [this] { return stop_; });
    return !stop_ && !Interrupted();
}

void KeepOnLine::Run() {
    for (;;) {
        {
            std::unique_lock<std::mutex> g(mutex_);
            wake_.wait(g, [this] { return stop_ || lost_; });
            if (stop_) return;
            reconnecting_ = true;
        }
        bool back = false;
        while (!back && Pause(kRetryMs)) {
            {
                std::lock_guard<std::mutex> g(mutex_);
                lost_ = false;  // from here on, a failure of this attempt
            }
            try {
                session_.Reconnect();
                back = true;
            } catch (const CliFailure&) {
            }
        }
        {
            std::lock_guard<std::mutex> g(mutex_);
            reconnecting_ = false;
            if (!back) return;    // stopping
            if (lost_) continue;  // lost again right after the attempt succeeded
        }
        PrintError("the unit on " + port_ + " answers again: read whole, on line");
    }
}

}  // namespace pavo::cli
