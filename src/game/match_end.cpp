// What a match leaves behind: its replay and its summary for the uploader.

#include "game/game.h"

#include <SDL3/SDL_log.h>

#include "frontend/pref_paths.h"

namespace bkn {

namespace {

// One minute of play at 30 ticks a second: shorter matches send no summary.
constexpr uint64_t kSummaryMinTicks = 1800;

}  // namespace

void Game::saveLastReplay() {
    // Picture runs record nothing worth keeping; a world that never ticked has nothing to replay.
    if (!world || world->recorder == nullptr || world->tickCount == 0 || !options.screenshotPath.empty()) return;
    recording.markEnd(*world);
    const std::string path = lastReplayPath();
    std::string error;
    if (recording.save(path, error))
        SDL_Log("Replay saved: %s", path.c_str());
    else
        SDL_Log("Replay not saved: %s", error.c_str());
    queueMatchSummary();
    // Records no more commands, and a second call finds nothing to keep.
    world->recorder = nullptr;
}

void Game::queueMatchSummary() {
    const bool sendable = stats.active && settings.shareMatches && settings.shareNoticeSeen && world &&
                          world->tickCount >= kSummaryMinTicks;
    if (sendable) {
        MatchSummaryInfo info;
        info.installId = installId();
        info.version = kBuildLabel;
        info.localSeat = localSeat;
        info.multiplayer = session != nullptr;
        info.winnerGroup = winnerGroup;
        info.outcome = matchOutcome();
        info.replay = recording.toText();
        const std::string json = stats.toSummaryJson(*world, info);
        if (uploader.queue(false, json)) SDL_Log("Match summary queued for upload");
    }
    // One match yields at most one summary.
    stats.active = false;
}

const char* Game::matchOutcome() const {
    if (winnerGroup >= 0) {
        const std::array<uint8_t, 8> groups = world ? world->alliances() : Alliances{}.group;
        const bool seated = localSeat >= 0 && localSeat < static_cast<int32_t>(groups.size());
        return seated && groups[static_cast<size_t>(localSeat)] == winnerGroup ? "won" : "lost";
    }
    // No winning group: the end screen showed none, or the player quit a running match.
    return matchOver ? "lost" : "left";
}

}  // namespace bkn
