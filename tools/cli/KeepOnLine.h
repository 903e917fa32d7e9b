#pragma once
// A served unit whose link fails is reconnected when it answers again: a venue's host runs without
// anybody at its keyboard, so a cable pulled and put back must not need serve to be started again.
// Until then the remote page shows the unit off line and the service refuses its edits.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "unit/Unit.h"

namespace pavo::cli {

class UnitSession;

class KeepOnLine final : public UnitEvents {
public:
    KeepOnLine(UnitSession& session, std::string port);
    // Stops trying (an attempt under way ends at its next wait, which notices the interrupt).
    ~KeepOnLine() override;
    KeepOnLine(const KeepOnLine&) = delete;
    KeepOnLine& operator=(const KeepOnLine&) = delete;

private:
    void LinkFailed(const PortError& error, bool lookupFrame) override;
    void Run();
    // Waits up to `ms` or until told to stop; false once stopping.
    bool Pause(int ms);

    UnitSession& session_;
    std::string port_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool lost_ = false;          // the link failed (during attempts: the latest attempt's link)
    bool reconnecting_ = false;  // attempts under way: their failures are not news
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace pavo::cli
