// The report screen driven frame by frame without a window: typing and
// pasting, the focus, the hints and Send, the rows' switches, Cancel and the
// upload's outcome.

#include "game/bug_report.h"

#include "bug_report_game.h"
#include "records/local_http_server.h"

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_hints.h>
#include <SDL3/SDL_init.h>
#include <SDL3/SDL_scancode.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

namespace bkn::bug_report_screen_test {

using test::DrawnFrame;
namespace fs = std::filesystem;

// Drives the bug report form one frame at a time and checks the texts drawn, the report's fields
// and the files in the outbox. Input is set on the game, one frame uses and clears it, and a click
// is aimed at a text of an earlier frame, so something has to be drawn before it can be clicked.
// The form tests never start the uploader, so a report sent there can't be written. The outcome
// tests start it before Send, draw frames while its thread works, and shut it down before their
// server and address go away.
class BugReportScreen : public test::BugReportGame {
protected:
    // The outcome once the first upload attempt after Send has ended.
    std::optional<OverlayText> settledOutcome();
};

//-----------------------------------------------------------------------------
// The form
//-----------------------------------------------------------------------------

const char* const kHintSend = "ONLY WHAT IS TICKED IS SENT  .  NO NAMES";
const char* const kHintEmail = "THAT EMAIL DOESN'T LOOK RIGHT";
const char* const kHintMessage = "TELL US WHAT HAPPENED FIRST";
// The border is expected exactly when contactPlausible refuses the contact, whichever hint is
// showing.
const glm::vec4   kErrorBorder = {1.0f, 0.32f, 0.26f, 0.9f};

TEST_F(BugReportScreen, HintsAndSend) {
    struct Case {
        std::string message;
        std::string contact;
        const char* hint;
        bool        sendable;
    };
    // The email outranks the message: with both wrong, as in an empty message with "me@example",
    // the email hint shows. An empty contact is fine. The refused ones lack a name before the @,
    // lack a dot after it, end in a dot or hold a space. The message needs three bytes, so "ab"
    // fails and "abc" passes.
    const Case cases[] = {
        {"ab", "", kHintMessage, false},
        {"abc", "", kHintSend, true},
        {"It crashed when I sold the factory", "me@example.org", kHintSend, true},
        {"abc", "@example.org", kHintEmail, false},
        {"abc", "me@org", kHintEmail, false},
        {"abc", "me@example.org.", kHintEmail, false},
        {std::string(kBugMessageLimit, 'x'), "me @example.org", kHintEmail, false},
        {"", "me@example", kHintEmail, false},
        {"", "me@example.org", kHintMessage, false},
    };
    for (const Case& c : cases) {
        // Each case opens the form from the main menu, which is the screen "Done" has to lead back
        // to below.
        game->screen = 1;
        game->openBugReport();
        game->bugReport.message = c.message;
        game->bugReport.contact = c.contact;
        const DrawnFrame drawn = frame();
        // Checks all three hints so that exactly the expected one is drawn, not just that it is
        // among them.
        for (const char* hint : {kHintSend, kHintEmail, kHintMessage})
            EXPECT_EQ(drawn.has(hint), hint == c.hint) << c.message << " / " << c.contact << ": " << hint;
        EXPECT_EQ(drawn.hasColour(kErrorBorder), !contactPlausible(c.contact)) << c.contact;
        EXPECT_TRUE(drawn.has("CANCEL"));
        // The uploader was never started: a sent report can't be written.
        const DrawnFrame after = clickOn(drawn, "SEND");
        // A refused click leaves this at -1, its value after a reset. An accepted one sets it to
        // zero or more even when nothing could be written, so it tells that Send was taken, while
        // queued tells whether the report reached the outbox.
        EXPECT_EQ(game->bugReport.sentAtAttempt >= 0, c.sendable) << c.message << " / " << c.contact;
        if (c.sendable) {
            EXPECT_FALSE(game->bugReport.queued);
            const DrawnFrame outcome = frame();
            bool shown = false;
            for (const OverlayText& call : outcome.calls)
                shown |= call.text == "The report could not be written to disk." && call.size == 2.0f;
            EXPECT_TRUE(shown);
            // The outcome replaces the form: rows and Send are gone, which leaves no way to send
            // the same report twice.
            EXPECT_TRUE(outcome.rowLabels().empty());
            EXPECT_FALSE(outcome.has("SEND"));
            clickOn(outcome, "DONE");
            EXPECT_EQ(game->screen, 1);
            EXPECT_EQ(game->bugReport.message, "");
        }
        // Needed for the cases where Send was refused, whose form is still open with its text.
        game->closeBugReport();
    }
    // A third byte makes a two-byte message sendable.
    game->openBugReport();
    type("ab");
    EXPECT_TRUE(frame().has(kHintMessage));
    EXPECT_TRUE(type("c").has(kHintSend));
}

TEST_F(BugReportScreen, TypingKeysAndLimits) {
    game->openBugReport();
    BugReport& report = game->bugReport;
    struct Step {
        const char*  typed;  // null: press the key
        SDL_Scancode key;
        std::string  message;
        std::string  contact;
        int32_t      focus;
    };
    // The steps build on each other, so their order matters. The two bytes of the accented letter
    // become one "?", while the control byte and the newline in typed text are dropped. A line
    // break comes only from the Return or Enter key and only in the message; in the contact Return
    // does nothing. Tab switches between the two fields, and Backspace takes one character from
    // the focused one.
    const Step steps[] = {
        {"Hi \xC3\xA9\x01\n", SDL_SCANCODE_UNKNOWN, "Hi ?", "", 0},
        {nullptr, SDL_SCANCODE_BACKSPACE, "Hi ", "", 0},
        {nullptr, SDL_SCANCODE_RETURN, "Hi \n", "", 0},
        {nullptr, SDL_SCANCODE_KP_ENTER, "Hi \n\n", "", 0},
        {nullptr, SDL_SCANCODE_TAB, "Hi \n\n", "", 1},
        {"me@x.org", SDL_SCANCODE_UNKNOWN, "Hi \n\n", "me@x.org", 1},
        {nullptr, SDL_SCANCODE_RETURN, "Hi \n\n", "me@x.org", 1},
        {nullptr, SDL_SCANCODE_BACKSPACE, "Hi \n\n", "me@x.or", 1},
        {nullptr, SDL_SCANCODE_TAB, "Hi \n\n", "me@x.or", 0},
        {nullptr, SDL_SCANCODE_BACKSPACE, "Hi \n", "me@x.or", 0},
    };
    for (const Step& s : steps) {
        if (s.typed != nullptr)
            type(s.typed);
        else
            press(s.key);
        EXPECT_EQ(report.message, s.message) << s.message;
        EXPECT_EQ(report.contact, s.contact) << s.contact;
        EXPECT_EQ(report.focus, s.focus) << s.message;
    }
    // Backspace on an empty field does nothing.
    report.message.clear();
    press(SDL_SCANCODE_BACKSPACE);
    EXPECT_EQ(report.message, "");

    // At the limits typing adds nothing; the counter reads the length.
    report.message = std::string(kBugMessageLimit - 1, 'a');
    // One byte is free, so "b" goes in and "c" is cut off: text that is too long is taken as far
    // as it fits, not refused as a whole.
    type("bc");
    EXPECT_EQ(report.message, std::string(kBugMessageLimit - 1, 'a') + "b");
    const DrawnFrame full = type("d");
    EXPECT_EQ(report.message.size(), kBugMessageLimit);
    EXPECT_TRUE(full.has("5000 / 5000"));
    // The line break counts towards the limit as well, so Return must not push the message to
    // 5001.
    press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(report.message.size(), kBugMessageLimit);
    report.focus = 1;
    report.contact = std::string(kBugContactLimit - 2, 'c');
    type("xyz");
    EXPECT_EQ(report.contact, std::string(kBugContactLimit - 2, 'c') + "xy");
}

TEST_F(BugReportScreen, ClicksMoveTheFocusAndSwitchRows) {
    // A report has to be in the crashes folder for the row to have something to attach. At 30
    // hours old it is not ticked on opening, so the row below starts at "No".
    writeCrash("c.txt", "crash", 30);
    game->openBugReport();
    BugReport& report = game->bugReport;
    report.focus = 1;
    // The placeholder shows while the message is empty and the contact has the focus.
    const char* const placeholder = "What were you doing, what went wrong, what did you expect?";
    DrawnFrame drawn = frame();
    // Points into the texts of this frame, so its position is read before drawn is assigned again.
    const OverlayText* shown = nullptr;
    for (const OverlayText& call : drawn.calls)
        if (call.text == placeholder) shown = &call;
    ASSERT_NE(shown, nullptr);
    // A click into the message box takes the focus there and hides the placeholder.
    game->input.mouseX = shown->position.x + 10.0f;
    game->input.mouseY = shown->position.y + 4.0f;
    game->input.mousePressed[1] = 1;
    // The click moves the focus in this frame; the placeholder is looked for only in the next one,
    // where the new focus holds from the start.
    frame();
    EXPECT_EQ(report.focus, 0);
    drawn = frame();
    for (const OverlayText& call : drawn.calls) EXPECT_NE(call.text, placeholder);

    // Each click switches its row.
    EXPECT_EQ(drawn.rowValues(), (std::vector<std::string>{"Yes", "No"}));
    // The frame of the click may still show the old value, so another one is drawn before the
    // values are read.
    drawn = clickOn(drawn, "LATEST CRASH REPORT");
    EXPECT_TRUE(report.attachCrash);
    drawn = frame();
    EXPECT_EQ(drawn.rowValues(), (std::vector<std::string>{"Yes", "Yes"}));
    clickOn(drawn, "GAME LOG");
    EXPECT_FALSE(report.attachLog);
    drawn = frame();
    EXPECT_EQ(drawn.rowValues(), (std::vector<std::string>{"No", "Yes"}));

    // The cursor blinks on the focused field only.
    report.message = "abc";
    report.contact = "me";
    // The fixture's time of 0.7 has the cursor off, which keeps the other tests' texts free of it.
    // At 12.3 it is on and stands as "_" right after the text, so "abc" is drawn as "abc_".
    game->elapsed = 12.3;
    drawn = frame();
    bool messageCursor = false, contactCursor = false;
    for (const OverlayText& call : drawn.calls) {
        messageCursor |= call.text == "abc_";
        contactCursor |= call.text == "me_";
    }
    EXPECT_TRUE(messageCursor);
    EXPECT_FALSE(contactCursor);

    // Cancel closes and resets; Send is not drawn in that frame.
    const DrawnFrame cancelled = clickOn(drawn, "CANCEL");
    EXPECT_FALSE(cancelled.has("SEND"));
    EXPECT_EQ(game->screen, 1);
    EXPECT_EQ(game->bugReport.message, "");
    // The log row was switched off above, so this shows that closing brings back the defaults and
    // not just empty texts.
    EXPECT_TRUE(game->bugReport.attachLog);
}

// SDL's video with the dummy driver, whose clipboard is kept in memory.
class DummyVideo {
public:
    DummyVideo() {
        // SDL picks its video driver during initialisation, so the hint has to be set first.
        SDL_SetHint(SDL_HINT_VIDEO_DRIVER, "dummy");
        started_ = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    ~DummyVideo() {
        // Initialisation is counted by SDL, so only a start that succeeded may be undone. The hint
        // is reset in either case, or later tests in the same process would get the dummy driver
        // too.
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        SDL_ResetHint(SDL_HINT_VIDEO_DRIVER);
    }
    // A copy would quit the subsystem a second time for a single start.
    DummyVideo(const DummyVideo&) = delete;
    DummyVideo& operator=(const DummyVideo&) = delete;
    bool started() const { return started_; }

private:
    bool started_ = false;
};

TEST_F(BugReportScreen, PasteWithCtrlV) {
    DummyVideo video;
    ASSERT_TRUE(video.started()) << SDL_GetError();
    bool held[kKeyCount] = {};
    // The game keeps only a pointer to this local array, so it has to be cleared before the test
    // body ends; the game lives on until TearDown.
    game->input.keysHeld = held;
    struct Case {
        const char*  clipboard;
        int32_t      focus;
        SDL_Scancode ctrl;  // held; SDL_SCANCODE_UNKNOWN: none
        const char*  typed;
        std::string  start;
        std::string  expected;
    };
    const std::string nearlyFull(kBugMessageLimit - 2, 'm');
    // Pasted text follows the typing rules except that the message keeps its newlines; carriage
    // returns go, and the contact drops both. The "v" that arrives with Ctrl+V is swallowed when
    // something was pasted. With two bytes free, "abc" gives "ab". The literal "\x01" "c" is split
    // because the escape would otherwise take the c as a hex digit.
    const Case cases[] = {
        {"line one\r\nline two\r\n", 0, SDL_SCANCODE_LCTRL, "v", "", "line one\nline two\n"},
        {"me@x.org\r\nmore", 1, SDL_SCANCODE_RCTRL, "v", "", "me@x.orgmore"},
        {"caf\xC3\xA9 ok", 0, SDL_SCANCODE_LCTRL, "", "", "caf? ok"},
        {"a\tb\x01" "c", 0, SDL_SCANCODE_LCTRL, "", "", "abc"},
        {"abc", 0, SDL_SCANCODE_LCTRL, "", nearlyFull, nearlyFull + "ab"},
        {"abc", 0, SDL_SCANCODE_UNKNOWN, "v", "x", "xv"},  // no Ctrl: V is typing
        {"", 0, SDL_SCANCODE_LCTRL, "q", "x", "xq"},       // nothing to paste: the typing stands
    };
    game->openBugReport();
    for (const Case& c : cases) {
        ASSERT_TRUE(SDL_SetClipboardText(c.clipboard)) << SDL_GetError();
        std::fill(std::begin(held), std::end(held), false);
        if (c.ctrl != SDL_SCANCODE_UNKNOWN) held[c.ctrl] = true;
        BugReport& report = game->bugReport;
        report.focus = c.focus;
        (c.focus == 0 ? report.message : report.contact) = c.start;
        // The key and the typed text have to arrive in the same frame, as they do from a real
        // keyboard; type() draws that frame and clears both afterwards.
        game->input.keysPressed[SDL_SCANCODE_V] = 1;
        type(c.typed);
        EXPECT_EQ(c.focus == 0 ? report.message : report.contact, c.expected) << c.clipboard;
        // Both fields are emptied because the next case may use the other one and sets only its
        // own start text.
        report.message.clear();
        report.contact.clear();
    }
    game->input.keysHeld = nullptr;
}

//-----------------------------------------------------------------------------
// The outcome
//-----------------------------------------------------------------------------

// The outcome frame's line: its one text at scale 2.
std::optional<OverlayText> outcomeLine(const DrawnFrame& drawn) {
    // No other text of the outcome frame has this size, so the first match is the line. On a frame
    // that still shows the form the result is empty.
    for (const OverlayText& call : drawn.calls)
        if (call.size == 2.0f) return call;
    return std::nullopt;
}

bool sameColour(const float* colour, const glm::vec4& expected) {
    return colour[0] == expected.r && colour[1] == expected.g && colour[2] == expected.b && colour[3] == expected.a;
}

const glm::vec4 kLight = {0.9f, 0.88f, 0.8f, 1.0f};
const glm::vec4 kSentGreen = {0.55f, 0.95f, 0.45f, 1.0f};

// Frames until the outcome is no longer "Sending..." (the upload runs on its own thread; 10 s at most).
std::optional<OverlayText> BugReportScreen::settledOutcome() {
    std::optional<OverlayText> line;
    // If the time runs out the last line is returned as it is, so the caller fails on the text
    // "Sending..." instead of hanging.
    for (int32_t i = 0; i < 1000; ++i) {
        line = outcomeLine(frame());
        if (!line || line->text != "Sending...") break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return line;
}

TEST_F(BugReportScreen, OutcomeOfTheUpload) {
    const std::string kept = "  (kept, it goes when the site can be reached)";
    const std::string thanks = "Sent. Thank you: it goes straight to the developer.";
    enum Address { Nowhere, Server, ClosedPort };
    struct Case {
        const char* label;
        Address     address;
        int32_t     status;
        std::string body;
        std::string line;
        bool        green;
        bool        stays;  // the report stays in the outbox
    };
    // The answer decides what happens to the file. With 200 or 201 it is sent and removed, with
    // 400 or 413 it is refused for good and removed too, since another try would not help. A 500
    // or a failed connection keeps it for a retry, and with sending off it simply stays.
    const Case cases[] = {
        {"sending off", Nowhere, 0, "", "Kept in the outbox: sending is off (BKN_MATCH_URL=none).", false, true},
        {"created", Server, 201, "", thanks, true, false},
        {"ok", Server, 200, "", thanks, true, false},
        {"refused", Server, 400, "no message", "Not accepted (400): no message", false, false},
        {"too large", Server, 413, "too large", "Not accepted (413): too large", false, false},
        {"server error", Server, 500, "later", "Will retry later: HTTP 500 later" + kept, false, true},
        {"closed port", ClosedPort, 0, "", "Will retry later: could not connect" + kept, false, true},
    };
    for (const Case& c : cases) {
        // Made before the address and the uploader's start and destroyed at the end of the case,
        // so no answer carries over to the next one.
        test::LocalHttpServer server;
        ASSERT_TRUE(server.running());
        server.setAnswer(c.status, c.body);
        const std::string address =
            c.address == Nowhere  ? std::string("none")
            : c.address == Server ? server.url("/matches")
                                  : "http://127.0.0.1:" + std::to_string(test::LocalHttpServer::closedPort()) + "/matches";
        test::ScopedEnv url("BKN_MATCH_URL", address.c_str());
        freshGame();
        // Cases that keep their report leave a file behind; without this it would be counted, and
        // perhaps sent, in the next case.
        fs::remove_all(outboxDir.path());
        game->uploader.start(outboxDir.str(), "0.22a");
        game->openBugReport();
        type("It froze");
        clickOn(frame(), "SEND");
        ASSERT_TRUE(game->bugReport.queued) << c.label;
        const std::optional<OverlayText> line = settledOutcome();
        ASSERT_TRUE(line) << c.label;
        EXPECT_EQ(line->text, c.line) << c.label;
        EXPECT_TRUE(sameColour(line->colour, c.green ? kSentGreen : kLight)) << c.label;
        EXPECT_EQ(outboxFiles().size(), c.stays ? 1u : 0u) << c.label;
        if (c.address == Server) {
            const std::vector<test::ReceivedRequest> requests = server.requests();
            ASSERT_FALSE(requests.empty()) << c.label;
            // The configured address ends in "/matches", yet bug reports go to "/bugs" on the same
            // server.
            EXPECT_EQ(requests[0].path, "/bugs") << c.label;
            const test::ReportJson sent = test::ReportJson::parse(requests[0].body, nullptr, false);
            ASSERT_TRUE(sent.is_object()) << c.label;
            EXPECT_EQ(sent["message"], "It froze") << c.label;
        }
        // Done closes the report.
        clickOn(frame(), "DONE");
        EXPECT_EQ(game->screen, 1) << c.label;
        EXPECT_EQ(game->bugReport.sentAtAttempt, -1) << c.label;
        // Ends the upload thread while the server and the environment variable of this case still
        // exist.
        game->uploader.shutdown();
    }
}

TEST_F(BugReportScreen, SendingUntilTheFirstAttemptEnds) {
    test::LocalHttpServer server;
    ASSERT_TRUE(server.running());
    // Set before Send, so that the upload can't be answered before the frames below have been
    // drawn.
    server.setMode(test::LocalHttpServer::Mode::Hold);
    server.setAnswer(201, "");
    test::ScopedEnv url("BKN_MATCH_URL", server.url("/matches").c_str());
    game->uploader.start(outboxDir.str(), "0.22a");
    game->openBugReport();
    type("It froze");
    clickOn(frame(), "SEND");
    ASSERT_TRUE(game->bugReport.queued);
    // The answer is held back: no attempt can have ended.
    for (int32_t i = 0; i < 3; ++i) {
        const std::optional<OverlayText> line = outcomeLine(frame());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->text, "Sending...");
    }
    server.release();
    // The answer still has to travel through the upload thread after the release, so the line is
    // waited for and not read from the very next frame.
    const std::optional<OverlayText> line = settledOutcome();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->text, "Sent. Thank you: it goes straight to the developer.");
    game->uploader.shutdown();
}

}  // namespace bkn::bug_report_screen_test
