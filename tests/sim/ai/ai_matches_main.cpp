// Long matches of computer seats on the shipped maps, for scripts/matches.sh:
// per seat its structures, units and money, and the state digest, at tick 1,
// halfway and at the end; its attack waves and whether one reached its target;
// and whether a second run of the match agrees at every tick.
//
//   bkn_ai_matches [--ticks N] [--map Kessel|Proving] [data folder]   (20,000 ticks; both maps; the shipped data)

#include "ai_match_run.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace bkn;

// Seats are numbered from 1 in the output but from 0 in the arrays. The counts are taken from the
// registry at this moment, whereas AiSeatRecord adds up completion events over the match, so the
// two need not agree.
void printSeats(const MatchWorld& world, const char* map) {
    std::printf("%s tick %" PRIu64 ": digest %016" PRIx64 "\n", map, world.tickCount, stateDigest(world));
    for (int32_t seat = 0; seat < world.seatsInPlay(); ++seat) {
        int32_t structures = 0;
        int32_t units      = 0;
        // Walks the registry once per seat, which stays cheap because main asks for this printout
        // at no more than three ticks of a match.
        world.registry.view<Building, Owner>().each([&](Entity, const Building&, const Owner& o) {
            structures += o.seat == seat ? 1 : 0;
        });
        world.registry.view<Unit, Owner>().each([&](Entity, const Unit&, const Owner& o) {
            units += o.seat == seat ? 1 : 0;
        });
        std::printf("  seat %d: %d structures, %d units, money %d\n", seat + 1, structures, units,
                    world.seats[static_cast<size_t>(seat)].money);
    }
}

}  // namespace

// Exit status: 2 for a bad tick count, 1 when the rules do not load, a map cannot be staged, a
// seat's waves fall short or the second run differs, otherwise 0.
int main(int argc, char** argv) {
    uint64_t    ticks = 20000;
    std::string data  = BKN_DATA_DIR;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc) {
            const long long n = std::atoll(argv[++i]);
            // atoll gives 0 for text that does not begin with a number, so this turns away words
            // as well as zero. It must come before the cast, which would turn -1 into an enormous
            // unsigned count.
            if (n < 1) {
                std::fprintf(stderr, "--ticks takes a whole number of at least 1\n");
                return 2;
            }
            ticks = static_cast<uint64_t>(n);
        } else if (std::strcmp(argv[i], "--map") == 0 && i + 1 < argc) {
            only = argv[++i];
        } else {
            data = argv[i];
        }
    }
    std::string error;
    if (!Rules::loadAll(rules(), data, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    struct Arena {
        const char*          map;
        std::vector<int32_t> teams;
    };
    const Arena arenas[] = {{"Kessel", {-1, -1}}, {"Proving", {1, 1, 2, 2}}};
    int status = 0;
    for (const Arena& arena : arenas) {
        if (!only.empty() && only != arena.map) continue;
        // Integer division: 20000 gives 10000, and 5 gives 2. With 2 ticks, half is 1 and
        // coincides with the first tick, which still prints once because the conditions are joined
        // by ||.
        const uint64_t  half = ticks / 2;
        const MatchSpec spec = test::aiMatchSpec(arena.map, arena.teams);
        test::WaveWatch waves;
        const test::AiMatchRun run = test::runAiMatch(rules(), spec, ticks, [&](const MatchWorld& world) {
            waves(world);
            if (world.tickCount == 1 || world.tickCount == half || world.tickCount == ticks)
                printSeats(world, arena.map);
        });
        // runAiMatch returns no digests when staging fails, and ticks is at least 1, so the sizes
        // then differ. The loop goes on to the next map, but the status stays 1.
        if (run.digests.size() != ticks) {
            std::fprintf(stderr, "%s: the match could not be staged\n", arena.map);
            status = 1;
            continue;
        }
        for (size_t seat = 0; seat < arena.teams.size(); ++seat) {
            const test::AiSeatRecord& s = run.seats[seat];
            std::printf("  seat %zu over the match: %d structures and %d units finished (%d of its army), "
                        "lowest money %d, %d commands, %d not its own\n",
                        seat + 1, s.structuresDone, s.unitsDone, s.armyUnitsDone, s.lowestMoney, s.commands,
                        s.foreignCommands);
            std::printf("  seat %zu: %d attack waves, %s\n", seat + 1, waves.launched[seat],
                        waves.reached[seat] ? "a member of one came within 150 m of its target"
                                            : "NO wave member came within 150 m of its target");
            // Agreement between the runs is not enough for status 0: each seat must also have
            // launched a wave and brought a member of one near its target.
            if (waves.launched[seat] < 1 || !waves.reached[seat]) status = 1;
        }
        const test::AiMatchRun again = test::runAiMatch(rules(), spec, ticks, [](const MatchWorld&) {});
        uint64_t parted = 0;
        // parted is a tick counted from 1, which leaves 0 free to mean no difference. The size
        // test comes first so that a shorter second run is not read past its end; an unstaged one
        // parts at tick 1.
        for (uint64_t t = 0; t < ticks && parted == 0; ++t)
            if (t >= again.digests.size() || again.digests[t] != run.digests[t]) parted = t + 1;
        if (parted != 0) {
            std::printf("%s: a second run parts at tick %" PRIu64 "\n", arena.map, parted);
            status = 1;
        } else {
            std::printf("%s: a second run agrees at every tick\n", arena.map);
        }
    }
    return status;
}
