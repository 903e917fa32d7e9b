// The timing of the exchange: how long the engine waits for the reply to each kind of frame, and the
// pauses after bulk and long-pause frames. Bounds leave room for a busy machine but tell the windows
// (1 s for an ordinary frame, 2.5 s for a bulk one) and the pauses (1 s, 3 s) apart, and tell the
// designed pauses from the short ones of the tests against pavo-unit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "link_harness.h"
#include "serial/StorePauses.h"

namespace pavo::linktest {
namespace {

struct Gap {
    const char* name;
    unsigned command, argument;  // queued before the engine starts
    bool silent;                 // the unit never answers: the gap is one reply window (and pause)
    double lowMs, highMs;        // between the first two frames of the queued command... or the next
};

// Milliseconds between the first frame with `cmd` and the frame after it.
double GapAfterFirst(const std::vector<unit::ReceivedFrame>& frames, uint8_t cmd) {
    for (size_t i = 0; i + 1 < frames.size(); ++i)
        if (frames[i].frame.cmd == cmd) return frames[i + 1].atMs - frames[i].atMs;
    return -1;
}

// The gaps are taken where the unit decodes each frame, so either end may be late by the unit's own
// scheduling: the lower bounds leave room for that (a sanitizer build on a loaded machine has shown
// a 3000 ms pause as 2989 ms) and still tell a designed pause from a short one.
void CheckGaps(const std::vector<Gap>& cases, const StorePauses& pauses = {}) {
    for (const Gap& c : cases) {
        SCOPED_TRACE(c.name);
        unit::UnitOptions options;
        options.silent = c.silent;
        LinkHarness h(options);
        h.port.SetStorePauses(pauses);
        {
            SendLockGuard guard(h.handler.SendLock());
            h.handler.QueueCommand(c.command, c.argument);
        }
        ASSERT_TRUE(h.OpenAndStart());
        ASSERT_TRUE(h.line.WaitForFrames(2, static_cast<int>(c.highMs) + 2000));
        h.port.ClosePort();
        const double gap = GapAfterFirst(h.line.Received(), static_cast<uint8_t>(c.command));
        EXPECT_GT(gap, c.lowMs);
        EXPECT_LT(gap, c.highMs);
        EXPECT_TRUE(h.events.Of("LinkFailed").empty());
        h.m.flags.transferPending = 0;
    }
}

TEST(LinkTiming, AnUnansweredFrameIsRepeatedAfterItsReplyWindow) {
    CheckGaps({
        // 500 ms wait + 500 ms of empty polls.
        {"ordinary frame", 0x7F, 0, true, 950, 1800},
        // 1000 ms pause + 2000 ms wait + 500 ms of empty polls.
        {"bulk frame", 0x82, 1, true, 3450, 4400},
        // 3000 ms pause + 500 ms wait + 500 ms of empty polls.
        {"long-pause frame", 0x84, 0, true, 3950, 4900},
    });
}

TEST(LinkTiming, AnsweredBulkAndLongPauseFramesHoldTheNextFrameBack) {
    CheckGaps({
        {"bulk frame: 1000 ms", 0x82, 1, false, 950, 1700},
        {"long-pause frame: 3000 ms", 0x84, 0, false, 2900, 3800},
        {"ordinary frame: the 20 ms cycle pause only", 0x81, 0, false, 15, 600},
    });
}

// The tests against pavo-unit shorten the pauses; the next frame then follows at once.
TEST(LinkTiming, ShortStorePausesHoldTheNextFrameBackOnlySoLong) {
    CheckGaps(
        {
            {"bulk frame: 20 ms", 0x82, 1, false, 15, 700},
            {"long-pause frame: 60 ms", 0x84, 0, false, 50, 700},
        },
        StorePauses{20, 60});
}

// Only PAVO_SHORT_PAUSES=1 shortens them: anything else keeps what a real unit needs.
TEST(LinkTiming, OnlyTheTestSettingShortensThePauses) {
    struct Case {
        const char* value;  // null: not set
        int bulkMs, longMs;
    };
    const Case cases[] = {
        {nullptr, 1000, 3000}, {"", 1000, 3000},   {"0", 1000, 3000},
        {"yes", 1000, 3000},   {"10", 1000, 3000}, {"1", 20, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(not set)");
        if (c.value)
            ::setenv("PAVO_SHORT_PAUSES", c.value, 1);
        else
            ::unsetenv("PAVO_SHORT_PAUSES");
        const StorePauses p = StorePausesFromEnvironment();
        EXPECT_EQ(p.bulkMs, c.bulkMs);
        EXPECT_EQ(p.longMs, c.longMs);
    }
    ::unsetenv("PAVO_SHORT_PAUSES");
}

}  // namespace
}  // namespace pavo::linktest
