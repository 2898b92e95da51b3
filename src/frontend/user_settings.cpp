// The settings file: reading it key by key, writing it whole.
//
// Index of this file:
// [SECTION] Value readers
// [SECTION] Reading
// [SECTION] Writing

#include "frontend/user_settings.h"

#include "base/file_read.h"
#include "base/file_write.h"
#include "base/ini.h"
#include "base/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>

namespace bkn {

namespace {

// ---------------------------------------------------------------------------
// [SECTION] Value readers
// ---------------------------------------------------------------------------

// The leading decimal number of a volume, held to 0..1; no number gives 0.
float readVolume(const std::string& value) {
    float number = 0.0f;
    // Parses the same in every locale and stops at the first character that does not fit, so
    // "0.5x" gives 0.5. A leading blank or plus sign is an error and gives 0.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number,
                                           std::chars_format::general);
    // from_chars accepts "nan", and clamp would let it through because its comparisons are all
    // false.
    if (ec != std::errc() || std::isnan(number)) return 0.0f;
    return std::clamp(number, 0.0f, 1.0f);
}

// The file's keys and values compare exactly, unlike the data files'.
bool readYes(const std::string& value) { return value == "yes"; }

// "4x" and any unknown word both end at 4, the struct's default.
int32_t readAntialiasing(const std::string& value) {
    if (value == "off") return 0;
    if (value == "2x") return 2;
    return 4;
}

// "high" and any unknown word both end at level 3.
int32_t readShadows(const std::string& value) {
    if (value == "off") return 0;
    if (value == "low") return 1;
    if (value == "medium") return 2;
    return 3;
}

bool isInstallId(const std::string& value) {
    return value.size() == 16 && std::all_of(value.begin(), value.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// "Slot1" .. "Slot8": the slot's index, else -1.
int32_t slotIndexOfKey(const std::string& key) {
    // The exact length keeps "Slot10" from being read as Slot1.
    if (key.size() != 5 || key.compare(0, 4, "Slot") != 0) return -1;
    const char digit = key[4];
    // The digit range has to agree with kSettingsSlots, since the result indexes the slots array
    // unchecked.
    return digit >= '1' && digit <= '8' ? digit - '1' : -1;
}

int32_t readSlotKind(const std::string& word) {
    if (word == "Human") return kSlotHuman;
    if (word == "AI") return kSlotAI;
    if (word == "Remote") return kSlotRemote;
    return kSlotClosed;
}

// A slot word that may stand for nothing.
std::string readSlotWord(const std::vector<std::string>& words, size_t index) {
    // "-" is what slotWord writes for an empty word; a missing word reads the same way.
    if (index >= words.size() || words[index] == "-") return {};
    return words[index];
}

// ---------------------------------------------------------------------------
// [SECTION] Reading
// ---------------------------------------------------------------------------

// One key of the file; unknown keys are passed over. True for a Slot line with words.
bool readSetting(const IniEntry& entry, UserSettings& s) {
    const std::string& key = entry.key;
    const std::string& value = entry.value;
    if (key == "Volume") s.volume = readVolume(value);
    else if (key == "Music") s.music = readVolume(value);
    else if (key == "Fullscreen") s.fullscreen = readYes(value);
    else if (key == "Grass") {
        // The named mark lets applyPresetForGpu put this value back after the preset has
        // overwritten it; Graphics, Antialiasing and Shadows work alike.
        s.grassOn = readYes(value);
        s.named.Grass = true;
    } else if (key == "Graphics") {
        // Only the exact word "low" turns detail off; any other value turns it on.
        s.highDetail = value != "low";
        s.named.Graphics = true;
    }
    else if (key == "TemporalAA") s.temporalAA = readYes(value);
    else if (key == "RenderScale") {
        s.renderScale = std::clamp(leadingInt(value), 50, 100);
        // Unlike the four named values, a render scale settles the graphics as a whole:
        // applyPresetForGpu then applies no preset at all.
        s.graphicsChosen = true;
    }
    else if (key == "Antialiasing") {
        s.antialiasing = readAntialiasing(value);
        s.named.Antialiasing = true;
    } else if (key == "Shadows") {
        s.shadows = readShadows(value);
        s.named.Shadows = true;
    }
    else if (key == "Map") s.skirmishMap = value;
    else if (key == "Faction") s.faction = value;
    else if (key == "EnemyFaction") s.enemyFaction = value;
    else if (key == "Difficulty") s.difficulty = value;
    else if (key == "StartMoney") s.startMoney = leadingInt(value);
    else if (key == "FogOfWar") s.fogOfWar = readYes(value);
    else if (key == "Superweapons") s.superweapons = readYes(value);
    else if (key == "Chat") s.chat = readYes(value);
    else if (key == "ShareMatches") s.shareMatches = readYes(value);
    else if (key == "ShareNotice") s.shareNoticeSeen = value == "seen";
    else if (key == "UnlockAll") s.unlockAll = readYes(value);
    else if (key == "InstallId") {
        // A malformed id is dropped and the one already in the settings stays.
        if (isInstallId(value)) s.installationId = value;
    } else if (key == "Medal") {
        const std::vector<std::string> words = splitValueWords(value);
        // A line with any other number of words is skipped without a problem entry. Each mission
        // has its own map entry, so a repeated mission keeps its last line.
        if (words.size() == 2) s.medals[words[0]] = std::clamp(leadingInt(words[1]), 0, 4);
    } else if (key == "Best") {
        const std::vector<std::string> words = splitValueWords(value);
        if (words.size() == 3) s.bestWaves[words[0]] = {leadingInt(words[1]), leadingInt(words[2])};
    } else if (const int32_t index = slotIndexOfKey(key); index >= 0) {
        const std::vector<std::string> words = splitValueWords(value);
        // A Slot line without words does not count as read, so it does not hold back the
        // older-file fallback in readSettingsText.
        if (words.empty()) return false;
        SettingsSlot& slot = s.slots[size_t(index)];
        // "AI - hard 2" gives an AI seat with no faction, level "hard" and team 2. Words left out
        // at the end read as empty, and the team as 0.
        slot.seatKind = readSlotKind(words[0]);
        slot.faction = readSlotWord(words, 1);
        slot.aiLevel = readSlotWord(words, 2);
        slot.seatTeam = words.size() > 3 ? std::clamp(leadingInt(words[3]), 0, 4) : 0;
        return true;
    }
    return false;
}

}  // namespace

// Keys the text lacks keep the values settings came in with, so the caller's defaults fill the
// gaps.
void readSettingsText(std::string_view text, const std::string& fileName, UserSettings& settings,
                      std::vector<std::string>& problems) {
    std::istringstream in{std::string(text)};
    std::vector<IniSection> sections;
    std::string error;
    parseIniSkippingBadLines(in, fileName, sections, problems, error);
    settings.settingsRead = true;
    // The |= below calls readSetting for every entry; a short-circuiting || would stop reading
    // settings after the first Slot line.
    bool slotRead = false;
    // The section name plays no part: every key of every section, in file order.
    for (const IniSection& section : sections)
        for (const IniEntry& entry : section.entries) slotRead |= readSetting(entry, settings);
    // Files older than the seat table name only the two sides of a skirmish.
    if (!slotRead) {
        // Only factions and the AI level are carried over; the seats' kinds and teams stay as they
        // were, by default a human against an AI.
        settings.slots[0].faction = settings.faction;
        settings.slots[1].faction = settings.enemyFaction;
        settings.slots[1].aiLevel = settings.difficulty;
    }
}

bool loadSettingsFile(const std::string& path, UserSettings& settings, std::vector<std::string>& problems) {
    std::error_code ec;
    // With the error code the call does not throw; a path that cannot be examined is treated like
    // a missing file.
    if (!std::filesystem::exists(path, ec)) return false;
    std::string text, error;
    if (!readRegularFile(path, text, error)) {
        problems.push_back(error);
        return false;
    }
    // Only the last path component is passed on as the file name; both kinds of slash count on
    // every platform.
    const size_t slash = path.find_last_of("/\\");
    readSettingsText(text, slash == std::string::npos ? path : path.substr(slash + 1), settings, problems);
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Writing
// ---------------------------------------------------------------------------

namespace {

// Six significant digits, no trailing zeros, a point whatever the locale.
std::string floatText(float value) {
    // Six significant digits with sign, point and exponent fit well within 32 bytes, so ec needs
    // no check. The buffer has no terminating zero, hence the string built from two pointers.
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, end);
}

const char* yesNo(bool on) { return on ? "yes" : "no"; }

// Must use the words readAntialiasing knows; a count other than 0 or 2 is written as "4x".
const char* antialiasingText(int32_t samples) {
    if (samples == 0) return "off";
    if (samples == 2) return "2x";
    return "4x";
}

const char* shadowsText(int32_t level) {
    static constexpr const char* kLevels[] = {"off", "low", "medium", "high"};
    // The clamp keeps a level outside 0..3 from reading past the table.
    return kLevels[std::clamp(level, 0, 3)];
}

const char* slotKindText(int32_t kind) {
    if (kind == kSlotHuman) return "Human";
    if (kind == kSlotAI) return "AI";
    if (kind == kSlotRemote) return "Remote";
    return "Closed";
}

// The dash holds the place of an empty word. Without it the words after it would move up one, and
// an AI level would be read back as the faction.
std::string slotWord(const std::string& word) { return word.empty() ? "-" : word; }

}  // namespace

// Every key written here needs its counterpart in readSetting, with the same spelling and letter
// case. The marks graphicsChosen, settingsRead and named are not written; reading the text sets
// them again.
std::string settingsText(const UserSettings& s) {
    std::string out = "; Quillmoor settings, written by the game.\n[Settings]\n";
    const auto line = [&out](const char* key, const std::string& value) {
        out += key;
        out += " = ";
        out += value;
        out += '\n';
    };
    line("Volume", floatText(s.volume));
    line("Music", floatText(s.music));
    line("Fullscreen", yesNo(s.fullscreen));
    line("Grass", yesNo(s.grassOn));
    line("Graphics", s.highDetail ? "high" : "low");
    line("TemporalAA", yesNo(s.temporalAA));
    // Always written, so once a saved file is read back the graphics count as settled and no GPU
    // preset replaces them.
    line("RenderScale", std::to_string(s.renderScale));
    line("Antialiasing", antialiasingText(s.antialiasing));
    line("Shadows", shadowsText(s.shadows));
    line("Map", s.skirmishMap);
    line("Faction", s.faction);
    line("EnemyFaction", s.enemyFaction);
    line("Difficulty", s.difficulty);
    line("StartMoney", std::to_string(s.startMoney));
    line("FogOfWar", yesNo(s.fogOfWar));
    line("Superweapons", yesNo(s.superweapons));
    line("Chat", yesNo(s.chat));
    line("ShareMatches", yesNo(s.shareMatches));
    line("ShareNotice", s.shareNoticeSeen ? "seen" : "no");
    line("InstallId", s.installationId);
    // All the slots are written, closed ones too, so reading the file back finds Slot lines and
    // leaves the older-file fallback alone. Index 0 becomes "Slot1"; an untouched second seat is
    // written as "Slot2 = AI - - 0".
    for (size_t i = 0; i < s.slots.size(); ++i) {
        const SettingsSlot& slot = s.slots[i];
        const std::string key = "Slot" + std::to_string(i + 1);
        line(key.c_str(), std::string(slotKindText(slot.seatKind)) + " " + slotWord(slot.faction) + " " +
                              slotWord(slot.aiLevel) + " " + std::to_string(slot.seatTeam));
    }
    for (const auto& [mission, best] : s.bestWaves)
        line("Best", mission + " " + std::to_string(best.wave) + " " + std::to_string(best.seconds));
    // The reader wants exactly two words here and three for Best, so a mission id has to be a
    // single word. The maps are sorted, which keeps the line order the same from one save to the
    // next.
    for (const auto& [mission, medal] : s.medals) line("Medal", mission + " " + std::to_string(medal));
    // Written only when on; a missing line leaves the default, off.
    if (s.unlockAll) line("UnlockAll", "yes");
    return out;
}

bool saveSettingsFile(const std::string& path, const UserSettings& settings, std::string& error) {
    std::string reason;
    FileWriteStep step = FileWriteStep::Create;
    // A failed write leaves the old file in place.
    if (replaceFileBytes(path, settingsText(settings), {.suffix = ".tmp"}, reason, &step)) return true;
    // Create and Write failures concern the temporary file, so the message names that one; a
    // Replace failure names the settings file itself.
    error = step == FileWriteStep::Replace ? "cannot replace " + path + ": " + reason
                                           : "cannot write " + path + ".tmp: " + reason;
    return false;
}

}  // namespace bkn
