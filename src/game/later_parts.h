#pragma once
// Parts of the Game whose systems come later: audio, records and reports and
// multiplayer. Each holds what the Game's frame and start-up read of it now,
// and does nothing yet.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn {

class MatchWorld;
struct MatchSpec;
struct SoundDef;

struct Audio {
    bool  open       = false;  // an output stream exists
    bool  capturing  = false;  // mixing for the video recorder
    float master     = 0.8f;
    // Sees every request to play; for tests.
    std::function<void(const SoundDef* sound, const glm::vec3* position, float volume)> requestProbe;

    // Plays the sound unplaced; nothing without a stream or a sound. The mixer comes later.
    void play(const SoundDef* sound, float volume) {
        if (requestProbe) requestProbe(sound, nullptr, volume);
    }
    // Plays the sound at a point, fading with distance.
    void playAt(const SoundDef* sound, glm::vec3 position, float volume) {
        if (requestProbe) requestProbe(sound, &position, volume);
    }
};

struct VideoRecorder {
    bool recording = false;
};

// Outbox uploader of match summaries and bug reports.
struct Uploader {
    bool started = false;
    // Sees every file handed over while started, and answers for the outbox; for tests.
    std::function<bool(int32_t kind, const std::string& text)> queueProbe;

    // Hands a file of the kind (0 a match summary) to the outbox; false when it
    // was not taken. Only a started uploader takes files; the outbox comes later.
    bool queue(int32_t kind, const std::string& text) {
        if (!started) return false;
        return queueProbe ? queueProbe(kind, text) : false;
    }
};

// What a match summary says of the match besides its statistics.
struct MatchSummaryHeader {
    std::string installId;          // 16 lower-case hex digits
    std::string version;            // the build label
    int32_t     localSeat   = 0;    // 0..7
    bool        multiplayer = false;
    int32_t     winnerGroup = -1;   // the winning alliance group; -1 none
    std::string outcome;            // "won", "lost" or "left"
    std::string replay;             // the whole replay text
};

struct MatchStats {
    bool active = false;  // the match's statistics are being gathered
    // Sees every header written into a summary; for tests.
    std::function<void(const MatchSummaryHeader& header)> summaryProbe;

    // Starts gathering for a new match; the gathering itself comes later.
    void begin(const MatchWorld&, const MatchSpec&) { active = true; }

    // The summary's JSON text; empty until the statistics are gathered.
    std::string toSummaryJson(const MatchWorld&, const MatchSummaryHeader& header) const {
        if (summaryProbe) summaryProbe(header);
        return {};
    }
};

struct NetSession {};
struct LockstepState {};
struct SavedGameEntry {
    std::string path;
    std::string title;
};

}  // namespace bkn
