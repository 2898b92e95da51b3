#pragma once
// The bug report: a description, an optional e-mail address and the
// attachments the player leaves ticked, sent as one JSON document through the
// outbox.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

constexpr size_t kBugMessageLimit    = 5000;    // bytes typed or pasted into the description
constexpr size_t kBugContactLimit    = 200;     // bytes of the e-mail address
constexpr size_t kBugScreenshotLimit = 3145728; // larger pictures are left out
constexpr size_t kBugReplayLimit     = 4194304; // larger replays are left out
constexpr size_t kBugLogLimit        = 512000;  // the log and the crash text are cut here

struct BugReport {
    std::string message;
    std::string contact;
    int32_t     focus = 0;  // 0 the message, 1 the contact
    std::string screenshot;  // JPEG bytes
    std::string replay;      // replay text of this match or the last one
    std::string crashText;   // the newest crash report's first kBugLogLimit bytes
    std::string crashFile;   // its file name
    bool        attachScreenshot = true;
    bool        attachLog = true;
    bool        attachReplay = true;
    bool        attachCrash = false;
    std::string openedFrom;  // "pause menu" or "main menu"
    int32_t     sentAtAttempt = -1;  // -1 while filled in; then the uploader's attempts when queued
    bool        queued = false;      // the outbox took the report
};

namespace bug_report {

// Lines of the text no wider than width at the scale: spaces break lines, line
// feeds start new ones, and a word wider than the width is broken inside.
std::vector<std::string> wrapText(std::string_view text, float width, float scale);

}  // namespace bug_report

// Appends text to a report field while it is shorter than limit: printable
// ASCII as it is, a line feed only when kept, "?" for each non-ASCII character,
// nothing for other bytes.
void        appendFiltered(std::string& field, std::string_view text, size_t limit, bool keepLineFeeds);
// Empty, or an address with a name before its "@", a "." two bytes or more
// after it, no "." at the end and no space.
bool        contactPlausible(std::string_view contact);
// Standard Base64 with "=" padding and no line breaks.
std::string base64Encode(std::string_view bytes);

}  // namespace bkn
