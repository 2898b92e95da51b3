// Hosting, joining and leaving through the Game over 127.0.0.1: joins by
// address and by start option, the failures and their messages, a match begun
// from the host's START and ended, the menus' ways out, and (in the suites
// named for it) hosting on the game's own port.

#include "match_start.h"

#include "log_lines.h"
#include "menu_frame.h"
#include "multiplayer_stand_in.h"
#include "net/fake_steam.h"
#include "net/session_test_support.h"

#include "sim/match_world.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace bkn {
namespace game_session_flow_test {

using test::MatchStartData;

// Both fixtures add nothing to MatchStartData; the two names only sort the tests into suites.
// Those in OnGamePortHosting bind the fixed kDefaultGamePort, so two of them can't run at the same
// time on one machine, while SessionFlow's LAN hosts take a free port.
class SessionFlow : public MatchStartData {};
class OnGamePortHosting : public MatchStartData {};

// A session hosting on 127.0.0.1 at a free port, for a Game to join.
struct LoopbackHost {
    NetSession host{cachedBuildId()};

    // Port 0 leaves the choice of port to the system, and address() reads the chosen one back from
    // the open link. The check is an EXPECT because gtest's fatal assertions can't be used in a
    // constructor.
    LoopbackHost() {
        std::string error;
        EXPECT_TRUE(host.hostLan("Host", 0, error, true)) << error;
        host.setMapAndSeats("Duo", 2);
    }
    std::string address() const { return "127.0.0.1:" + std::to_string(host.udp.localPort); }
};

// Polls the Game's session and the others until done holds, bounded in count and time.
bool pollWith(Game& game, std::initializer_list<NetSession*> others, const std::function<bool()>& done) {
    // The lambda below captures by reference, which is sound because pumpUntil() has finished with
    // it by the time this function returns.
    const std::vector<NetSession*> list(others);
    return test::pumpUntil(
        [&] {
            // The session is looked up again in each round and may be null. After endMatch() has
            // dropped it, the same helper goes on polling the host alone until the guest's goodbye
            // arrives.
            if (game.session != nullptr) game.session->poll();
            for (NetSession* session : list) session->poll();
        },
        done);
}

// While it lives no file can be opened: the open-files limit is held at the lowest free number.
class NoNewFiles {
public:
    // open() returns the lowest free descriptor, and the soft limit is one more than the highest
    // number allowed. If the probe gets 7, then 0 to 6 are all in use, and a limit of 7 leaves
    // nothing to hand out once the probe is closed. Sockets are descriptors too, so they fail as
    // well, while those already open go on working.
    NoNewFiles() {
        // Read before anything can return early, since the destructor writes saved_ back whether
        // or not the limit was lowered.
        getrlimit(RLIMIT_NOFILE, &saved_);
        const int probe = ::open("/dev/null", O_RDONLY);
        if (probe < 0) return;
        ::close(probe);
        // Only the soft limit is changed. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        rlimit lowered = saved_;
        lowered.rlim_cur = rlim_t(probe);
        active = setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~NoNewFiles() { setrlimit(RLIMIT_NOFILE, &saved_); }
    // A copy's destructor would put the old limit back while the first object was still meant to
    // hold it down.
    NoNewFiles(const NoNewFiles&) = delete;
    NoNewFiles& operator=(const NoNewFiles&) = delete;

    // True only once the lowered limit is in force. A test should assert it first, or a later
    // failure to open something would prove nothing.
    bool active = false;

private:
    rlimit saved_{};
};

std::array<int32_t, kSettingsSlots> slotKinds(const Game& game) {
    std::array<int32_t, kSettingsSlots> kinds{};
    for (size_t i = 0; i < kSettingsSlots; ++i) kinds[i] = game.settings.slots[i].seatKind;
    return kinds;
}

// A running multiplayer match's state, as the menus' ways out find it.
void seatInAMatch(Game& game) {
    // The world has to exist before the lockstep, which is made from a reference to it. The chat,
    // wait and status fields get values other than their defaults, so that
    // expectLeftForTheMainMenu() can tell a field that was cleared from one never touched.
    game.world = std::make_unique<MatchWorld>(rules());
    game.world->playerCount = 2;
    game.session = test::idleSession();
    game.session->names = {"Host", "Ann"};
    game.lockstep = test::silentLockstep(*game.world);
    game.chatTyped = "half a li";
    game.multiplayer.chatTyping = true;
    game.multiplayer.waits.current = 2.0f;
    game.multiplayer.status = "Old news";
    game.chatLines.push_back({.name = "Ann", .text = "hello"});
}

// What leaving leaves: no session, no turn state, nothing typed, the main menu.
void expectLeftForTheMainMenu(const Game& game) {
    EXPECT_EQ(game.session, nullptr);
    EXPECT_EQ(game.lockstep, nullptr);
    EXPECT_EQ(game.screen, 1);
    EXPECT_TRUE(game.menuBackdrop);
    EXPECT_TRUE(game.chatTyped.empty());
    EXPECT_FALSE(game.multiplayer.chatTyping);
    EXPECT_EQ(game.multiplayer.waits.current, 0.0f);
    EXPECT_TRUE(game.chatLines.empty());
    EXPECT_TRUE(game.multiplayer.status.empty());
}

// ---------------------------------------------------------------------------
// Failures
// ---------------------------------------------------------------------------

TEST_F(SessionFlow, AnAddressThatDoesNotResolveIsReportedAsTyped) {
    struct Case {
        const char* name;
        std::string address;
        bool        sessionBefore;  // kept as it was
    };
    // 99999 is above 65535, the highest port, and 0 is no port to send to. The sessionBefore rows
    // are mixed in to show that a bad address leaves the session alone, whether there was one or
    // not.
    const Case cases[] = {
        {"a port out of range", "127.0.0.1:99999", false}, {"port 0", "127.0.0.1:0", true},
        {"no host", ":47910", false},                      {"nothing typed", "", true},
        {"a port that is a word", "127.0.0.1:port", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MenuGame menu(1280, 720, 5);
        Game&          game = *menu.game;
        game.multiplayer.status = "Old news";
        game.chatLines.push_back({.name = "Ann", .text = "hello"});
        if (c.sessionBefore) game.session = test::idleSession();
        // Kept to compare identity: the very same session must still be there, not a new one in
        // its place. A failure after the address has resolved is different and drops the old
        // session, as the next test shows.
        const NetSession* before = game.session.get();
        game.joinGame(c.address);
        // The text is repeated just as typed, port included. With nothing typed the message is
        // "Can't find " with its trailing space.
        EXPECT_EQ(game.multiplayer.status, "Can't find " + c.address);
        EXPECT_EQ(game.screen, 5);
        EXPECT_EQ(game.session.get(), before);
        EXPECT_TRUE(game.chatLines.empty());
    }
}

TEST_F(SessionFlow, AFailedJoinLeavesNoSession) {
    // The error a link gives when it can't have a socket, for the join's own.
    UdpLink     probe;
    std::string noSocket;
    {
        // The inner block ends the object's life, and with it the lowered limit, before any Game
        // is made. The error text is taken from a real failure because its wording depends on the
        // system.
        NoNewFiles noFiles;
        ASSERT_TRUE(noFiles.active);
        EXPECT_FALSE(probe.open(0, noSocket, true));
    }
    ASSERT_FALSE(noSocket.empty());
    struct Case {
        const char*                name;
        std::function<void(Game&)> join;
        std::string                status;
    };
    // The second row lowers the limit around joinGame() alone, so the MenuGame is built and torn
    // down under the normal one. Its address is well formed, which gets the join past the lookup
    // and on to opening a socket.
    const Case cases[] = {
        {"a Steam lobby without Steam", [](Game& g) { g.joinSteamGame(42); }, "Can't join: Steam isn't running"},
        {"an address when no socket can be had",
         [](Game& g) {
             NoNewFiles noFiles;
             g.joinGame("127.0.0.1:47910");
         },
         "Can't join: " + noSocket},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MenuGame menu(1280, 720, 5);
        Game&          game = *menu.game;
        // A world, session and lockstep are in place beforehand, so the null checks below show
        // that they were dropped, not that they were never there.
        game.world = std::make_unique<MatchWorld>(rules());
        game.session = test::idleSession();  // destroyed with the failure, its turn state first
        game.lockstep = test::silentLockstep(*game.world);
        game.multiplayer.status = "Old news";
        c.join(game);
        EXPECT_EQ(game.multiplayer.status, c.status);
        EXPECT_EQ(game.session, nullptr);
        EXPECT_EQ(game.lockstep, nullptr);
        EXPECT_EQ(game.screen, 5);
    }
}

TEST_F(SessionFlow, HostingOverSteamAsItRunsOrNot) {
    struct Case {
        const char* name;
        bool        steam;
        int32_t     screen;
        std::string status;
    };
    const Case cases[] = {
        {"Steam running: the lobby, no address", true, 6, ""},
        {"Steam not running", false, 5, "Can't host: Steam isn't running"},
    };
    test::ScopedEnv noName("BKN_NAME", nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::FakeSteamHub hub;  // outlives the game's session
        // The hub exists in both cases, but only an activated user makes Steam count as running.
        if (c.steam) hub.activate(hub.add(76561198000000001ull, "Ann"));
        test::MenuGame menu(1280, 720, 5);
        Game&          game = *menu.game;
        // An address left over from an earlier LAN room. A Steam lobby has none to show, so
        // hosting one must clear it.
        game.multiplayer.roomAddress = "10.0.0.9";
        game.hostGame(true);
        EXPECT_EQ(game.screen, c.screen);
        EXPECT_EQ(game.multiplayer.status, c.status);
        EXPECT_EQ(game.session != nullptr, c.steam);
        // Without Steam there is no session, and the checks below would dereference null.
        if (!c.steam) continue;
        EXPECT_TRUE(game.session->useSteam);
        EXPECT_EQ(game.session->role, NetSession::kHosting);
        EXPECT_EQ(game.session->names, std::vector<std::string>{"Ann"});  // the persona, with no BKN_NAME
        EXPECT_TRUE(game.multiplayer.roomAddress.empty());
    }
}

// ---------------------------------------------------------------------------
// A joined Game's match
// ---------------------------------------------------------------------------

TEST_F(SessionFlow, AJoinedGameBeginsTheHostsMatchAndEndsIt) {
    test::NetClockScope clock;  // time stands still: no ping, no resend
    test::ScopedEnv     name("BKN_NAME", "Bea");
    LoopbackHost        room;
    test::MenuGame      menu(1280, 720, 5);
    Game&               game = *menu.game;
    game.options.hostLoopback = true;
    // Values other than zero, so that the zeros checked after beginNetMatch() prove a reset.
    game.multiplayer.waits = {0.7f, 3.0f, 1.2f, 2};

    // joinGame() only sends the request: it shows the room at once with the role still kJoining.
    // The answer is taken in by the polling that follows, on both ends.
    game.joinGame(room.address());
    EXPECT_EQ(game.screen, 6);
    EXPECT_TRUE(game.multiplayer.status.empty());
    ASSERT_NE(game.session, nullptr);
    EXPECT_EQ(game.session->role, NetSession::kJoining);
    // The wait covers the names as well as the role, because the next check reads both entries. It
    // is an ASSERT since nothing further on can work without the join.
    ASSERT_TRUE(pollWith(game, {&room.host}, [&] {
        return game.session->role == NetSession::kJoined && game.session->names.size() == 2;
    }));
    EXPECT_EQ(game.session->names, (std::vector<std::string>{"Host", "Bea"}));

    // Taken from the two ends of the faction list, so that with two or more factions a mix-up of
    // the seats would show.
    const std::string first = rules().factionOrder.front()->id, second = rules().factionOrder.back()->id;
    // The two seats differ in faction, start and money, and the Game is later compared with this
    // whole record. A value lost or put on the wrong seat on its way from host to guest would
    // therefore be seen.
    MatchSpec setup;
    setup.map = "Duo";
    setup.aiSeed = 9;
    setup.players = 2;
    setup.seats[0].faction = first;
    setup.seats[0].start = 0;
    setup.seats[1].faction = second;
    setup.seats[1].startMoney = 5000;
    setup.seats[1].start = 1;
    std::string error;
    ASSERT_TRUE(room.host.startMatch(setup, error)) << error;
    // Polling moves only the session to kRunning. The Game's own match is begun by the explicit
    // beginNetMatch() below, which takes its set-up from that session.
    ASSERT_TRUE(pollWith(game, {&room.host}, [&] { return game.session->role == NetSession::kRunning; }));

    {
        test::LogLines log("Multiplayer: ");
        game.beginNetMatch();
        // Seats count from 0 and players from 1, so seat 1 is reported as player 2. The toast
        // further down follows the same rule.
        EXPECT_EQ(log.lines, std::vector<std::string>{"Multiplayer: match started on Duo as player 2 of 2 (2 peers)"});
    }
    EXPECT_EQ(game.screen, 0);
    EXPECT_FALSE(game.menuBackdrop);
    EXPECT_FALSE(game.spectating);
    EXPECT_EQ(game.gameSpeed, 1);
    EXPECT_EQ(game.multiplayer.waits.total, 0.0f);
    EXPECT_EQ(game.multiplayer.waits.shown, 0);
    EXPECT_TRUE(std::filesystem::exists(menu.prefPath("settings.ini")));
    // The match is the session's set-up, this machine on the seat START gave it.
    ASSERT_NE(game.world, nullptr);
    EXPECT_EQ(game.recording.spec, setup);
    EXPECT_EQ(game.matchMap, rules().findMap("Duo"));
    EXPECT_EQ(game.world->playerCount, 2);
    EXPECT_EQ(game.world->seats[1].faction, rules().findFaction(second));
    // The money comes from the host's set-up, not from this machine's startMoney setting.
    EXPECT_EQ(game.world->seats[1].money, 5000);
    EXPECT_EQ(game.localSeat, 1);
    ASSERT_NE(game.lockstep, nullptr);
    EXPECT_EQ(game.lockstep->settings.localSeat, 1);
    // The lockstep holds plain pointers to the session's adapter and to the world and owns
    // neither, so it has to be destroyed before both.
    EXPECT_EQ(game.lockstep->transport, &game.session->adapter);
    EXPECT_EQ(game.lockstep->world, game.world.get());
    EXPECT_EQ(game.toastText, "You are " + rules().findFaction(second)->Name + ", player 2");

    // Put in by hand to reach the log: the summary must repeat them as 1.5 s waited, one wait
    // shown and a longest wait of 1.5 s. No step was run, hence tick 0 and turn 0.
    game.multiplayer.waits = {0.0f, 1.5f, 1.5f, 1};
    {
        test::LogLines log("Multiplayer: ");
        game.endMatch(false);
        game.endMatch(false);  // nothing more to say
        EXPECT_EQ(log.lines, (std::vector<std::string>{
                                 "Multiplayer: left at tick 0 (turn 0), waited 1.5 s (1 waits shown, longest 1.5 s, 0 "
                                 "stalled steps), 0 resends, in sync",
                                 "Multiplayer: turn delay at the end 2 turns", "Multiplayer: link to Host: 0 resends"}));
    }
    EXPECT_EQ(game.lockstep, nullptr);
    EXPECT_EQ(game.session, nullptr);
    EXPECT_TRUE(pollWith(game, {&room.host}, [&] { return room.host.isSeatGone(1); }));  // BYE came
}

TEST_F(SessionFlow, AJoinFromTheStartOptions) {
    test::NetClockScope clock;
    LoopbackHost        room;
    test::MenuGame      menu(1280, 720, 1);
    Game&               game = *menu.game;
    // With the menu off and editorHost on, startRunFor() answers Nothing, so the join is all that
    // startFromOptions() has to do here.
    game.options.mainMenuAtStart = false;
    game.options.editorHost = true;  // nothing runs first
    game.options.hostLoopback = true;
    game.options.joinAddress = room.address();
    game.startFromOptions();
    EXPECT_EQ(game.screen, 6);
    ASSERT_NE(game.session, nullptr);
    EXPECT_TRUE(pollWith(game, {&room.host}, [&] { return room.host.names.size() == 2; }));
}

TEST_F(SessionFlow, TheLoadingScreenPollsTheSession) {
    test::NetClockScope clock;
    test::MenuGame      menu(1280, 720, 6);
    Game&               game = *menu.game;
    game.session = std::make_unique<NetSession>(cachedBuildId());
    std::string error;
    ASSERT_TRUE(game.session->hostLan("Host", 0, error, true)) << error;
    NetSession guest(cachedBuildId());
    ASSERT_TRUE(guest.joinLan(test::loopbackPort(game.session->udp.localPort), "Bea", error, true)) << error;
    // Only the loading screen polls the Game's session here.
    EXPECT_TRUE(test::pumpUntil(
        [&] {
            guest.poll();
            // The guest can reach kJoined only if the host answers it, and the host is polled
            // nowhere but inside this call. pollWith() would spoil the test, as it polls the
            // Game's session itself.
            game.drawLoadingProgress(0.5f, "Units");
        },
        [&] { return guest.role == NetSession::kJoined; }));
}

// ---------------------------------------------------------------------------
// The menus' ways out of a multiplayer match
// ---------------------------------------------------------------------------

TEST_F(SessionFlow, TheMenusWaysOutEndTheSession) {
    struct Case {
        const char* name;
        int32_t     screen;
        const char* entry;
    };
    // Screen 4 is the pause menu and screen 0 the match itself, where the entry shows only once a
    // winner is known.
    const Case cases[] = {
        {"the pause menu's LEAVE GAME", 4, "LEAVE GAME"},
        {"the pause menu's MAIN MENU", 4, "MAIN MENU"},
        {"the match end's Leave game", 0, "LEAVE GAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::MenuGame menu(1280, 720, c.screen);
        Game&          game = *menu.game;
        seatInAMatch(game);
        if (c.screen == 0) game.winnerGroup = 1;  // decided: the end banner shows
        // Used only for comparison after the click; the world it points to may be gone by then.
        const MatchWorld* old = game.world.get();
        // The frame is drawn after the state is set, because clickOn() looks for the entry in what
        // was drawn. The log is opened later still, so it holds only what the click caused.
        const test::DrawnFrame frame = menu.frame();
        test::LogLines log("Multiplayer: ");
        menu.clickOn(frame, c.entry);
        // Fatal, because the checks below index into the lines. Leaving writes a summary, the turn
        // delay and one line for the single peer; a second ending of the match would add more.
        ASSERT_EQ(log.lines.size(), 3u);  // the session log, once
        // rfind() with position 0 can match only at the very start, so a result of 0 means that
        // the line begins with this text.
        EXPECT_EQ(log.lines[0].rfind("Multiplayer: left at tick 0 (turn 0)", 0), 0u) << log.lines[0];
        EXPECT_EQ(log.lines[2], "Multiplayer: link to Ann: 0 resends");
        expectLeftForTheMainMenu(game);
        EXPECT_NE(game.world.get(), old);  // the backdrop battle
    }
}

// ---------------------------------------------------------------------------
// Hosting on the game's port
// ---------------------------------------------------------------------------

TEST_F(OnGamePortHosting, TheRowsOfARoomAndItsChatSwitch) {
    constexpr int32_t H = kSlotHuman, A = kSlotAI, R = kSlotRemote, C = kSlotClosed;
    using Kinds = std::array<int32_t, kSettingsSlots>;
    // The off column is what the session should hold: chat is off if the setting is off or the
    // start option says so, and on only when neither does.
    struct Case {
        const char* name;
        std::string map;
        Kinds       before, after;
        bool        chat, chatOffOption, off;
    };
    // Two steps explain the rows. If no row at all is Human, row 0 becomes it. Then, if no row
    // within the map's seat count is Remote, the first one there that isn't Human becomes Remote.
    // For Duo with {H, A, R}, the count is 2, the Remote in row 2 doesn't count, and row 1 turns
    // from AI to Remote.
    const Case cases[] = {
        {"no Human row: row 0 becomes one, then row 1 Remote", "Duo", {A, A, C, C, C, C, C, C},
         {H, R, C, C, C, C, C, C}, true, false, false},
        {"a Remote row within the count changes nothing", "Quad", {H, A, R, C, C, C, C, C},
         {H, A, R, C, C, C, C, C}, false, false, true},
        {"a Remote row past the count is no open seat", "Duo", {H, A, R, C, C, C, C, C},
         {H, R, R, C, C, C, C, C}, true, true, true},
        {"a Human row further down keeps row 0", "Trio", {C, H, C, C, C, C, C, C},
         {R, H, C, C, C, C, C, C}, true, false, false},
        {"a Human row past the count still counts", "Duo", {C, C, H, C, C, C, C, C},
         {R, C, H, C, C, C, C, C}, true, false, false},
        {"every row within the count Human", "Duo", {H, H, C, C, C, C, C, C},
         {H, H, C, C, C, C, C, C}, true, false, false},
        {"no such map: two rows", "NoSuchMap", {C, C, C, C, C, C, C, C},
         {H, R, C, C, C, C, C, C}, true, false, false},
    };
    test::ScopedEnv name("BKN_NAME", "Ann");
    test::MenuGame  menu(1280, 720, 5);
    Game&           game = *menu.game;  // each host replaces the last, which frees the port
    game.options.hostLoopback = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.settings.skirmishMap = c.map;
        for (size_t i = 0; i < kSettingsSlots; ++i) game.settings.slots[i].seatKind = c.before[i];
        game.settings.chat = c.chat;
        game.options.chatOff = c.chatOffOption;
        // Set again in each round, since the host before has just cleared the status and the chat.
        game.multiplayer.status = "Old news";
        game.chatLines.push_back({.name = "Ann", .text = "hello"});
        game.hostGame(false);
        EXPECT_EQ(game.screen, 6);
        EXPECT_TRUE(game.multiplayer.status.empty());
        EXPECT_TRUE(game.chatLines.empty());
        ASSERT_NE(game.session, nullptr);
        EXPECT_EQ(game.session->role, NetSession::kHosting);
        EXPECT_EQ(game.session->udp.localPort, kDefaultGamePort);
        EXPECT_EQ(game.session->names, std::vector<std::string>{"Ann"});
        EXPECT_EQ(game.session->ownChatOff, c.off);
        EXPECT_EQ(game.multiplayer.roomAddress, "127.0.0.1");  // where a loopback host is found
        EXPECT_EQ(slotKinds(game), c.after);
    }
}

TEST_F(OnGamePortHosting, ATakenPortIsReportedAndNoSessionKept) {
    UdpLink     blocker, probe;
    std::string error;
    ASSERT_TRUE(blocker.open(kDefaultGamePort, error, true)) << error;
    // The session's own words for it.
    std::string taken;
    // The probe fails in the same way as the Game will, which supplies the full text to expect.
    // Only the beginning is spelled out here, because the error number after it differs between
    // systems.
    ASSERT_FALSE(probe.open(kDefaultGamePort, taken, true));
    EXPECT_EQ(taken.rfind("port 47910 is in use (error ", 0), 0u) << taken;

    test::MenuGame menu(1280, 720, 5);
    Game&          game = *menu.game;
    game.options.hostLoopback = true;
    game.world = std::make_unique<MatchWorld>(rules());
    game.session = test::idleSession();
    game.lockstep = test::silentLockstep(*game.world);
    // An AI in row 0 with no Human would be rewritten by a successful host, so unchanged rows show
    // that the failure came before the rows were touched.
    game.settings.slots[0].seatKind = kSlotAI;
    const auto kinds = slotKinds(game);
    game.hostGame(false);
    EXPECT_EQ(game.multiplayer.status, "Can't host: " + taken);
    EXPECT_EQ(game.session, nullptr);
    EXPECT_EQ(game.lockstep, nullptr);
    EXPECT_EQ(game.screen, 5);
    EXPECT_EQ(slotKinds(game), kinds);  // the rows wait for a room
}

TEST_F(OnGamePortHosting, HostingFromTheStartOptions) {
    test::MenuGame menu(1280, 720, 1);
    Game&          game = *menu.game;
    game.settings.skirmishMap = "Trio";
    game.options.mainMenuAtStart = false;
    game.options.editorHost = true;  // nothing runs first
    game.options.host = true;
    // Three players on a three-seat map give this machine's Human row and two Remote ones. Hosting
    // from the menu opens a single Remote row when there is none, so the second one comes from
    // this option.
    game.options.hostPlayers = 3;
    game.options.hostLoopback = true;
    game.startFromOptions();
    EXPECT_EQ(game.screen, 6);
    ASSERT_NE(game.session, nullptr);
    EXPECT_EQ(game.session->udp.localPort, kDefaultGamePort);
    EXPECT_EQ(slotKinds(game), (std::array<int32_t, kSettingsSlots>{kSlotHuman, kSlotRemote, kSlotRemote, kSlotClosed,
                                                                    kSlotClosed, kSlotClosed, kSlotClosed,
                                                                    kSlotClosed}));
}

TEST_F(OnGamePortHosting, LeavingTheRoomSaysByeAndGoesToTheMainMenu) {
    test::NetClockScope clock;
    test::MenuGame      menu(1280, 720, 6);
    Game&               game = *menu.game;
    game.options.hostLoopback = true;
    game.hostGame(false);
    ASSERT_NE(game.session, nullptr);
    NetSession  guest(cachedBuildId());
    std::string error;
    ASSERT_TRUE(guest.joinLan(test::loopbackPort(kDefaultGamePort), "Bea", error, true)) << error;
    // The guest must be fully joined before the host leaves, or there would be no one to say
    // goodbye to.
    ASSERT_TRUE(pollWith(game, {&guest}, [&] { return guest.role == NetSession::kJoined; }));

    game.chatTyped = "half a li";
    game.multiplayer.chatTyping = true;
    {
        test::LogLines log("Multiplayer: ");
        game.endSession();
        EXPECT_TRUE(log.lines.empty());  // no match was started
    }
    expectLeftForTheMainMenu(game);
    // The Game no longer has a session, so only the guest is polled. It can end only through what
    // the host sent before its session was destroyed.
    EXPECT_TRUE(test::pumpUntil([&] { guest.poll(); }, [&] { return guest.role == NetSession::kEnded; }));
    EXPECT_EQ(guest.status, "The host left.");
}

}  // namespace game_session_flow_test
}  // namespace bkn
