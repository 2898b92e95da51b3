// The "REPORT A BUG" screen: the form, its toggles and the upload's outcome.
//
// Index of this file:
// [SECTION] Colours and measures
// [SECTION] Typing
// [SECTION] The screen

#include "game/bug_report.h"

#include "frontend/widget_kit.h"
#include "game/game.h"
#include "render/font.h"

#include <SDL3/SDL_clipboard.h>
#include <SDL3/SDL_scancode.h>
#include <SDL3/SDL_stdinc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace bkn {

// Unity builds join files: this file's helpers keep a namespace of their own.
namespace report_screen {

//-----------------------------------------------------------------------------
// [SECTION] Colours and measures
//-----------------------------------------------------------------------------

constexpr glm::vec4 kLight      = {0.9f, 0.88f, 0.8f, 1.0f};
constexpr glm::vec4 kDim        = {0.4f, 0.4f, 0.37f, 1.0f};
// Used for the e-mail caption and for the hint while Send is blocked; the hint turns to kDim once
// the report can go.
constexpr glm::vec4 kGrey       = {0.55f, 0.55f, 0.5f, 1.0f};
constexpr glm::vec4 kSentGreen  = {0.55f, 0.95f, 0.45f, 1.0f};
constexpr glm::vec4 kBoxFill    = {0.0f, 0.0f, 0.0f, 0.5f};
constexpr glm::vec4 kErrorFrame = {1.0f, 0.32f, 0.26f, 0.9f};

constexpr float   kLinePitch  = 21.3f;  // one line of the fields' text at scale 1.9
constexpr float   kFieldScale = 1.9f;
// Each row is 34 high, which leaves a gap of 4.
constexpr float   kRowPitch   = 38.0f;  // toggle rows
constexpr float   kButtonWidth = 200.0f;

// Focus changes only the opacity, never the hue.
glm::vec4 boxFrame(bool focused) { return {0.95f, 0.7f, 0.25f, focused ? 0.9f : 0.3f}; }

//-----------------------------------------------------------------------------
// [SECTION] Typing
//-----------------------------------------------------------------------------

bool held(const InputState& input, SDL_Scancode code) {
    // Tells whether a key is down now, unlike pressed, which reads this frame's presses. Both
    // check the code against kKeyCount before indexing.
    return input.keysHeld != nullptr && code < kKeyCount && input.keysHeld[code];
}

bool pressed(const InputState& input, SDL_Scancode code) { return code < kKeyCount && input.keysPressed[code] != 0; }

// This frame's keys, paste and typed text into the focused field.
void typeInto(BugReport& report, const InputState& input) {
    const bool   message = report.focus == 0;
    std::string& field = message ? report.message : report.contact;
    const size_t limit = message ? kBugMessageLimit : kBugContactLimit;
    // One byte is one character here, because appendFiltered stores nothing but ASCII; removing a
    // byte can't split a character.
    if (pressed(input, SDL_SCANCODE_BACKSPACE) && !field.empty()) field.pop_back();
    // Return does nothing in the contact field, which is a single line.
    if (message && (pressed(input, SDL_SCANCODE_RETURN) || pressed(input, SDL_SCANCODE_KP_ENTER)))
        appendFiltered(field, "\n", limit, true);
    const bool ctrl = held(input, SDL_SCANCODE_LCTRL) || held(input, SDL_SCANCODE_RCTRL);
    if (ctrl && pressed(input, SDL_SCANCODE_V) && SDL_HasClipboardText()) {
        // The paste stands for this frame's typing, even when the clipboard gave nothing.
        if (char* clip = SDL_GetClipboardText()) {
            // SDL hands over memory that the caller must free, so the text is copied first.
            std::string text(clip);
            SDL_free(clip);
            std::erase(text, '\r');
            // Line feeds survive a paste only in the message; in the contact "a\nb" becomes "ab".
            appendFiltered(field, text, limit, message);
        }
        return;
    }
    appendFiltered(field, input.typedText, limit, false);
}

}  // namespace report_screen

//-----------------------------------------------------------------------------
// [SECTION] The screen
//-----------------------------------------------------------------------------

void Game::drawBugReportScreen() {
    using namespace report_screen;
    // A reference into the game's state: closeBugReport resets the same object, so both places
    // that call it return straight after.
    BugReport&  report = bugReport;
    const float W = static_cast<float>(input.pixelWidth), H = static_cast<float>(input.pixelHeight);
    const bool  fromMatch = reportReturnScreen == 4;

    drawMenuBackdrop(false);
    if (fromMatch && !menuBackdrop) {
        const float shade[4] = {0.0f, 0.0f, 0.0f, 0.6f};
        renderer.fillRect({0.0f, 0.0f}, {W, H}, shade);
    }
    drawScreenHeader(fromMatch ? "Paused" : "Operations", -1.0f);

    const bool  low = H < 800.0f;
    const float L = low ? 3.0f : 6.0f;  // message lines shown
    const float M = std::max(0.07f * W, 90.0f);
    const float PL = M - 16.0f;
    // At W 1920 the margin M is 134.4, so the panel runs from 118.4 to 1018.4; its width never
    // exceeds 900.
    const float PR = PL + std::min(W - 2.0f * M, 900.0f);
    // Counts the switch rows for the panel's height. The game log always has one, and the other
    // conditions must match those around the toggleRow calls below.
    const float R = 1.0f + (report.screenshot.empty() ? 0.0f : 1.0f) + (report.replay.empty() ? 0.0f : 1.0f) +
                    (report.crashText.empty() ? 0.0f : 1.0f);
    // bugReportJson sets sentAtAttempt even when queueing failed, so that failure is shown here
    // too.
    const bool  sent = report.sentAtAttempt >= 0;
    // Adds up the message box, the gap, the contact box and the rows: 6 lines and 4 rows give
    // 143.8 + 46 + 37.3 + 16 + 152 = 395.1.
    const float B = sent ? 80.0f : L * kLinePitch + 16.0f + 46.0f + kLinePitch + 16.0f + 16.0f + R * kRowPitch;

    // At H 1080 the 12 percent bound wins with 129.6; at 860 it is H - 780 = 80; at 800 the floor
    // of 78 holds.
    const float titleY = low ? 78.0f : std::min(std::max(H - 780.0f, 78.0f), 0.12f * H);
    const float T = drawScreenTitle(M, titleY, "FIELD REPORT", "REPORT A BUG", low ? 4.0f : 5.0f, PR);
    const float Y0 = drawLabelledRow({PL, T}, {PR, T + 46.0f + B}, "WHAT HAPPENED", "");
    const float PB = T + 46.0f + B;

    if (sent) {
        // The first upload attempt that ends after the queueing tells the outcome.
        std::string      line;
        const glm::vec4* colour = &kLight;
        // The order matters: lastStatus is read only after a newer attempt has ended, since before
        // that it could belong to an earlier upload.
        if (!report.queued) {
            line = "The report could not be written to disk.";
        } else if (!uploader.sendingEnabled()) {
            // Checked before the attempt count, or the screen could stay at "Sending..." for good.
            line = "Kept in the outbox: sending is off (BKN_MATCH_URL=none).";
        } else if (uploader.attemptCount() <= report.sentAtAttempt) {
            // With 3 attempts at queueing, this stays until the count reaches 4.
            line = "Sending...";
        } else {
            const int32_t status = uploader.lastStatus();
            if (status == 200 || status == 201) {
                line = "Sent. Thank you: it goes straight to the developer.";
                colour = &kSentGreen;
            } else if (status == 400 || status == 413) {
                // These two statuses show the result text alone, without the note that the report
                // is kept.
                line = uploader.lastResultText();
            } else {
                line = uploader.lastResultText() + "  (kept, it goes when the site can be reached)";
            }
        }
        renderer.drawText({PL + 24.0f, Y0 + 20.0f}, line.c_str(), 2.0f, &colour->r);
        if (drawButton({PL, PB + 24.0f}, {PL + kButtonWidth, PB + 74.0f}, "Done", true, true)) closeBugReport();
        return;
    }

    // The two fields.
    const float     X0 = PL + 24.0f, X1 = PR - 24.0f;
    const float     MB = Y0 + 6.0f + L * kLinePitch + 16.0f;
    // The 46 pixels between the boxes hold the byte counter at MB + 6 and the e-mail caption at MB
    // + 24.
    const float     CT = MB + 46.0f;
    const glm::vec2 messageMin(X0, Y0 + 6.0f), messageMax(X1, MB);
    const glm::vec2 contactMin(X0, CT), contactMax(X1, CT + kLinePitch + 16.0f);
    // takeClick is asked only when the pointer is inside a box, so a click elsewhere is left for
    // the rows and buttons drawn later.
    if (mouseIn(messageMin, messageMax) && takeClick(kLeftButton))
        report.focus = 0;
    else if (mouseIn(contactMin, contactMax) && takeClick(kLeftButton))
        report.focus = 1;
    if (pressed(input, SDL_SCANCODE_TAB)) report.focus = report.focus == 0 ? 1 : 0;
    // Runs after the focus change, so keys typed in the same frame as Tab go to the new field, and
    // before the check and the drawing, which then show this frame's text.
    typeInto(report, input);

    // The cursor shows for the first 0.6 of every second.
    const bool        cursorShown = elapsed - std::floor(elapsed) < 0.6;
    const char* const cursor = cursorShown ? "_" : "";
    const bool        plausible = contactPlausible(report.contact);

    const glm::vec4 messageFrame = boxFrame(report.focus == 0);
    renderer.drawBox(messageMin, messageMax, &kBoxFill.r, &messageFrame.r);
    // The cursor is joined on before wrapping, so it counts towards the width and can move to a
    // new line.
    const std::vector<std::string> lines =
        bug_report::wrapText(report.message + (report.focus == 0 ? cursor : ""), X1 - X0 - 24.0f, kFieldScale);
    const size_t shown = std::min(lines.size(), static_cast<size_t>(L));
    for (size_t i = 0; i < shown; ++i) {
        const std::string& text = lines[lines.size() - shown + i];
        renderer.drawText({X0 + 12.0f, Y0 + 14.0f + static_cast<float>(i) * kLinePitch}, text.c_str(), kFieldScale,
                          &kLight.r);
    }
    // The prompt waits until the other field has the focus, or it would lie under the cursor.
    if (report.message.empty() && report.focus == 1)
        renderer.drawText({X0 + 12.0f, Y0 + 14.0f}, "What were you doing, what went wrong, what did you expect?",
                          kFieldScale, &kDim.r);
    char counter[48];
    std::snprintf(counter, sizeof counter, "%zu / %zu", report.message.size(), kBugMessageLimit);
    drawSpacedText(renderer, {X1 - spacedTextWidth(counter, 1.2f, 2.0f), MB + 6.0f}, counter, 1.2f, 2.0f, kDim);

    drawSpacedText(renderer, {X0, CT - 22.0f}, "EMAIL  .  OPTIONAL, ONLY IF YOU WOULD LIKE A REPLY", 1.3f, 2.4f,
                   kGrey);
    const glm::vec4 contactFrame = plausible ? boxFrame(report.focus == 1) : kErrorFrame;
    renderer.drawBox(contactMin, contactMax, &kBoxFill.r, &contactFrame.r);
    const std::string contactShown = report.contact + (report.focus == 1 ? cursor : "");
    renderer.drawText({X0 + 12.0f, CT + 8.0f}, contactShown.c_str(), kFieldScale, &kLight.r);

    // The attachments, one switch a row; a row only for what there is.
    float      rowY = CT + kLinePitch + 16.0f + 16.0f;
    // Each call moves rowY down, so the order of the calls is the order on screen. A step in
    // either direction flips the flag, which bugReportJson reads; the new value shows from the
    // next frame.
    const auto toggleRow = [&](const std::string& label, bool& on, const std::string& detail) {
        const std::string value = !on ? "No" : detail.empty() ? "Yes" : "Yes  (" + detail + ")";
        if (drawStepper({PL + 8.0f, rowY}, {PR - 8.0f, rowY + 34.0f}, label, value, -1.0f) != 0) on = !on;
        rowY += kRowPitch;
    };
    // Whole kilobytes, rounded down: 300000 bytes show as 292 KB.
    if (!report.screenshot.empty())
        toggleRow("Screenshot", report.attachScreenshot, std::to_string(report.screenshot.size() / 1024) + " KB");
    toggleRow("Game log", report.attachLog, "");
    if (!report.replay.empty())
        toggleRow(fromMatch ? "This match's replay" : "Last match's replay", report.attachReplay, "");
    if (!report.crashText.empty()) toggleRow("Latest crash report", report.attachCrash, "");

    const bool        sendable = report.message.size() >= 3 && plausible;
    // A bad address is named before a short message, so with both wrong the player first sees the
    // e-mail hint.
    const char* const hint = sendable    ? "ONLY WHAT IS TICKED IS SENT  .  NO NAMES"
                             : !plausible ? "THAT EMAIL DOESN'T LOOK RIGHT"
                                          : "TELL US WHAT HAPPENED FIRST";
    // Right-aligned to end 24 pixels before the Send button, which is 200 wide.
    drawSpacedText(renderer, {PR - 224.0f - spacedTextWidth(hint, 1.3f, 2.4f), PB + 42.0f}, hint, 1.3f, 2.4f,
                   sendable ? kDim : kGrey);
    if (drawButton({PL, PB + 24.0f}, {PL + kButtonWidth, PB + 74.0f}, "Cancel", true, false)) {
        closeBugReport();
        return;
    }
    // Sending sets sentAtAttempt, so the next frame shows the outcome instead of the form and the
    // same report can't be sent twice.
    if (drawButton({PR - kButtonWidth, PB + 24.0f}, {PR, PB + 74.0f}, "Send", sendable, true)) bugReportJson();
}

}  // namespace bkn
