// The bug report: opening it with its attachments, its JSON and the outbox.
//
// Index of this file:
// [SECTION] Text helpers
// [SECTION] Opening and closing
// [SECTION] The JSON

#include "game/bug_report.h"

#include "base/file_read.h"
#include "data/faction_def.h"
#include "defs/map_def.h"
#include "defs/mission_def.h"
#include "frontend/pref_paths.h"
#include "game/game.h"
#include "game/log_ring.h"
#include "records/match_stats.h"
#include "render/font.h"
#include "render/gl_api.h"

#include <SDL3/SDL_log.h>
#include <SDL3/SDL_platform.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <system_error>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Text helpers
//-----------------------------------------------------------------------------

namespace bug_report {

namespace {

// Bytes of the longest prefix of line no wider than width, 0 when none. A
// prefix only grows wider with its length, so the search doubles from the
// front, then halves: a cut costs about its own length, not the line's, and
// a whole message of one word in a narrow box stays cheap.
size_t longestFittingPrefix(const std::string& line, float width, float scale) {
    const auto fits = [&](size_t length) { return textWidth(line.substr(0, length).c_str(), scale) <= width; };
    size_t good = 0, probe = 1;  // good: a length that fits (0 always counts)
    while (probe < line.size() && fits(probe)) {
        good = probe;
        probe *= 2;
    }
    size_t bad = std::min(probe, line.size());  // too wide, unless it is the whole line and fits
    if (bad == line.size() && fits(bad)) return bad;
    while (bad - good > 1) {
        const size_t middle = good + (bad - good) / 2;
        if (fits(middle))
            good = middle;
        else
            bad = middle;
    }
    return good;
}

}  // namespace

std::vector<std::string> wrapText(std::string_view text, float width, float scale) {
    std::vector<std::string> lines(1);
    std::string              word;
    const auto wider = [&](const std::string& line) { return textWidth(line.c_str(), scale) > width; };
    const auto endWord = [&] {
        if (word.empty()) return;
        std::string& last = lines.back();
        if (!last.empty() && wider(last + " " + word))
            lines.push_back(word);
        else
            last = last.empty() ? word : last + " " + word;
        // A word wider than the box is broken inside it.
        while (lines.back().size() >= 2) {
            const size_t kept = longestFittingPrefix(lines.back(), width, scale);
            if (kept == lines.back().size()) break;
            std::string rest = lines.back().substr(std::max<size_t>(kept, 1));
            lines.back().resize(std::max<size_t>(kept, 1));
            lines.push_back(std::move(rest));
        }
        word.clear();
    };
    for (const char c : text) {
        if (c == '\n') {
            endWord();
            lines.emplace_back();
        } else if (c == ' ') {
            endWord();
        } else {
            word += c;
        }
    }
    endWord();
    return lines;
}

}  // namespace bug_report

void appendFiltered(std::string& field, std::string_view text, size_t limit, bool keepLineFeeds) {
    for (const char c : text) {
        if (field.size() >= limit) return;
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte <= 126)
            field += c;
        else if (byte == '\n' && keepLineFeeds)
            field += c;
        else if (byte >= 192)
            field += '?';  // the lead byte of a non-ASCII character; its continuation bytes fall away
    }
}

bool contactPlausible(std::string_view contact) {
    if (contact.empty()) return true;
    const size_t at = contact.find('@');
    if (at == std::string_view::npos || at == 0) return false;
    if (contact.find('.', at + 2) == std::string_view::npos) return false;
    return contact.back() != '.' && contact.find(' ') == std::string_view::npos;
}

std::string base64Encode(std::string_view bytes) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t group = uint32_t(static_cast<unsigned char>(bytes[i])) << 16 |
                               uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                               uint32_t(static_cast<unsigned char>(bytes[i + 2]));
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += kAlphabet[group >> 6 & 63];
        text += kAlphabet[group & 63];
    }
    const size_t left = bytes.size() - i;
    if (left > 0) {
        uint32_t group = uint32_t(static_cast<unsigned char>(bytes[i])) << 16;
        if (left == 2) group |= uint32_t(static_cast<unsigned char>(bytes[i + 1])) << 8;
        text += kAlphabet[group >> 18 & 63];
        text += kAlphabet[group >> 12 & 63];
        text += left == 2 ? kAlphabet[group >> 6 & 63] : '=';
        text += '=';
    }
    return text;
}

//-----------------------------------------------------------------------------
// [SECTION] Opening and closing
//-----------------------------------------------------------------------------

namespace report_files {

namespace fs = std::filesystem;

// Crash reports younger than this are ticked for sending.
constexpr auto kFreshCrashAge = std::chrono::hours(24);

// The crashes folder's newest ".txt" file: the first listed to begin with, a
// later one only when strictly newer; a time that can't be read is the oldest.
std::optional<fs::path> newestCrashReport() {
    std::error_code error;
    fs::directory_iterator entries(crashesFolderPath(), error);
    if (error) return std::nullopt;
    std::optional<fs::path>           newest;
    std::optional<fs::file_time_type> newestTime;
    for (; entries != fs::directory_iterator(); entries.increment(error)) {
        if (error) break;
        const fs::directory_entry& entry = *entries;
        if (entry.path().extension() != ".txt") continue;
        // A folder or a device named like a report is not one.
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        std::error_code                   timeError;
        const fs::file_time_type          time = entry.last_write_time(timeError);
        std::optional<fs::file_time_type> known;  // none: counts as the oldest
        if (!timeError) known = time;
        const bool newer = known && (!newestTime || *known > *newestTime);
        if (!newest || newer) {
            newest = entry.path();
            newestTime = known;
        }
    }
    return newest;
}

}  // namespace report_files

void Game::openBugReport() {
    namespace fs = std::filesystem;
    bugReport = BugReport{};
    reportReturnScreen = screen;
    bugReport.openedFrom = screen == 4 ? "pause menu" : "main menu";

    const bool liveMatch = screen == 4 && world != nullptr && !menuBackdrop;
    std::string error;
    if (liveMatch) {
        // A copy ends the record; the live one keeps recording.
        if (world->recorder == &recording) {
            MatchRecord copy = recording;
            copy.markEnd(*world);
            bugReport.replay = copy.toText();
        }
    } else if (!readRegularFilePrefix(lastReplayPath(), bugReport.replay, error, kBugReplayLimit + 1)) {
        bugReport.replay.clear();  // none kept, or unreadable
    }
    // One byte past the limit is read to tell a replay too long to send: such a
    // replay is not attached at all, so its row never promises it.
    if (bugReport.replay.size() > kBugReplayLimit) bugReport.replay.clear();

    if (const std::optional<fs::path> crash = report_files::newestCrashReport()) {
        if (readRegularFilePrefix(crash->string(), bugReport.crashText, error, kBugLogLimit) &&
            !bugReport.crashText.empty()) {
            bugReport.crashFile = crash->filename().string();
            std::error_code          timeError;
            const fs::file_time_type time = fs::last_write_time(*crash, timeError);
            const auto               age = fs::file_time_type::clock::now() - time;
            bugReport.attachCrash = !timeError && age < report_files::kFreshCrashAge;
        } else {
            bugReport.crashText.clear();  // an empty or unreadable report: nothing names it
        }
    }

    if (liveMatch)
        reportPending = true;  // the frame shows no menu until the report screen takes over
    else
        screen = 10;
    window.setTextInput(true);
}

void Game::closeBugReport() {
    window.setTextInput(false);
    screen = reportReturnScreen;
    bugReport = BugReport{};
}

//-----------------------------------------------------------------------------
// [SECTION] The JSON
//-----------------------------------------------------------------------------

namespace report_files {

// glGetString's text, or "unknown" without a context or an answer.
std::string glStringOr(bool haveContext, GLenum name) {
    if (!haveContext) return "unknown";
    const GLubyte* text = glGetString(name);
    return text != nullptr ? reinterpret_cast<const char*>(text) : "unknown";
}

}  // namespace report_files

void Game::bugReportJson() {
    const BugReport& report = bugReport;
    std::string      json = "{\"format\":\"bkn-bug-1\",\"installId\":" + jsonEscape(installId()) +
                       ",\"version\":" + jsonEscape(kBuildLabel) + ",\"message\":" + jsonEscape(report.message) +
                       ",\"contact\":" + (report.contact.empty() ? std::string("null") : jsonEscape(report.contact));

    json += ",\"context\":{\"opened\":" + jsonEscape(report.openedFrom) +
            ",\"versionLabel\":" + jsonEscape(kVersionLabel);
    if (reportReturnScreen == 4 && world != nullptr) {
        const MissionDef* mission = world->missionRuntime.mission;
        json += ",\"map\":" + (matchMap != nullptr ? jsonEscape(matchMap->id) : std::string("null"));
        json += ",\"mission\":" + (mission != nullptr ? jsonEscape(mission->id) : std::string("null"));
        json += ",\"gameSeconds\":" + std::to_string(world->tickCount / 30);
        json += ",\"players\":" + std::to_string(world->seatsInPlay());
        json += std::string(",\"multiplayer\":") + (lockstep != nullptr ? "true" : "false");
        if (seatInRange(localSeat)) {
            const FactionDef* faction = world->seats[size_t(localSeat)].faction;
            if (faction != nullptr) json += ",\"faction\":" + jsonEscape(faction->id);
        }
    }
    const bool haveContext = window.glContext != nullptr;
    json += ",\"gpu\":" + jsonEscape(report_files::glStringOr(haveContext, GL_RENDERER));
    json += ",\"opengl\":" + jsonEscape(report_files::glStringOr(haveContext, GL_VERSION));
    json += std::string(",\"graphics\":") + (settings.highDetail ? "\"High\"" : "\"Low\"");
    json += ",\"window\":" +
            jsonEscape(std::to_string(input.pixelWidth) + "x" + std::to_string(input.pixelHeight));
    const bool fullscreen = window.sdlWindow != nullptr && window.isFullscreen();
    json += std::string(",\"fullscreen\":") + (fullscreen ? "true" : "false");
    json += ",\"platform\":" + jsonEscape(SDL_GetPlatform());
    if (!report.crashFile.empty() && report.attachCrash) json += ",\"crashFile\":" + jsonEscape(report.crashFile);
    json += "}";

    if (report.attachLog) {
        std::string log = recentLogText();
        if (log.size() > kBugLogLimit) log.resize(kBugLogLimit);
        json += ",\"log\":" + jsonEscape(log);
    }
    if (report.attachScreenshot && !report.screenshot.empty() && report.screenshot.size() <= kBugScreenshotLimit)
        json += ",\"screenshot\":{\"type\":\"image/jpeg\",\"data\":\"" + base64Encode(report.screenshot) + "\"}";
    if (report.attachReplay && !report.replay.empty() && report.replay.size() <= kBugReplayLimit)
        json += ",\"replay\":" + jsonEscape(report.replay);
    if (report.attachCrash && !report.crashText.empty()) json += ",\"crash\":" + jsonEscape(report.crashText);
    json += "}";

    bugReport.sentAtAttempt = uploader.attemptCount();
    bugReport.queued = uploader.queue(true, json);
    SDL_Log("Bug report %s (%zu KB)", bugReport.queued ? "queued" : "could not be written", json.size() / 1024);
}

}  // namespace bkn
