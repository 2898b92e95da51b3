// Long matches of computer seats on the shipped maps, for scripts/matches.sh:
// per seat its structures, units and money, and the state digest, at tick 1,
// halfway and at the end.
//
//   bkn_ai_matches [--ticks N] [data folder]   (20,000 ticks; the shipped data)

#include "ai_match_run.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace bkn;

void printSeats(const MatchWorld& world, const char* map) {
    std::printf("%s tick %" PRIu64 ": digest %016" PRIx64 "\n", map, world.tickCount, stateDigest(world));
    for (int32_t seat = 0; seat < world.seatsInPlay(); ++seat) {
        int32_t structures = 0;
        int32_t units      = 0;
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

int main(int argc, char** argv) {
    uint64_t    ticks = 20000;
    std::string data  = BKN_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc) {
            const long long n = std::atoll(argv[++i]);
            if (n < 1) {
                std::fprintf(stderr, "--ticks takes a whole number of at least 1\n");
                return 2;
            }
            ticks = static_cast<uint64_t>(n);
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
        const uint64_t half = ticks / 2;
        const test::AiMatchRun run =
            test::runAiMatch(rules(), test::aiMatchSpec(arena.map, arena.teams), ticks, [&](const MatchWorld& world) {
                if (world.tickCount == 1 || world.tickCount == half || world.tickCount == ticks)
                    printSeats(world, arena.map);
            });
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
        }
    }
    return status;
}
