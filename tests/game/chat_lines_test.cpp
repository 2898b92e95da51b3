// The chat line and log over the HUD and in the lobby's panel, and the warning
// line of a running multiplayer match, drawn on a Game without a window over
// sessions and turn states set up by hand.

#include "game/chat_lines.h"

#include "frontend/widget_kit.h"
#include "game/game.h"
#include "menu_frame.h"
#include "multiplayer_stand_in.h"
#include "render/font.h"
#include "skirmish_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bkn::chat_lines_test {
namespace {

using skirmish_frame::drawnBy;
using skirmish_frame::drawnRect;
using skirmish_frame::sameColour;
using test::DrawnFrame;
namespace palette = chat_palette;

// Three measures hang off this line: text is inset 14 from the left edge, backgrounds start 6
// further left and 4 higher, and rows are 20.6 apart. The hint is therefore at 540.6 and the
// newest log entry at 499.4.
constexpr float     kHudTop = 720.0f - 200.0f;  // the HUD's open line on a 720-pixel screen
constexpr glm::vec4 kBlue = {0.3f, 0.6f, 0.9f, 1.0f};

// A 1280 x 720 game with a session and, for a running match, a turn state over
// a world of its own.
struct ChatGame {
    // Members are destroyed in reverse order, so the world and the transport, which a turn state
    // is built over, must stay declared above the menu that holds the game. The reference to the
    // game in turn has to follow the menu it is bound from.
    MatchWorld           world{rules()};  // outlives the game's turn state
    test::SilentTransport transport;
    test::MenuGame       menu{1280, 720, 0};
    Game&                game = *menu.game;

    // A match under way: role 4, a turn state of as many seats as names.
    NetSession& running(std::vector<std::string> names, int32_t localSeat = 0) {
        // Goes through lobby() for the session and then overrides what differs: a turn state is
        // added and the screen goes from 6 back to 0. The names have been moved away by then, so
        // the seat count is read from the session. The returned reference lasts only until the
        // next running(), lobby() or reset() replaces the session.
        NetSession& net = lobby(NetSession::kRunning, std::move(names), localSeat);
        LockstepSettings settings;
        settings.seatCount = int32_t(net.names.size());
        settings.localSeat = localSeat;
        game.lockstep = std::make_unique<LockstepState>(world, transport, settings);
        // The session keeps the same settings as the turn state, so the two agree on seat count
        // and local seat.
        net.lockstep = settings;
        game.screen = 0;
        return net;
    }
    // A session in the role with the names; the lobby's screen, no turn state.
    NetSession& lobby(int32_t role, std::vector<std::string> names, int32_t localSeat = 0) {
        // A turn state left from an earlier running() would turn the lobby back into a match, so
        // it goes first.
        game.lockstep.reset();
        game.session = std::make_unique<NetSession>("test-build");
        game.session->role = role;
        game.session->names = std::move(names);
        game.session->localSeat = localSeat;
        // One flag per seat, all with chat on. Cases that want a seat's chat off assign a whole
        // vector over this one, in seat order.
        game.session->chatOffSeats.assign(game.session->names.size(), false);
        game.screen = 6;
        return *game.session;
    }
    void type(const std::string& text, bool toTeam) {
        // Sets the open line's state directly, without key presses. With the cursor showing, the
        // typed text is drawn with a trailing underscore, which is why expectations look for
        // "hello_" or "gg_".
        game.multiplayer.chatTyping = true;
        game.multiplayer.chatToTeam = toTeam;
        game.multiplayer.chatBlink = 0.2f;  // the cursor shows
        game.chatTyped = text;
    }
    void say(const std::string& name, float age, bool team = false, bool notice = false,
             const std::string& text = "hi") {
        // The newest line is at the back, so a test calls say() from oldest to newest. The age is
        // set by hand and no time passes between this and the drawing.
        game.chatLines.push_back({name, text, kBlue, team, notice, age});
    }
    // Back to no session, no chat and the chat switches on, for the next case.
    void reset() {
        // One ChatGame serves all cases of a test, so whatever a case can change must be put back
        // here; a field forgotten would leak into the next case. Assigning a fresh
        // MultiplayerState also closes the open line and clears the wait time that the warning
        // tests set.
        game.lockstep.reset();
        game.session.reset();
        game.chatLines.clear();
        game.chatTyped.clear();
        game.multiplayer = MultiplayerState{};
        game.settings.chat = true;
        game.options.chatOff = false;
        game.editor.active = false;
        game.screen = 0;
        world.tickCount = 0;
    }
    DrawnFrame hud() { return drawnBy(game, [](Game& g) { g.drawChat(); }); }
    // The same drawing as hud() but given a rectangle, which selects the lobby's form of the chat
    // with its own line, hint and log positions.
    DrawnFrame panel(glm::vec2 minCorner, glm::vec2 maxCorner) {
        return drawnBy(game, [=](Game& g) { g.drawChat(minCorner, maxCorner); });
    }
    // 640 is the centre of the 1280-pixel screen, which the warning test uses to work out the
    // text's left edge.
    DrawnFrame warnings() { return drawnBy(game, [](Game& g) { g.drawSessionWarnings(640.0f); }); }
};

// The whole calls of the text, in drawing order.
std::vector<OverlayText> callsOf(const DrawnFrame& frame, const std::string& text) {
    // Matches whole texts only, so a string found here was drawn by a call of its own. Tests use
    // that to tell a name, its team tag and its message apart, and the number of matches to catch
    // a text that is missing or drawn twice.
    std::vector<OverlayText> found;
    for (const OverlayText& call : frame.calls)
        if (call.text == text) found.push_back(call);
    return found;
}

bool at(const OverlayText& call, glm::vec2 where, float size) {
    // Positions come out of float sums such as 520 + 37.08 and get a small tolerance; the size is
    // a plain constant and is compared exactly.
    return std::fabs(call.position.x - where.x) < 1e-3f && std::fabs(call.position.y - where.y) < 1e-3f &&
           call.size == size;
}

//-----------------------------------------------------------------------------
// Over the HUD
//-----------------------------------------------------------------------------

TEST(ChatHud, OpenLineSaysWhoWillNotReadIt) {
    struct Case {
        // Seat 0 is the local player in every case, so only the seats after Ann count as readers.
        // The warning has two parts: the names with chat off, and a closing remark when no reader
        // is left. With Bob off and Cid on, only the first part appears; in a match without teams
        // a team line gets only the second.
        const char*              name;
        std::vector<std::string> names;
        std::vector<bool>        chatOff;
        bool                     toTeam;
        std::string              warning;  // empty: no warning line
    };
    const Case cases[] = {
        {"one other player, chat off", {"Ann", "Bob"}, {false, true}, false,
         "Not seen by: Bob (chat off)  -  nobody else will read it"},
        {"two others, one with chat off", {"Ann", "Bob", "Cid"}, {false, true, false}, false,
         "Not seen by: Bob (chat off)"},
        {"to a team in a match without teams", {"Ann", "Bob"}, {false, false}, true,
         "nobody on your team will read it"},
        {"everyone reads it", {"Ann", "Bob"}, {false, false}, false, ""},
    };
    ChatGame chat;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat.reset();
        chat.running(c.names).chatOffSeats = c.chatOff;
        chat.type("hello", c.toTeam);
        const DrawnFrame f = chat.hud();

        const std::string prompt = c.toTeam ? "To team: " : "To all: ";
        // The prompt and the typed text are separate calls with colours of their own, so the
        // joined run is checked for its start and prompt colour, and the typed text is then looked
        // up alone.
        const auto        line = f.run(prompt + "hello_");
        ASSERT_TRUE(line.has_value());
        EXPECT_TRUE(at(*line, {14.0f, kHudTop}, 1.8f));
        EXPECT_TRUE(sameColour(*line, c.toTeam ? palette::kTeamLine : palette::kText));
        const auto typed = callsOf(f, "hello_");
        ASSERT_EQ(typed.size(), 1u);
        EXPECT_TRUE(sameColour(typed[0], palette::kText));

        const auto hint = callsOf(f, "Enter send   Esc cancel   Tab to all / to team");
        ASSERT_EQ(hint.size(), 1u);
        EXPECT_TRUE(at(hint[0], {14.0f, kHudTop + 20.6f}, 1.5f));
        EXPECT_TRUE(sameColour(hint[0], palette::kHint));

        std::vector<OverlayText> below;
        // The limit of 550 lies between the hint at 540.6 and the warning at 557.08, so only a
        // warning line can be collected. The log is empty here and adds nothing.
        for (const OverlayText& call : f.calls)
            if (call.position.y > kHudTop + 30.0f) below.push_back(call);
        const float lineWidth = textWidth((prompt).c_str(), 1.8f) + textWidth("hello_", 1.8f);
        if (c.warning.empty()) {
            EXPECT_TRUE(below.empty());
            // The background is at least 560 wide plus 20 of margins, so a short line ends at x
            // 580. Without a warning it stops at 557.08, just where the warning would begin.
            EXPECT_TRUE(drawnRect(f, {8.0f, kHudTop - 4.0f}, {std::max(560.0f, lineWidth) + 20.0f, kHudTop + 37.08f},
                                  palette::kBackground));
            continue;
        }
        ASSERT_EQ(below.size(), 1u);
        EXPECT_EQ(below[0].text, c.warning);
        EXPECT_TRUE(at(below[0], {14.0f, kHudTop + 37.08f}, 1.5f));
        EXPECT_TRUE(sameColour(below[0], palette::kWarning));
        // The warning can be the widest text, so it takes part in the maximum, measured at its own
        // smaller size.
        const float right = std::max({560.0f, lineWidth, textWidth(c.warning.c_str(), 1.5f)}) + 20.0f;
        // Two boxes with the same left and right edges are expected: one down to 573.56 behind
        // line, hint and warning together, and one down to 536.6 behind the typed line alone.
        EXPECT_TRUE(drawnRect(f, {8.0f, kHudTop - 4.0f}, {right, kHudTop + 20.6f * 2.6f}, palette::kBackground));
        EXPECT_TRUE(drawnRect(f, {8.0f, kHudTop - 4.0f}, {right, kHudTop + 16.6f}, palette::kBackground));
    }
}

TEST(ChatHud, EntriesFadeOverTheirLastSecondUnlessTyping) {
    struct Case {
        // An entry's opacity is 12 minus its age, held to at most 1: age 3 gives 1, 11.5 gives
        // 0.5, and 12.5 is past the end and not drawn. While the line is open all three are drawn
        // in full.
        bool  typing;
        float oldAlpha, halfAlpha, newAlpha;  // below 0: not drawn
    };
    const Case cases[] = {{false, -1.0f, 0.5f, 1.0f}, {true, 1.0f, 1.0f, 1.0f}};
    ChatGame chat;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typing ? "typing" : "not typing");
        chat.reset();
        chat.running({"Ann", "Bob"});
        chat.say("Old", 12.5f);
        // A team notice, so one entry covers both the tag and the other way of joining text to a
        // name: a notice follows after a space, an ordinary message after a colon and a space.
        chat.say("Half", 11.5f, true, true, "turned chat off");
        chat.say("New", 3.0f);
        if (c.typing) chat.type("", false);
        const DrawnFrame f = chat.hud();

        // Listed newest first, the reverse of the order they were said in, so that the index gives
        // the row above the open line: New at 499.4, Half at 478.8, Old at 458.2.
        const std::pair<const char*, float> names[] = {{"New", c.newAlpha}, {"Half", c.halfAlpha}, {"Old", c.oldAlpha}};
        for (size_t i = 0; i < 3; ++i) {
            const auto [name, alpha] = names[i];
            const auto calls = callsOf(f, name);
            if (alpha < 0.0f) {
                EXPECT_TRUE(calls.empty()) << name;
                continue;
            }
            ASSERT_EQ(calls.size(), 1u) << name;
            const float y = kHudTop - 20.6f * float(i + 1);
            EXPECT_TRUE(at(calls[0], {14.0f, y}, 1.8f)) << name;
            EXPECT_TRUE(sameColour(calls[0], glm::vec4(0.3f, 0.6f, 0.9f, alpha))) << name;
        }
        // The notice: its team tag, then its text in the hint colour, both faded with it.
        const auto tag = callsOf(f, " (team)");
        ASSERT_EQ(tag.size(), 1u);
        EXPECT_TRUE(sameColour(tag[0], glm::vec4(0.55f, 1.0f, 0.55f, c.halfAlpha)));
        const auto notice = callsOf(f, " turned chat off");
        ASSERT_EQ(notice.size(), 1u);
        EXPECT_TRUE(sameColour(notice[0], glm::vec4(0.74f, 0.72f, 0.66f, c.halfAlpha)));
        // New and Old both say "hi"; Old is gone unless typing, which leaves one.
        EXPECT_EQ(callsOf(f, ": hi").size(), c.typing ? 2u : 1u);
        // Its background at half the half opacity.
        const float width = textWidth("Half", 1.8f) + textWidth(" (team)", 1.8f) + textWidth(" turned chat off", 1.8f);
        // Half is the second row up, 2 x 20.6 = 41.2 above the open line. Its black background has
        // opacity 0.25 while fading and 0.5 while typing.
        const float y = kHudTop - 41.2f;
        EXPECT_TRUE(drawnRect(f, {8.0f, y - 4.0f}, {width + 20.0f, y + 16.6f}, {0.0f, 0.0f, 0.0f, 0.5f * c.halfAlpha}));
    }
}

TEST(ChatHud, ListsAtMostSixLinesOrTenWhileTyping) {
    struct Case {
        bool   typing;
        size_t lines;
    };
    ChatGame chat;
    for (const Case& c : {Case{false, 6}, Case{true, 10}}) {
        chat.reset();
        chat.running({"Ann", "Bob"});
        // Fifteen lines exceed both limits, so each limit really cuts. Counting from 100 keeps
        // every name at four characters, which the filter below relies on to pick names out of the
        // other texts.
        for (int32_t i = 0; i < 15; ++i) chat.say("P" + std::to_string(100 + i), 1.0f);
        if (c.typing) chat.type("", false);
        const DrawnFrame         f = chat.hud();
        std::vector<std::string> listed;
        for (const OverlayText& call : f.calls)
            if (call.text.size() == 4 && call.text[0] == 'P') listed.push_back(call.text);
        std::vector<std::string> newest;
        // The expected list starts at P114 and runs down to P109 for six lines or P105 for ten, so
        // the comparison checks the order and that the oldest are the ones left out.
        for (size_t i = 0; i < c.lines; ++i) newest.push_back("P" + std::to_string(114 - i));
        EXPECT_EQ(listed, newest);
    }
}

//-----------------------------------------------------------------------------
// In the lobby's panel
//-----------------------------------------------------------------------------

TEST(ChatPanel, HintSaysWhoReadsTheLine) {
    const glm::vec2 minCorner(600.0f, 300.0f), maxCorner(1000.0f, 500.0f);
    // The panel's line sits 21.6 above its bottom edge, at 478.4. While typing, the hint goes
    // 17.28 above that, at 461.12; when closed, the hint takes the line's own place in a slightly
    // larger size.
    const float     lineY = 500.0f - 21.6f;
    struct Case {
        const char*              name;
        std::vector<std::string> names;
        std::vector<bool>        chatOff;
        // Either switch, the setting or the start option, is enough to show chat as off. Unlike
        // the HUD, the panel shows one message only: if nobody is left to read the line, that
        // replaces the list of names.
        bool                     typing, toTeam, chatSetting, chatOffOption;
        std::string              text;
        float                    y, size;
        glm::vec4                colour;
    };
    const Case cases[] = {
        {"to the team in the lobby", {"Ann", "Bob"}, {false, false}, true, true, true, false,
         "Nobody on your team will read it", lineY - 17.28f, 1.4f, palette::kWarning},
        {"to all, read", {"Ann", "Bob"}, {false, false}, true, false, true, false, "Enter send  .  Esc cancel",
         lineY - 17.28f, 1.4f, palette::kHint},
        {"to all, one of two with chat off", {"Ann", "Bob", "Cid"}, {false, true, false}, true, false, true, false,
         "Not seen by: Bob (chat off)", lineY - 17.28f, 1.4f, palette::kWarning},
        {"to all, the only other with chat off", {"Ann", "Bob"}, {false, true}, true, false, true, false,
         "Nobody else will read it", lineY - 17.28f, 1.4f, palette::kWarning},
        {"closed, chat on", {"Ann", "Bob"}, {false, false}, false, false, true, false, "Press Enter to talk", lineY,
         1.5f, palette::kHint},
        {"closed, chat off in the settings", {"Ann", "Bob"}, {false, false}, false, false, false, false,
         "Chat is off (Options)", lineY, 1.5f, palette::kHint},
        {"closed, chat off at start", {"Ann", "Bob"}, {false, false}, false, false, true, true,
         "Chat is off (Options)", lineY, 1.5f, palette::kHint},
    };
    ChatGame chat;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat.reset();
        // The flags are assigned after lobby() because it resets them to all false for the new
        // session.
        chat.lobby(NetSession::kHosting, c.names).chatOffSeats = c.chatOff;
        chat.game.settings.chat = c.chatSetting;
        chat.game.options.chatOff = c.chatOffOption;
        if (c.typing) chat.type("gg", c.toTeam);
        const DrawnFrame f = chat.panel(minCorner, maxCorner);
        const auto       calls = callsOf(f, c.text);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_TRUE(at(calls[0], {600.0f, c.y}, c.size));
        EXPECT_TRUE(sameColour(calls[0], c.colour));
        // The prompt and the input frame belong to the open line, so closed cases end here.
        if (!c.typing) continue;
        EXPECT_TRUE(f.has((c.toTeam ? "To team: " : "To all: ") + std::string("gg_")));
        // The expected box is drawn through a renderer of its own and its shapes are searched for
        // in the frame. It reaches 6 left of the panel's text edge and spans y 472.4 to 496. The
        // colours go in as pointers to their first component.
        const auto frame = test::hudShapes([&](Renderer& r) {
            r.drawBox({594.0f, lineY - 6.0f}, {1000.0f, lineY + 17.6f}, &palette::kBackground.r,
                      &palette::kInputFrame.r);
        });
        EXPECT_GE(test::hudFind(f.vertices, frame), 0);
    }
}

TEST(ChatPanel, LongTypedLineKeepsItsEndInView) {
    // The loop adds 11 characters at a time and stops at 308; with the END marker the line has
    // 311, and 312 with the cursor, far more than a panel 300 wide can show.
    std::string typed;
    while (typed.size() < 300) typed += "abcdefghij ";
    typed += "END";
    const float promptWidth = textWidth("To all: ", 1.8f);

    ChatGame chat;
    chat.lobby(NetSession::kJoined, {"Ann", "Bob"}, 1);
    chat.type(typed, false);
    const DrawnFrame f = chat.panel({600.0f, 300.0f}, {900.0f, 500.0f});
    std::optional<OverlayText> shown;
    // How much text is shown is not known beforehand, so the call is found by its x position,
    // directly after the prompt.
    for (const OverlayText& call : f.calls)
        if (std::fabs(call.position.x - (600.0f + promptWidth)) < 1e-3f) shown = call;
    ASSERT_TRUE(shown.has_value());
    const std::string& text = shown->text;
    ASSERT_GE(text.size(), 4u);
    EXPECT_EQ(text.substr(text.size() - 4), "END_");
    EXPECT_LT(text.size(), typed.size() + 1);
    // What is shown must be an unbroken tail of the line with its cursor, so the same number of
    // characters is taken from the end and compared.
    EXPECT_EQ((typed + "_").substr(typed.size() + 1 - text.size()), text);
    // The prompt and text share the panel's width less 12, here 288 pixels.
    EXPECT_LE(promptWidth + textWidth(text.c_str(), 1.8f), 300.0f - 12.0f);
    // One character more would not have fitted.
    const std::string longer = (typed + "_").substr(typed.size() - text.size());
    // Together with the check above this pins the cut exactly: the tail fits, and the tail with
    // one more character in front does not, so no room is wasted.
    EXPECT_GT(promptWidth + textWidth(longer.c_str(), 1.8f), 300.0f - 12.0f);

    // The HUD shows the whole line and widens its background instead.
    chat.reset();
    chat.running({"Ann", "Bob"});
    chat.type(typed, false);
    const DrawnFrame hud = chat.hud();
    EXPECT_EQ(callsOf(hud, typed + "_").size(), 1u);
    const float right = promptWidth + textWidth((typed + "_").c_str(), 1.8f) + 20.0f;
    // Makes sure the line is wider than the HUD's minimum background; otherwise the next check
    // would pass on the 580 edge without any widening.
    EXPECT_GT(right, 580.0f);
    EXPECT_TRUE(drawnRect(hud, {8.0f, kHudTop - 4.0f}, {right, kHudTop + 16.6f}, palette::kBackground));
}

TEST(ChatPanel, LogFillsThePanelUpwardsWithoutFading) {
    struct Case {
        bool   typing;
        size_t lines;
        float  newestY;
    };
    // The panel from y 300 to 420: its line at 398.4, the log from 25.6 above it.
    ChatGame chat;
    // Typing puts the hint between line and log, which lifts the log by 17.28 and costs a row.
    // With the HUD's spacing of 20.6, four rows from 372.8 end at 311.0 and a fifth would be at
    // 290.4, above the panel's top at 300; from 355.52 three rows end at 314.32.
    for (const Case& c : {Case{false, 4, 372.8f}, Case{true, 3, 372.8f - 17.28f}}) {
        chat.reset();
        chat.lobby(NetSession::kHosting, {"Ann", "Bob"});
        // An age of 30 is well past the 12 seconds after which the HUD drops an entry, so anything
        // drawn here shows that the panel ignores age.
        for (int32_t i = 0; i < 8; ++i) chat.say("P" + std::to_string(100 + i), 30.0f);
        // Said last, so it is the newest entry and takes the lowest row.
        chat.say("Talker", 30.0f, false, false, std::string(400, 'x'));
        if (c.typing) chat.type("", false);
        const DrawnFrame f = chat.panel({600.0f, 300.0f}, {1000.0f, 420.0f});
        const auto       talker = callsOf(f, "Talker");
        ASSERT_EQ(talker.size(), 1u);
        EXPECT_TRUE(at(talker[0], {600.0f, c.newestY}, 1.8f));
        EXPECT_TRUE(sameColour(talker[0], kBlue));
        // A long line is cut to the panel.
        const std::string said =
            fitTextWithEllipsis(": " + std::string(400, 'x'), 1.8f, 400.0f - textWidth("Talker", 1.8f));
        ASSERT_EQ(callsOf(f, said).size(), 1u);
        EXPECT_EQ(said.substr(said.size() - 3), "...");
        // Starts at one for Talker, already found above; the loop adds the P names that were
        // drawn.
        size_t lines = 1;
        for (int32_t i = 107; i >= 100; --i) lines += callsOf(f, "P" + std::to_string(i)).size();
        EXPECT_EQ(lines, c.lines);
    }
}

//-----------------------------------------------------------------------------
// Where the chat shows
//-----------------------------------------------------------------------------

TEST(ChatShown, OnlyInARunningMatchOrInTheLobbysPanel) {
    struct Case {
        const char* name;
        // The flags choose how the state is built, and role and screen are then written over it.
        // That allows combinations the helpers don't produce, such as an ended session that still
        // has its turn state.
        bool        session, match, editor, panel;
        int32_t     role, screen;
        bool        drawn;
    };
    const Case cases[] = {
        {"no session", false, false, false, false, 0, 0, false},
        {"a running match", true, true, false, false, NetSession::kRunning, 0, true},
        {"a running match in the editor", true, true, true, false, NetSession::kRunning, 0, false},
        {"a match whose session ended", true, true, false, false, NetSession::kEnded, 0, false},
        {"a match under the pause menu", true, true, false, false, NetSession::kRunning, 4, false},
        {"the host's lobby", true, false, false, true, NetSession::kHosting, 6, true},
        {"a joined player's lobby", true, false, false, true, NetSession::kJoined, 6, true},
        {"still joining", true, false, false, true, NetSession::kJoining, 6, false},
        {"the lobby without a rectangle", true, false, false, false, NetSession::kHosting, 6, false},
        {"running without a turn state", true, false, false, false, NetSession::kRunning, 0, false},
    };
    ChatGame chat;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat.reset();
        if (c.match) chat.running({"Ann", "Bob"});
        else if (c.session) chat.lobby(c.role, {"Ann", "Bob"});
        // Must follow running(), which sets the running role itself, just as the screen below must
        // follow both helpers.
        if (c.session) chat.game.session->role = c.role;
        chat.game.screen = c.screen;
        chat.game.editor.active = c.editor;
        // A fresh line gives the HUD something to draw, so an empty frame means the chat was held
        // back and not merely that the log was empty.
        chat.say("Bob", 1.0f);
        const DrawnFrame f = c.panel ? chat.panel({600.0f, 300.0f}, {1000.0f, 500.0f}) : chat.hud();
        EXPECT_EQ(!f.calls.empty(), c.drawn);
    }
}

//-----------------------------------------------------------------------------
// Warning line
//-----------------------------------------------------------------------------

TEST(SessionWarnings, FirstCaseThatAppliesIsShown) {
    // Seats count from 0 and the message counts players from 1, so the desync set for seat 1 reads
    // as player 2.
    const std::string outOfSync =
        "OUT OF SYNC with player 2 since turn 7: this game can't be trusted any more (the replay is saved)";
    const std::string dropped = "The host took you out of the match: it heard nothing from you for too long";
    const std::string hostGone = "Ann (the host) left or lost the connection: the match can't go on";
    struct Case {
        const char*              name;
        std::vector<std::string> names;
        int32_t                  localSeat;
        // The rows drop one cause at a time to fix the order of precedence: session ended, out of
        // sync, own seat dropped, host gone, waiting. The 2 second wait stays set in the first
        // four, so each must also win over the waiting text. An empty text means nothing is drawn,
        // and the colour is then not looked at.
        bool                     ended, desync, ownSeatLeft, hostLeft, turnState;
        float                    wait;
        std::string              text;
        glm::vec4                colour;
    };
    const Case cases[] = {
        {"ended, and out of sync", {"Ann", "Bob"}, 1, true, true, true, true, true, 2.0f, "The host left.",
         palette::kSessionLost},
        {"out of sync while waiting", {"Ann", "Bob"}, 1, false, true, true, true, true, 2.0f, outOfSync,
         palette::kOutOfSync},
        {"dropped by the host", {"Ann", "Bob"}, 1, false, false, true, true, true, 2.0f, dropped,
         palette::kSessionLost},
        {"the host gone", {"Ann", "Bob"}, 1, false, false, false, true, true, 2.0f, hostGone, palette::kSessionLost},
        {"on the host, never host-gone", {"Ann", "Bob"}, 0, false, false, false, true, true, 0.0f, "", {}},
        {"a wait of 0.4 s", {"Ann", "Bob"}, 0, false, false, false, false, true, 0.4f, "", {}},
        {"a wait of 0.5 s", {"Ann", "Bob"}, 0, false, false, false, false, true, 0.5f, "Waiting for Bob...",
         palette::kWaiting},
        {"a wait for seats without names", {"Ann"}, 0, false, false, false, false, true, 0.5f,
         "Waiting for the other players...", palette::kWaiting},
        {"no turn state", {"Ann", "Bob"}, 1, true, false, false, false, false, 2.0f, "", {}},
    };
    ChatGame chat;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chat.reset();
        NetSession& net = chat.running(c.names, c.localSeat);
        // Two seats in the turns whatever the names: seat 0's turn 3 is in, seat 1's is not.
        LockstepSettings settings;
        // The turn state made by running() has as many seats as names, only one in the case with
        // Ann alone. Replacing it keeps a second seat to wait for, which then has no name and gets
        // the general wording.
        settings.localSeat = c.localSeat;
        chat.game.lockstep = std::make_unique<LockstepState>(chat.world, chat.transport, settings);
        LockstepState& turns = *chat.game.lockstep;
        chat.world.tickCount = 13;
        // Keyed by turn, then seat. With seat 0's input present, seat 1 is the one missing, so the
        // wait names Bob.
        turns.inputs[{3, 0}] = {};
        // The reason given here is the very text the warning line is expected to show.
        if (c.ended) net.fail("The host left.");
        if (c.desync) {
            turns.desyncTurn = 7;
            turns.desyncPlayer = 1;
        }
        if (c.ownSeatLeft) turns.leftAtTurn[size_t(c.localSeat)] = 2;
        // Seat 0 is the host. The flag is also set in the case where the local seat is 0, to show
        // that a host is never told that the host has left.
        if (c.hostLeft) net.leftSeats = {true, false};
        // Comes after the writes above because the reference to the turn state dangles once it is
        // reset. Without a turn state nothing is shown, even for a session that has ended.
        if (!c.turnState) chat.game.lockstep.reset();
        chat.game.multiplayer.waits.current = c.wait;

        const DrawnFrame f = chat.warnings();
        if (c.text.empty()) {
            EXPECT_TRUE(f.calls.empty());
            continue;
        }
        ASSERT_EQ(f.calls.size(), 1u);
        EXPECT_EQ(f.calls[0].text, c.text);
        // The text is centred on x 640, so its left edge is half its width to the left.
        EXPECT_TRUE(at(f.calls[0], {640.0f - textWidth(c.text.c_str(), 2.2f) / 2.0f, 104.0f}, 2.2f));
        EXPECT_TRUE(sameColour(f.calls[0], c.colour));
    }
}

}  // namespace
}  // namespace bkn::chat_lines_test
