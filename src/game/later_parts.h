#pragma once
// Parts of the Game whose systems come later: audio, effects, the wear map,
// records and reports, multiplayer, wildlife and farmland. Each holds what
// the Game's frame and start-up read of it now, and does nothing yet.

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

struct Audio {
    bool  open       = false;  // an output stream exists
    bool  capturing  = false;  // mixing for the video recorder
    float master     = 0.8f;
};

struct Effects {
    float eyeX = 0.0f, eyeY = 0.0f, eyeZ = 0.0f;
};

// Tyre and track wear over the map; its texture goes to the renderer.
struct WearMap {
    int32_t size = 0;
};

struct VideoRecorder {
    bool recording = false;
};

// Outbox uploader of match summaries and bug reports.
struct Uploader {
    bool started = false;
};

struct MatchStats {
    bool active = false;
};

struct NetSession {};
struct LockstepState {};
struct LivestockHerds {};
struct WildlifeGroups {};

// Fields and farms of the match; the editor can bake them.
struct FarmlandLayout {};

// What the farmland build keeps between editor rebuilds.
struct FarmlandCache {
    bool  valid = false;
    bool  gridsKept = false;
    float dirtyMinX = 1e30f, dirtyMinZ = 1e30f, dirtyMaxX = -1e30f, dirtyMaxZ = -1e30f;
};

struct SavedGameEntry {
    std::string path;
    std::string title;
};

}  // namespace bkn
