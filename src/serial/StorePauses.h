#pragma once
// How long the engine leaves the unit alone after a frame that makes it write its memory: a bulk
// frame (one stored program, sent or read) and a long-pause frame (a recall, the system record, the
// current program). A real unit needs the designed lengths; pavo-unit stores at once.
namespace pavo {

struct StorePauses {
    int bulkMs = 1000;
    int longMs = 3000;
};

// The designed pauses, or short ones when the environment sets PAVO_SHORT_PAUSES=1: the tests set it
// for runs against pavo-unit, so that a bank transfer does not spend half a minute waiting. Never for
// a real unit: it drops what comes while it writes.
StorePauses StorePausesFromEnvironment();

}  // namespace pavo
