#pragma once
// Records of the world whose contents and systems come later: they exist now
// so that the world has its whole shape, and are filled with their own jobs.

#include "sim/components.h"
#include "sim/town_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// One order to a seat's units, executed in the tick's commands phase.
struct Command {};

// The running mission of a match; no mission while `mission` is null.
struct MissionDef;
struct MissionRuntime {
    const MissionDef* mission = nullptr;
    float             clock   = 0.0f;  // s of mission time; the runtime advances it
    std::string       light;    // the mission's Light text; empty: not set
    std::string       weather;  // the mission's Weather name; empty: not set
};

// Registry context values.
struct AirPicture {};

// A computer seat; it sets itself up on its first tick.
struct ComputerPlayer {
    int32_t seat = -1;
};

// A command with the tick it was executed in.
struct RecordedCommand {
    uint64_t tick = 0;
    Command  command;
};

// What a replay records of a match.
struct MatchRecord {
    std::vector<RecordedCommand> commands;
};

}  // namespace bkn
