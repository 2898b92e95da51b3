// The game's side of a session without a network: the build identity and the
// player's name, the session log's lines, the seats' chat names, and the
// lobby's rows turned into open seats and a match set-up.

#include "match_start.h"

#include "log_lines.h"
#include "menu_frame.h"
#include "multiplayer_stand_in.h"
#include "net/fake_steam.h"

#include "game/multiplayer.h"
#include "sim/match_world.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace bkn {
namespace game_session_test {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Build identity
// ---------------------------------------------------------------------------

// The identity of the bytes, worked out here step by step.
std::string identityOfBytes(const std::string& bytes) {
    // The xor comes before the multiply, as in 64-bit FNV-1a, and the product wraps modulo 2^64.
    // With no bytes the loop is skipped, so the result is the folded start value, which the
    // unreadable-file test relies on.
    uint64_t hash = kBuildHashStart;
    for (const char c : bytes) {
        // Where char is signed, a byte from 0x80 up would sign-extend and flip the upper 56 bits
        // too, so it goes through unsigned char first.
        hash ^= uint64_t(static_cast<unsigned char>(c));
        hash *= 1099511628211ull;
    }
    char text[16];
    // The upper 32 bits are xored into the lower 32, so both halves of the hash count. The zero
    // padding keeps the text at eight digits even when the folded value is small, and
    // looksLikeABuild depends on that length.
    std::snprintf(text, sizeof text, "%08x", unsigned(uint32_t(hash ^ (hash >> 32))));
    return std::string("0.22a+") + text;
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before the
// path goes back to a caller that reads the file at once. Truncating lets a test reuse one file
// name without a tail left over from longer contents.
std::string writeBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return path.string();
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a caller that
// needs contents must check the size.
std::string readBytes(const fs::path& path) {
    std::ifstream      file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// "0.22a+" and eight lower-case hexadecimal digits.
bool looksLikeABuild(const std::string& id) {
    // Six characters of prefix and eight digits make 14. Searching backwards from position 0 can
    // match nowhere but at the start, so this is a prefix test.
    if (id.size() != 14 || id.rfind("0.22a+", 0) != 0) return false;
    // isxdigit also accepts A to F, hence the second test for upper case. The casts matter because
    // the ctype functions are undefined for negative char values.
    for (size_t i = 6; i < id.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(id[i])) || std::isupper(static_cast<unsigned char>(id[i])))
            return false;
    return true;
}

std::string lowered(std::string text) {
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Since 7 is odd, any 256 bytes in a row hold each byte value once: index 0 gives 3, index 36
// gives 255 and index 37 wraps to 6. The pattern repeats every 256 bytes, so equal sizes always
// give equal contents.
std::string patterned(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 7 + 3) & 0xff);
    return bytes;
}

TEST(SessionIdentity, AFileHashesEveryByteInBlocksAndFolds) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The sizes sit around 65536: one leaves a short last read of three bytes, the other ends
    // exactly on a block's edge. A reader that hashed its whole buffer after a short read, or
    // hashed once more at the end, would differ from identityOfBytes.
    const Case cases[] = {
        {"no byte", ""},
        {"two bytes", "ab"},
        {"every byte value", patterned(256)},
        {"a block and three bytes", patterned(65536 + 3)},
        {"two whole blocks", patterned(2 * 65536)},
    };
    test::TempDir folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the same path, so an identity remembered by file name would show up
        // as the previous case's value.
        const std::string path = writeBytes(folder.path() / "file.bin", c.bytes);
        const std::string id = buildIdOf(path);
        EXPECT_EQ(id, identityOfBytes(c.bytes));
        EXPECT_TRUE(looksLikeABuild(id)) << id;
        EXPECT_EQ(buildIdOf(path), id);  // a second read of the same file
    }
}

// An unreadable path yields what an empty file yields, so a caller cannot tell the two apart from
// the identity alone.
TEST(SessionIdentity, AFileThatCannotBeReadGivesTheFoldedStartValue) {
    test::TempDir folder;
    const std::string start = identityOfBytes("");
    struct Case {
        const char* name;
        std::string path;
    };
    // A folder is its own case because on some platforms opening one succeeds and the failure
    // comes with the first read.
    const Case cases[] = {
        {"no such file", (folder.path() / "missing.exe").string()},
        {"no path", ""},
        {"a folder", folder.str()},
    };
    for (const Case& c : cases) EXPECT_EQ(buildIdOf(c.path), start) << c.name;
    // Not the FNV offset basis: a program of our own.
    EXPECT_NE(kBuildHashStart, 14695981039346656037ull);
}

TEST(SessionIdentity, OneChangedByteOfACopyChangesIt) {
    test::TempDir     folder;
    const fs::path    original = fs::path(test::shippedDataDir()) / "rules.ini";
    const std::string bytes = readBytes(original);
    // This also catches a failed read, which gives no bytes. Without it, the last index below,
    // size minus one, would wrap round on an empty string.
    ASSERT_GT(bytes.size(), 100u);
    const std::string id = buildIdOf(original.string());
    // The copy has another folder and another name, so this shows that the path plays no part in
    // the identity.
    EXPECT_EQ(buildIdOf(writeBytes(folder.path() / "copy.ini", bytes)), id);  // the copy is the same program
    struct Case {
        const char* name;
        size_t      at;
    };
    const Case cases[] = {{"the first byte", 0}, {"a byte in the middle", bytes.size() / 2},
                          {"the last byte", bytes.size() - 1}};
    for (const Case& c : cases) {
        std::string changed = bytes;
        // Flipping the lowest bit always gives a different byte, whatever stood there. Each case
        // starts again from the untouched bytes, so exactly one byte differs.
        changed[c.at] = char(changed[c.at] ^ 0x01);
        EXPECT_NE(buildIdOf(writeBytes(folder.path() / "copy.ini", changed)), id) << c.name;
    }
}

TEST(SessionIdentity, TheRunningProgramIsHashedOnceForEveryThread) {
    // Four first calls at once all get the one identity.
    std::vector<std::string> ids(4);
    // The vector of results has its full size before any thread starts and is not resized, so the
    // references held by the threads stay valid and each thread writes its own element.
    std::vector<std::thread> threads;
    for (std::string& id : ids) threads.emplace_back([&id] { id = cachedBuildId(); });
    // The joins must come before the first look at the results: they order the threads' writes
    // before the reads below.
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(looksLikeABuild(ids[0])) << ids[0];
    for (const std::string& id : ids) EXPECT_EQ(id, ids[0]);
    EXPECT_EQ(buildId(), ids[0]);  // read again from the program file
}

// ---------------------------------------------------------------------------
// Player name
// ---------------------------------------------------------------------------

TEST(SessionIdentity, PlayerNameFromTheFirstSourceThatHasOne) {
    struct Case {
        const char* name;
        const char* bknName;   // null: unset
        const char* userName;  // USERNAME
        const char* user;      // USER
        const char* persona;   // the Steam persona; null: no Steam
        std::string expected;
    };
    // The order is BKN_NAME, Steam persona, USERNAME, USER, then the fixed "Player". An empty
    // source is passed over like a missing one: with an empty BKN_NAME, persona Eve and USERNAME
    // Carol, the answer is Eve. A name that is taken keeps its spaces.
    const Case cases[] = {
        {"BKN_NAME", "Ann", "Carol", "dave", nullptr, "Ann"},
        {"BKN_NAME with spaces, unchanged", "  Ann  of Leeds ", "Carol", "dave", nullptr, "  Ann  of Leeds "},
        {"BKN_NAME before Steam", "Ann", "Carol", "dave", "Eve", "Ann"},
        {"an empty BKN_NAME counts as unset", "", "Carol", "dave", nullptr, "Carol"},
        {"the Steam persona before USERNAME", "", "Carol", "dave", "Eve", "Eve"},
        {"an empty persona is passed over", nullptr, "Carol", "dave", "", "Carol"},
        {"USERNAME", nullptr, "Carol", "dave", nullptr, "Carol"},
        {"USER when USERNAME is empty", nullptr, "", "dave", nullptr, "dave"},
        {"USER", nullptr, nullptr, "dave", nullptr, "dave"},
        {"nothing set", nullptr, nullptr, nullptr, nullptr, "Player"},
        {"everything empty", "", "", "", "", "Player"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All three variables are controlled in every case, null ones included, so the account
        // name of the machine running the tests cannot decide the result.
        test::ScopedEnv     bknName("BKN_NAME", c.bknName), userName("USERNAME", c.userName), user("USER", c.user);
        test::FakeSteamHub  hub;  // puts the stand-in Steam back when it goes
        // An empty persona still activates Steam, with a user whose name is empty. That differs
        // from null, where Steam is not activated at all.
        if (c.persona != nullptr) hub.activate(hub.add(76561198000000001ull, c.persona));
        EXPECT_EQ(playerName(), c.expected);
    }
}

// ---------------------------------------------------------------------------
// Session log and chat names
// ---------------------------------------------------------------------------

struct Waits {
    // Seconds, with current being a wait not yet ended. The log folds it into the longest wait but
    // not into the total: current 0.5, total 3.5 and longest 0.45 print as 3.5 s and longest 0.5
    // s.
    float   current, total, longest;
    int32_t shown;
};

TEST(SessionLog, TheLinesWordForWordForHostAndClient) {
    // Every case sets tick 1234, and 1234 / 6 is 205 with 4 ticks over, so this opening is the
    // same for all of them.
    const std::string left = "Multiplayer: left at tick 1234 (turn 205), waited ";
    struct Case {
        const char*              name;
        bool                     session;
        int32_t                  localSeat;
        std::vector<std::string> names;
        Waits                    waits;
        int64_t                  desyncTurn;
        bool                     roundTrip;  // seat 1's measured: 40 ms, deviation 5
        std::vector<std::string> lines;
    };
    // The host, seat 0, reports the worst round trip and a link for each other seat; a client
    // reports its link to the host and no round trip, even when one was measured. Unmeasured
    // prints -1, and 40 ms with deviation 5 prints 50, which is 40 + 2 * 5. A running wait of 0.5
    // s raises the shown count from 2 to 3, while one of 0.3 s leaves it. A desync turn of -1
    // means in sync.
    const Case cases[] = {
        {"a host of three", true, 0, {"Host", "Ann", "Bea"}, {0.0f, 3.5f, 1.5f, 2}, -1, false,
         {left + "3.5 s (2 waits shown, longest 1.5 s, 4 stalled steps), 0 resends, in sync",
          "Multiplayer: turn delay at the end 2 turns, worst round trip -1 ms", "Multiplayer: link to Ann: 0 resends",
          "Multiplayer: link to Bea: 0 resends"}},
        {"a host waiting 0.5 s, out of sync", true, 0, {"Host", "Ann"}, {0.5f, 3.5f, 0.45f, 2}, 100, true,
         {left + "3.5 s (3 waits shown, longest 0.5 s, 4 stalled steps), 0 resends, OUT OF SYNC",
          "Multiplayer: turn delay at the end 2 turns, worst round trip 50 ms", "Multiplayer: link to Ann: 0 resends"}},
        {"a client waiting 0.3 s: not shown, yet the longest", true, 1, {"Host", "Ann"}, {0.3f, 1.0f, 0.2f, 0}, -1,
         true,
         {left + "1.0 s (0 waits shown, longest 0.3 s, 4 stalled steps), 0 resends, in sync",
          "Multiplayer: turn delay at the end 2 turns", "Multiplayer: link to Host: 0 resends"}},
        {"a client of three has one link", true, 2, {"Host", "Ann", "Bea"}, {0.0f, 0.0f, 0.0f, 0}, 7, false,
         {left + "0.0 s (0 waits shown, longest 0.0 s, 4 stalled steps), 0 resends, OUT OF SYNC",
          "Multiplayer: turn delay at the end 2 turns", "Multiplayer: link to Host: 0 resends"}},
        {"no session", false, 0, {}, {0.0f, 2.0f, 2.0f, 1}, -1, false,
         {left + "2.0 s (1 waits shown, longest 2.0 s, 4 stalled steps), 0 resends, in sync",
          "Multiplayer: turn delay at the end 2 turns"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MenuGame menu;
        Game&          game = *menu.game;
        // The world has to exist first, because the lockstep is built on it.
        game.world = std::make_unique<MatchWorld>(rules());
        game.world->tickCount = 1234;  // turn 205 of six ticks
        game.lockstep = test::silentLockstep(*game.world);
        game.lockstep->stalledSteps = 4;
        game.lockstep->desyncTurn = c.desyncTurn;
        if (c.roundTrip) game.lockstep->roundTrip[1] = {40.0, 5.0};
        game.multiplayer.waits = {c.waits.current, c.waits.total, c.waits.longest, c.waits.shown};
        // Without a session the pointer stays null. The statistics come from the lockstep and the
        // waits, so the first two lines are still written and just the links are missing.
        if (c.session) {
            game.session = test::idleSession();
            game.session->localSeat = c.localSeat;
            game.session->names = c.names;
        }
        // The collector starts after the set-up, so lines logged while building the game are not
        // compared. The lines keep their prefix, as the expected texts show.
        test::LogLines log("Multiplayer: ");
        game.logSessionStats();
        EXPECT_EQ(log.lines, c.lines);
        game.lockstep.reset();  // the game's end has nothing more to say
    }
}

TEST(SessionLog, ResendsAndTheConnectionOverSteam) {
    test::MenuGame menu;
    Game&          game = *menu.game;
    game.world = std::make_unique<MatchWorld>(rules());
    game.lockstep = test::silentLockstep(*game.world);
    game.session = test::idleSession();
    NetSession& session = *game.session;
    session.names = {"Host", "Ann", "Bea"};
    // Indexed by seat, each entry is a position in the Steam peer list, with -1 for the local
    // seat. Seat 1, Ann, uses peer 0 and seat 2, Bea, uses peer 1, so Ann's line must show 7
    // resends and Bea's 2.
    session.peers = {-1, 0, 1};
    session.useSteam = true;
    session.steam.opened = true;
    session.steam.peers.resize(2);
    session.steam.peers[0].resends = 7;
    // Bea's peer gets no description, so her line must end after the resends, without a trailing
    // comma.
    session.steam.peers[0].description = "Steam relay, 80 ms";
    session.steam.peers[1].resends = 2;
    EXPECT_EQ(game.totalResends(), 9);
    {
        test::LogLines log("Multiplayer: ");
        game.logSessionStats();
        EXPECT_EQ(log.lines, (std::vector<std::string>{
                                 "Multiplayer: left at tick 0 (turn 0), waited 0.0 s (0 waits shown, longest 0.0 s, 0 "
                                 "stalled steps), 9 resends, in sync",
                                 "Multiplayer: turn delay at the end 2 turns, worst round trip -1 ms",
                                 "Multiplayer: link to Ann: 7 resends, Steam relay, 80 ms",
                                 "Multiplayer: link to Bea: 2 resends"}));
    }
    session.steam.opened = false;  // nothing to say goodbye over
    // With the session gone its peers are gone too, so the total falls from 9 to 0 rather than
    // keeping the last count.
    game.session.reset();
    EXPECT_EQ(game.totalResends(), 0);
    // The world is still there. The "no session" case above logs with a world and a lockstep, so
    // it is the missing lockstep that silences the log here.
    game.lockstep.reset();
    test::LogLines log("Multiplayer: ");
    game.logSessionStats();  // no match was started: nothing to say
    EXPECT_TRUE(log.lines.empty());
}

TEST(SessionLog, SeatChatNames) {
    struct Case {
        const char* name;
        bool        session;
        int32_t     seat;
        std::string expected;
    };
    // Two names make seats 0 and 1 valid. Seat 2 and seat -1 test both edges of the range, and
    // each must give "?" rather than read outside the names.
    const Case cases[] = {
        {"a seat", true, 0, "Host"},
        {"a seat with chat off", true, 1, "Ann (chat off)"},
        {"past the names", true, 2, "?"},
        {"below them", true, -1, "?"},
        {"no session", false, 0, "?"},
    };
    for (const Case& c : cases) {
        test::MenuGame menu;
        if (c.session) {
            menu.game->session = test::idleSession();
            menu.game->session->names = {"Host", "Ann"};
            menu.game->session->chatOffSeats = {false, true};
        }
        EXPECT_EQ(menu.game->seatChatName(c.seat), c.expected) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Open seats and the lobby's match set-up (on the small maps)
// ---------------------------------------------------------------------------

class LobbySetUp : public test::MatchStartData {
protected:
    // A row left at its defaults is a closed one, so a table can name just the fields that matter
    // to it. The fields stand in a different order from those of a settings slot.
    struct Row {
        int32_t     kind = kSlotClosed;
        int32_t     team = 0;
        std::string side{};
        std::string level{};
    };
    // Every slot is written, and those past the given rows are closed, so a fresh game's own lobby
    // defaults cannot add players to a case.
    static void setRows(Game& game, const std::vector<Row>& rows) {
        for (size_t i = 0; i < kSettingsSlots; ++i) {
            const Row row = i < rows.size() ? rows[i] : Row{};
            // The slot takes kind, side, level, team, while Row has the team second. Side and
            // level are both strings, so swapping them would still compile.
            game.settings.slots[i] = {row.kind, row.side, row.level, row.team};
        }
    }
};

TEST_F(LobbySetUp, OpenSeatsAreRemoteRowsWithinTheMapsCount) {
    struct Case {
        const char*          name;
        std::string          map;
        std::vector<int32_t> kinds;
        int32_t              open;
    };
    // The map's player count limits which rows are looked at, not how many Remote rows are
    // counted. On Duo the Remote row in third place is ignored, giving 0; on Quad the fifth row
    // is, giving 3. An unknown map is treated as one for two.
    const Case cases[] = {
        {"one Remote row", "Duo", {kSlotHuman, kSlotRemote}, 1},
        {"a Remote row past the count", "Duo", {kSlotHuman, kSlotAI, kSlotRemote}, 0},
        {"three of four", "Quad", {kSlotHuman, kSlotRemote, kSlotRemote, kSlotRemote, kSlotRemote}, 3},
        {"no such map: two rows", "NoSuchMap", {kSlotRemote, kSlotRemote, kSlotRemote}, 2},
        {"no Remote row", "Trio", {kSlotHuman, kSlotAI, kSlotClosed}, 0},
    };
    for (const Case& c : cases) {
        test::MenuGame menu;
        menu.game->settings.skirmishMap = c.map;
        std::vector<Row> rows;
        for (const int32_t kind : c.kinds) rows.push_back({.kind = kind});
        setRows(*menu.game, rows);
        EXPECT_EQ(menu.game->openSeatCount(), c.open) << c.name;
    }
}

TEST_F(LobbySetUp, TheSeatsInTheirOrderWithTheirTeams) {
    // The start is the lobby row the seat came from, which need not be its place in the seat list.
    // The team counts from zero here, with -1 for none.
    struct Seat {
        int32_t start, team;
        bool    ai;
    };
    struct Case {
        const char*       name;
        std::string       map;
        std::vector<Row>  rows;
        std::vector<Seat> seats;
    };
    // Lobby team n becomes n - 1, so 0 turns into -1, and if everyone shares one team nobody has
    // one. The Human row takes seat 0 and the others follow in row order, closed rows skipped:
    // with AI, Closed, Remote, Human the starts run 3, 0, 2.
    const Case cases[] = {
        {"all on team 2: no teams", "Quad",
         {{kSlotHuman, 2}, {kSlotRemote, 2}, {kSlotAI, 2}},
         {{0, -1, false}, {1, -1, false}, {2, -1, true}}},
        {"teams 0, 1 and 1", "Quad",
         {{kSlotHuman, 0}, {kSlotRemote, 1}, {kSlotAI, 1}},
         {{0, -1, false}, {1, 0, false}, {2, 0, true}}},
        {"the first without a team", "Quad",
         {{kSlotHuman, 0}, {kSlotRemote, 2}, {kSlotAI, 2}},
         {{0, -1, false}, {1, 1, false}, {2, 1, true}}},
        {"a Human row 3 first, the others in order", "Quad",
         {{kSlotAI, 1}, {kSlotClosed, 1}, {kSlotRemote, 2}, {kSlotHuman, 1}},
         {{3, 0, false}, {0, 0, true}, {2, 1, false}}},
        {"rows past the count left out", "Duo",
         {{kSlotHuman, 1}, {kSlotRemote, 2}, {kSlotAI, 1}},
         {{0, 0, false}, {1, 1, false}}},
        {"a Human row 1 before a Remote row 0", "Trio",
         {{kSlotRemote, 0}, {kSlotHuman, 0}, {kSlotAI, 0}},
         {{1, -1, false}, {0, -1, false}, {2, -1, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MenuGame menu;
        menu.game->settings.skirmishMap = c.map;
        menu.game->settings.startMoney = 5000;
        setRows(*menu.game, c.rows);
        const MatchSpec spec = menu.game->lobbyMatchSpec();
        // This has to stop the test on a mismatch, since the loop below takes seats past the
        // expected ones for unused and would blame their fields instead.
        ASSERT_EQ(spec.players, int32_t(c.seats.size()));
        for (size_t k = 0; k < spec.seats.size(); ++k) {
            const SeatSpec& seat = spec.seats[k];
            if (k >= c.seats.size()) {
                EXPECT_EQ(seat, SeatSpec{}) << k;  // the rest keep their defaults
                continue;
            }
            EXPECT_EQ(seat.start, c.seats[k].start) << k;
            EXPECT_EQ(seat.team, c.seats[k].team) << k;
            EXPECT_EQ(seat.ai, c.seats[k].ai) << k;
            // The lobby's starting money goes to AI seats as well as to players.
            EXPECT_EQ(seat.startMoney, 5000) << k;
            EXPECT_TRUE(seat.persona.empty()) << k;
        }
    }
}

TEST_F(LobbySetUp, TheMapFromTheDataAndTheConditions) {
    const MapDef* first = rules().mapOrder.front();
    const MapDef* trio = rules().findMap("Trio");
    // If Trio were the first map, falling back to the first data map would look the same as
    // choosing Trio, and the cases could not tell them apart.
    ASSERT_NE(trio, first);
    struct Case {
        const char* name;
        std::string map;
        bool        trioIsUsers, allAreUsers;
        std::string expected;
    };
    // A map from the user's folder counts as not found, so the set-up falls back to the first map
    // that is not. When every map is the user's own, the map's name stays empty.
    const Case cases[] = {
        {"a data map", "Trio", false, false, "Trio"},
        {"the user's own map: the first data map", "Trio", true, false, first->id},
        {"no such map: the first data map", "NoSuchMap", false, false, first->id},
        {"only the user's own maps: none", "Trio", false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rules outlive the case, so the flags changed here are remembered in map order and
        // put back at the end of the loop.
        std::vector<bool> users;
        for (MapDef* map : rules().mapOrder) {
            users.push_back(map->fromUserFolder);
            map->fromUserFolder = c.allAreUsers || (c.trioIsUsers && map == trio);
        }
        test::MenuGame menu;
        Game&          game = *menu.game;
        game.settings.skirmishMap = c.map;
        game.settings.fogOfWar = false;
        game.settings.superweapons = false;
        game.options.seed = 77;
        setRows(game, {{kSlotHuman}, {kSlotRemote}});
        const MatchSpec spec = game.lobbyMatchSpec();
        // With no map to take them from, the terrain values expected below are the seed 1962 and
        // 128 cells.
        const MapDef*   map = c.expected.empty() ? nullptr : rules().findMap(c.expected);
        EXPECT_EQ(spec.map, c.expected);
        EXPECT_EQ(spec.terrainSeed, map ? map->seed : 1962u);
        EXPECT_EQ(spec.terrainCells, map ? map->widthCells : 128);
        EXPECT_FALSE(spec.fog);
        EXPECT_FALSE(spec.superweapons);
        EXPECT_EQ(spec.aiSeed, 77u);
        EXPECT_TRUE(spec.mission.empty());
        // The checks since the flags were changed are all EXPECTs, which carry on after a failure,
        // so this restore is reached. An ASSERT added above it would return early and leave the
        // flags changed for later tests.
        for (size_t i = 0; i < users.size(); ++i) rules().mapOrder[i]->fromUserFolder = users[i];
    }
}

TEST_F(LobbySetUp, SidesAndAiLevels) {
    const Rules& data = rules();
    ASSERT_GE(data.factionOrder.size(), 2u);
    ASSERT_GE(data.difficultyOrder.size(), 2u);
    // The setting names the second faction on purpose: the fallback for an unknown setting is the
    // first, so the two outcomes have different ids.
    const std::string own = data.factionOrder[1]->id, other = data.factionOrder[0]->id;
    const DifficultyDef* firstLevel = data.difficultyOrder.front();
    const DifficultyDef* secondLevel = data.difficultyOrder[1];
    const DifficultyDef* lastDefault = nullptr;
    // There is no break, so when several levels are marked as default the last one wins, as the
    // lobby is expected to choose.
    for (const DifficultyDef* d : data.difficultyOrder)
        if (d->Default) lastDefault = d;
    ASSERT_NE(lastDefault, nullptr);
    // The last default must differ from the first level, or the cases for a missing level and an
    // unknown level would expect the same answer.
    ASSERT_NE(lastDefault, firstLevel);
    // An id already in lower case would make the "other case" rows identical to exact matches and
    // prove nothing.
    ASSERT_NE(lowered(secondLevel->id), secondLevel->id);
    ASSERT_NE(lowered(other), other);

    struct Case {
        const char*          name;
        std::string          factionSetting;
        Row                  row;
        bool                 noDefaults;  // no difficulty marked as the default
        std::string          faction;
        const DifficultyDef* level;       // null: none, as for a player
    };
    // Sides match whatever their case, but levels must match exactly. An empty level and an
    // unknown one part ways: empty takes the last default, while unknown takes the first level
    // even though a default exists.
    const Case cases[] = {
        {"a side named in other case", own, {kSlotAI, 0, lowered(other), secondLevel->id}, false, other,
         secondLevel},
        {"no side: the setting's faction", own, {kSlotAI, 0, "", secondLevel->id}, false, own, secondLevel},
        {"an unknown side: the setting's faction", own, {kSlotRemote, 0, "NoSuchSide", ""}, false, own, nullptr},
        {"an unknown setting: the first faction", "NoSuchSide", {kSlotRemote, 0, "", ""}, false, other, nullptr},
        {"an unknown AI level: the first", own, {kSlotAI, 0, "", "NoSuchLevel"}, false, own, firstLevel},
        {"a level in other case: the first", own, {kSlotAI, 0, "", lowered(secondLevel->id)}, false, own,
         firstLevel},
        {"no AI level: the last default", own, {kSlotAI, 0, "", ""}, false, own, lastDefault},
        {"no AI level and no default: the first", own, {kSlotAI, 0, "", ""}, true, own, firstLevel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<bool> defaults;
        for (DifficultyDef* d : rules().difficultyOrder) {
            defaults.push_back(d->Default);
            // lastDefault was found before this clearing, and the one case that clears the marks
            // expects the first level instead.
            if (c.noDefaults) d->Default = false;
        }
        test::MenuGame menu;
        Game&          game = *menu.game;
        game.settings.skirmishMap = "Duo";
        game.settings.faction = c.factionSetting;
        // The Human row carries a level name so that the check for an empty difficulty shows it
        // being dropped. On Duo these two rows fill both seats.
        setRows(game, {{kSlotHuman, 0, "", "Unused"}, c.row});
        const MatchSpec spec = game.lobbyMatchSpec();
        ASSERT_EQ(spec.players, 2);
        // Seat 0 names no side, so it follows the setting: the second faction when the setting is
        // known, the first for "NoSuchSide".
        const std::string byDefault = c.factionSetting == own ? own : other;
        EXPECT_EQ(spec.seats[0].faction, byDefault);
        EXPECT_TRUE(spec.seats[0].difficulty.empty());  // a player has no AI level
        const SeatSpec& seat = spec.seats[1];
        EXPECT_EQ(seat.faction, c.faction);
        EXPECT_EQ(seat.difficulty, c.level ? c.level->id : "");
        // A seat without a level has the neutral values, income 1 and no delay. The floats are
        // compared exactly, so a level's numbers must arrive unaltered.
        EXPECT_EQ(seat.income, c.level ? c.level->Income : 1.0f);
        EXPECT_EQ(seat.aiDelay, c.level ? c.level->WaveDelay : 0.0f);
        for (size_t i = 0; i < defaults.size(); ++i) rules().difficultyOrder[i]->Default = defaults[i];
    }
}

}  // namespace game_session_test
}  // namespace bkn
