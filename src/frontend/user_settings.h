#pragma once
// The player's preferences and progress: the record kept in "settings.ini",
// its reader and its writer.

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

enum SettingsSlotKind : int32_t {
    kSlotClosed = 0,
    kSlotHuman  = 1,
    kSlotAI     = 2,
    kSlotRemote = 3,
};

// One seat of the skirmish set-up.
struct SettingsSlot {
    int32_t     seatKind = kSlotClosed;
    std::string faction{};  // a faction id; empty: none chosen
    std::string aiLevel{};  // an AI level id; empty: none chosen
    int32_t     seatTeam = 0;   // 0..4
};

constexpr size_t kSettingsSlots = 8;

// Last stand: the best wave reached on a mission and the seconds held.
struct BestWave {
    int32_t wave    = 0;
    int32_t seconds = 0;
};

// Which of a preset's values a read file named: those are the player's, the
// rest the preset chosen for the machine may set.
struct SettingsNamed {
    bool Graphics     = false;
    bool Grass        = false;
    bool Antialiasing = false;
    bool Shadows      = false;
};

struct UserSettings {
    float       volume         = 0.8f;   // master volume, 0..1
    float       music          = 0.7f;   // menu music volume, 0..1
    bool        fullscreen     = false;
    bool        grassOn        = true;
    bool        highDetail     = true;
    bool        temporalAA     = false;
    int32_t     renderScale    = 100;    // percent, 50..100
    int32_t     antialiasing   = 4;      // multisamples: 0, 2 or 4
    int32_t     shadows        = 3;      // 0 off, 1 low, 2 medium, 3 high
    bool        graphicsChosen = false;  // RenderScale came from the file or a preset was chosen; not stored
    bool        settingsRead   = false;  // the file existed and was read; not stored
    SettingsNamed named{};               // the preset values the file named; not stored
    std::string skirmishMap;
    std::string faction;
    std::string enemyFaction;
    std::string difficulty;
    std::array<SettingsSlot, kSettingsSlots> slots = {
        SettingsSlot{.seatKind = kSlotHuman}, SettingsSlot{.seatKind = kSlotAI}};
    int32_t     startMoney      = 3000;
    bool        fogOfWar        = true;
    bool        superweapons    = true;
    bool        chat            = true;
    bool        shareMatches    = true;
    bool        shareNoticeSeen = false;
    std::string installationId;          // 16 lower-case hex digits, or empty
    std::map<std::string, BestWave> bestWaves;  // by mission id as the file writes it
    std::map<std::string, int32_t>  medals;     // 1 won, 2 bronze, 3 silver, 4 gold
    bool        unlockAll = false;
};

// Reads settings text over settings. A line the INI reader cannot read is
// passed over and named in problems; every other line keeps its value. Marks
// the settings read.
void readSettingsText(std::string_view text, const std::string& fileName, UserSettings& settings,
                      std::vector<std::string>& problems);

// Reads the file at path. A missing file changes nothing and is no problem; a
// file that cannot be read changes nothing and is named in problems. True when
// the file was read.
bool loadSettingsFile(const std::string& path, UserSettings& settings, std::vector<std::string>& problems);

// The whole file as the game writes it.
std::string settingsText(const UserSettings& settings);

// Writes the file through a temporary file beside it that replaces the old one
// only when every byte is written; false with the reason otherwise, the old
// file untouched.
bool saveSettingsFile(const std::string& path, const UserSettings& settings, std::string& error);

}  // namespace bkn
