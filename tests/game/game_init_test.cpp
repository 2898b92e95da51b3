// The Game's start-up steps that need no window, its settings in a preference
// folder of the test's own, the installation id and the data reload with a
// live world.

#include "game/game.h"

#include "data/rules.h"
#include "frontend/pref_paths.h"
#include "sim/components.h"
#include "log_lines.h"
#include "match_start.h"
#include "test_support.h"
#include "world/world_build.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace bkn {
namespace {

namespace fs = std::filesystem;

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Cuts the section that starts with header, up to the next section.
void removeSection(const fs::path& file, const std::string& header) {
    std::string text = readText(file);
    const size_t start = text.find(header);
    ASSERT_NE(start, std::string::npos) << header;
    const size_t end = text.find("\n[", start + 1);
    text.erase(start, end == std::string::npos ? std::string::npos : end + 1 - start);
    writeText(file, text);
}

// A copy of the shipped data with a few probes the tests take away again,
// loaded as the game data; the preference folder is a temporary one.
class GameInit : public ::testing::Test {
protected:
    static constexpr const char* kProbes =
        "\n[Unit ReloadProbe]\nModel = RifleInfantry\nMaxSpeed = 2\nRadius = 0.5\nMaxHealth = 60\n"
        "Armor = Infantry\nInfantry = yes\n";
    static constexpr const char* kProbeHut =
        "\n[Building ReloadProbeHut]\nModel = FieldHQ\nSize = 4 4\nHeight = 3\nMaxHealth = 500\n"
        "Armor = Structure\n";
    static constexpr const char* kProbePlots =
        "\n[Plot ProbeGone]\nZone = Residential\nColors = #808080 #909090\n"
        "\n[Plot ProbeKept]\nZone = Residential\nColors = #808080 #909090\n";

    void SetUp() override {
        setPrefFolder((prefs.path() / "prefs").string());
        fs::create_directories(prefs.path() / "prefs");
    }
    void TearDown() override { setPrefFolder(""); }

    // Loads the copied data (with the probes and any missions given) as the game data.
    void loadCopiedData(const std::string& missions = "") {
        copy = std::make_unique<test::TempDir>();
        dataFolder = test::copyShippedData(*copy);
        if (!missions.empty()) copy->write("data/missions/test.ini", missions);
        std::ofstream(fs::path(dataFolder) / "units.ini", std::ios::app) << kProbes;
        std::ofstream(fs::path(dataFolder) / "buildings.ini", std::ios::app) << kProbeHut;
        std::ofstream(fs::path(dataFolder) / "zoning.ini", std::ios::app) << kProbePlots;
        std::string error;
        ASSERT_TRUE(Rules::loadAll(rules(), dataFolder, error)) << error;
    }

    test::TempDir prefs;
    std::unique_ptr<test::TempDir> copy;
    std::string                    dataFolder;
};

// ---------------------------------------------------------------------------
// Start screen, hosting, reveal and camera
// ---------------------------------------------------------------------------

TEST_F(GameInit, StartScreensPickTheirScreenAndMission) {
    const std::string playable = "Map = Sandbox\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\n";
    loadCopiedData("[Mission Alpha]\n" + playable + "[Mission Beta]\n" + playable);
    // The unreadable save falls back to the main menu's backdrop battle: on a small map here.
    {
        std::ofstream(fs::path(dataFolder) / "maps.ini", std::ios::app) << test::kSmallMaps;
        test::menuBattleOnDuo(dataFolder);
        std::string error;
        ASSERT_TRUE(Rules::loadAll(rules(), dataFolder, error)) << error;
    }
    // The shipped missions come first: their files sort before test.ini.
    ASSERT_GE(rules().missionOrder.size(), 3u);
    EXPECT_EQ(rules().missionOrder.back()->id, "Beta");
    const std::string first = rules().missionOrder.front()->id;
    struct Case {
        const char* name;
        int32_t     screen;
        std::string mission;
    };
    const Case cases[] = {
        {"setup", 2, ""},           {"campaign", 7, ""},   {"options", 3, ""},
        {"multiplayer", 5, ""},     {"load", 9, ""},       {"pause", 4, ""},
        {"bug", 4, ""},             {"victory", 0, ""},    {"missions", 8, first},
        {"missions:", 8, first},    {"missions:Coast", 8, "Coast"},
        // Names compare exactly: only the unreadable save's fall-back to the main menu.
        {"Setup", 1, ""},           {"nothing known", 1, ""},
    };
    for (const Case& c : cases) {
        Game game;
        game.screen = 6;
        game.menuBackdrop = true;
        game.options = editorGameOptions(1600, 900, "");
        game.options.startScreen = c.name;
        const bool pauses = c.screen == 4 || std::string(c.name) == "victory" || std::string(c.name) == "bug";
        // A pause screen starts no match over a save; one that can't be read leads to the main menu.
        // The other screens start nothing either way.
        if (pauses || c.screen == 1) game.options.savePath = "kept.save";
        game.startFromOptions();
        EXPECT_EQ(game.screen, c.screen) << c.name;
        EXPECT_EQ(game.selectedMission, c.mission) << c.name;
        // The missions screen lists the first campaign with the mission, else the first campaign.
        const CampaignDef* listing = nullptr;
        for (const CampaignDef* campaign : rules().campaignOrder)
            for (const MissionDef* mission : campaign->missions)
                if (!listing && mission && mission->id == c.mission) listing = campaign;
        if (!listing && !rules().campaignOrder.empty()) listing = rules().campaignOrder.front();
        EXPECT_EQ(game.frontEnd.selectedCampaign, c.screen == 8 && listing ? listing->id : "") << c.name;
        // Over the backdrop battle the report waits a frame for the screen; it is pending here.
        EXPECT_EQ(game.reportPending, std::string(c.name) == "bug") << c.name;
        EXPECT_EQ(game.menuBackdrop, !pauses) << c.name;
    }
}

// A replay start: a file that can't be read stops the start with the loader's
// message; one of another build or other data is played after a warning.
TEST_F(GameInit, AReplayIsPlayedOrRefusedAtStart) {
    loadCopiedData();
    MatchRecord ours;
    ours.spec.terrainCells = 128;
    ours.version = kBuildLabel;
    ours.dataHash = rules().dataFingerprint;
    MatchRecord older = ours;
    older.version = "0.21c";
    MatchRecord otherData = ours;
    otherData.dataHash ^= 1;
    std::string error;
    const std::string oursPath = (prefs.path() / "ours.replay").string();
    const std::string olderPath = (prefs.path() / "older.replay").string();
    const std::string otherPath = (prefs.path() / "other.replay").string();
    ASSERT_TRUE(ours.save(oursPath, error)) << error;
    ASSERT_TRUE(older.save(olderPath, error)) << error;
    ASSERT_TRUE(otherData.save(otherPath, error)) << error;
    const std::string brokenPath = prefs.write("broken.replay", "Quillmoor-Replay 1\nplayers 9\n");
    const std::string missingPath = (prefs.path() / "missing.replay").string();
    const char* const warning = "--replay: recorded by build %s with other data; it may not play out the same";
    const auto warned = [&](const char* build) {
        char line[160];
        std::snprintf(line, sizeof line, warning, build);
        return std::vector<std::string>{line};
    };
    struct Case {
        std::string              path;
        bool                     plays;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {oursPath, true, {}},
        {olderPath, true, warned("0.21c")},
        {otherPath, true, warned(kBuildLabel)},
        {brokenPath, false, {"--replay: replay line 2: bad player count"}},
        {missingPath, false, {"--replay: cannot open " + missingPath}},
    };
    for (const Case& c : cases) {
        Game game;
        game.options.replayPath = c.path;
        test::LogLines log("--replay: ");
        EXPECT_EQ(game.startFromOptions(), c.plays) << c.path;
        EXPECT_EQ(log.lines, c.log) << c.path;
        EXPECT_EQ(game.replayPlayback && game.spectating, c.plays) << c.path;
        // A replay's match is watched: nothing of it is recorded again.
        EXPECT_EQ(game.world != nullptr, c.plays) << c.path;
        if (game.world) {
            EXPECT_EQ(game.world->recorder, nullptr) << c.path;
        }
    }
}

TEST_F(GameInit, MissionsScreenWithoutMissionsStaysPut) {
    test::TempDir bare;
    const std::string data = test::copyShippedData(bare);
    fs::remove_all(fs::path(data) / "missions");
    std::string error;
    ASSERT_TRUE(Rules::loadAll(rules(), data, error)) << error;
    ASSERT_TRUE(rules().missionOrder.empty());
    Game game;
    game.options.mainMenuAtStart = false;  // nothing runs first
    game.options.editorHost = true;
    game.options.startScreen = "missions:Coast";
    game.startFromOptions();
    EXPECT_EQ(game.screen, 0);
    EXPECT_TRUE(game.selectedMission.empty());
}

TEST_F(GameInit, VictoryAndDefeatNameTheWinningGroup) {
    struct Case {
        const char* name;
        int32_t     localSeat, winner;
    };
    const Case cases[] = {{"victory", 0, 0}, {"defeat", 0, 2}, {"defeat", 2, 1}};
    for (const Case& c : cases) {
        Game game;
        game.world = std::make_unique<MatchWorld>(rules());
        game.world->playerCount = 3;  // no teams: groups 0, 1 and 2
        game.world->terrain.width = game.world->terrain.depth = 1;  // a match on screen: the failed load keeps it
        game.localSeat = c.localSeat;
        game.options.startScreen = c.name;
        game.options.savePath = "kept.save";
        game.startFromOptions();
        EXPECT_EQ(game.screen, 0) << c.name;
        EXPECT_EQ(game.winnerGroup, c.winner) << c.name << " " << c.localSeat;
    }
}

TEST_F(GameInit, HostingOpensTheSeatsUpToThePlayerCount) {
    struct Case {
        int32_t                           players;
        std::array<int32_t, kSettingsSlots> kinds;
    };
    const Case cases[] = {
        {3, {kSlotHuman, kSlotRemote, kSlotRemote, kSlotClosed, kSlotClosed, kSlotClosed, kSlotClosed, kSlotClosed}},
        {8, {kSlotHuman, kSlotRemote, kSlotRemote, kSlotRemote, kSlotRemote, kSlotRemote, kSlotRemote, kSlotRemote}},
        // Fewer than two keeps the table as it was.
        {1, {kSlotHuman, kSlotAI, kSlotAI, kSlotClosed, kSlotClosed, kSlotClosed, kSlotClosed, kSlotClosed}},
    };
    for (const Case& c : cases) {
        Game game;
        game.settings.slots[2].seatKind = kSlotAI;
        game.settings.slots[2].faction = "Kept";
        game.options.host = true;
        game.options.hostPlayers = c.players;
        // Over Steam, which isn't running here: the seats as the options left them, and no port taken.
        game.options.hostViaSteam = true;
        game.startFromOptions();
        for (size_t i = 0; i < kSettingsSlots; ++i) {
            EXPECT_EQ(game.settings.slots[i].seatKind, c.kinds[i]) << c.players << " " << i;
        }
        EXPECT_EQ(game.settings.slots[2].faction, "Kept");
        EXPECT_EQ(game.multiplayer.status, "Can't host: Steam isn't running");
        EXPECT_EQ(game.session, nullptr);
    }
}

TEST_F(GameInit, RevealAllForShowcasesStressBattlesBackdropsAndSpectators) {
    struct Case {
        const char* name;
        void (*set)(Game&);
        bool reveal;
    };
    const Case cases[] = {
        {"nothing", [](Game&) {}, false},
        {"option", [](Game& g) { g.options.revealAll = true; }, true},
        {"showcase", [](Game& g) { g.options.showcase = true; }, true},
        {"stress battle", [](Game& g) { g.options.stressCount = 10; }, true},
        {"menu backdrop", [](Game& g) { g.menuBackdrop = true; }, true},
        {"spectating", [](Game& g) { g.spectating = true; }, true},
    };
    for (const Case& c : cases) {
        Game game;
        game.options.mainMenuAtStart = false;
        game.options.editorHost = true;
        c.set(game);
        game.startFromOptions();
        EXPECT_EQ(game.revealAll, c.reveal) << c.name;
    }
}

TEST_F(GameInit, TheCameraTakesTheLookAndTheTilt) {
    Game game;
    game.options.mainMenuAtStart = false;  // nothing runs first
    game.options.editorHost = true;
    game.options.lookSet = true;
    game.options.lookX = 300.0f;
    game.options.lookZ = 120.0f;
    game.options.lookDistance = 90.0f;
    game.options.lookYaw = 90.0f;
    game.options.startTilt = 10.0f;
    game.startFromOptions();
    EXPECT_EQ(game.camera.focus, glm::vec2(300.0f, 120.0f));
    EXPECT_EQ(game.camera.distance, 90.0f);
    EXPECT_EQ(game.camera.distanceTarget, 90.0f);
    EXPECT_FLOAT_EQ(game.camera.yaw, 1.5707963f);
    EXPECT_FLOAT_EQ(game.camera.tilt, 0.17453292f);
    EXPECT_FALSE(game.camera.scripted);

    // A staged backdrop battle keeps its tilt while none is asked for.
    Game staged;
    staged.menuBackdrop = staged.menuBattleStaged = true;
    staged.options.mainMenuAtStart = false;
    staged.options.editorHost = true;
    staged.camera.tilt = 0.3f;
    staged.options.cinematic = true;
    staged.startFromOptions();
    EXPECT_EQ(staged.camera.tilt, 0.3f);
    EXPECT_TRUE(staged.camera.scripted);
}

// ---------------------------------------------------------------------------
// Settings and the installation id
// ---------------------------------------------------------------------------

TEST_F(GameInit, SettingsGoThroughThePreferenceFolder) {
    Game game;
    EXPECT_FALSE(game.loadSettings());  // no file yet: the defaults stay
    EXPECT_FALSE(game.settings.settingsRead);
    game.settings.volume = 0.5f;
    game.settings.medals["Coast"] = 3;
    ASSERT_TRUE(game.saveSettings());
    ASSERT_TRUE(fs::exists(prefs.path() / "prefs" / "settings.ini"));

    Game again;
    EXPECT_TRUE(again.loadSettings());
    EXPECT_EQ(again.settings.volume, 0.5f);
    EXPECT_EQ(again.settings.medals.at("Coast"), 3);

    // Volume follows into the audio engine; a window that is not open is left alone.
    again.applyVolumeAndWindow(true);
    EXPECT_EQ(again.audio.masterVolume, 0.5f);

    // A folder that cannot take the file: false, and nothing written.
    setPrefFolder((prefs.path() / "missing" / "deeper").string());
    EXPECT_FALSE(again.saveSettings());
    EXPECT_FALSE(fs::exists(prefs.path() / "missing"));
}

// A settings file that can't be written says why on the status line.
TEST_F(GameInit, AFailedSettingsWriteIsToldOnTheStatusLine) {
    writeText(prefs.path() / "plain-file", "x");
    struct Case {
        fs::path    folder;
        const char* reason;
    };
    const Case cases[] = {
        {prefs.path() / "plain-file" / "prefs", "Not a directory"},
        {prefs.path() / "missing" / "deeper", "No such file or directory"},
    };
    for (const Case& c : cases) {
        setPrefFolder(c.folder.string());
        Game game;
        EXPECT_FALSE(game.saveSettings()) << c.folder;
        EXPECT_EQ(game.toastText,
                  "Settings not saved: cannot write " + (c.folder / "settings.ini.tmp").string() + ": " + c.reason);
        EXPECT_GT(game.toastSeconds, 0.0f);
    }
}

TEST_F(GameInit, TheInstallationIdIsMadeAndSavedOnce) {
    Game game;
    const std::string id = game.installId();
    ASSERT_EQ(id.size(), 16u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
    const fs::path file = prefs.path() / "prefs" / "settings.ini";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_NE(readText(file).find("InstallId = " + id + "\n"), std::string::npos);

    fs::remove(file);
    EXPECT_EQ(game.installId(), id);
    EXPECT_FALSE(fs::exists(file));  // saved only when made
    EXPECT_EQ(&game.installId(), &game.settings.installationId);
}

// ---------------------------------------------------------------------------
// Data reload
// ---------------------------------------------------------------------------

TEST_F(GameInit, ReloadWithoutAWorldGivesTheLoadersResult) {
    loadCopiedData();
    Game game;
    std::string error = "left over";
    EXPECT_TRUE(game.reloadDataKeepWorld(error));
    EXPECT_TRUE(error.empty());
    EXPECT_FALSE(game.world);

    fs::remove(fs::path(dataFolder) / "sky.ini");
    Rules scratch;
    std::string expected;
    ASSERT_FALSE(Rules::loadAll(scratch, dataFolder, expected));
    EXPECT_FALSE(game.reloadDataKeepWorld(error));
    EXPECT_EQ(error, expected);
    EXPECT_FALSE(game.world);
}

TEST_F(GameInit, TownBuildingsTakeTheirPlotsAgainById) {
    loadCopiedData();
    const PlotDef* goneBefore = nullptr;
    const PlotDef* kept = nullptr;
    for (const PlotDef& plot : rules().town.plots) {
        if (plot.id == "ProbeGone") goneBefore = &plot;
        if (plot.id == "ProbeKept") kept = &plot;
    }
    ASSERT_TRUE(goneBefore && kept);
    Game game;
    game.world = std::make_unique<MatchWorld>(rules());
    MatchWorld* const world = game.world.get();
    world->townBuildings = {
        {.plot = goneBefore, .colour = 1, .roofColour = 1},
        {.plot = kept, .colour = 4, .roofColour = 4},  // two colours and no roof colours
        {.plot = kept, .colour = 0, .roofColour = 0},
        {.plot = nullptr, .colour = 3, .roofColour = 2},
    };
    removeSection(fs::path(dataFolder) / "zoning.ini", "[Plot ProbeGone]");
    std::string error;
    ASSERT_TRUE(game.reloadDataKeepWorld(error)) << error;
    ASSERT_EQ(game.world.get(), world);  // a gone plot is drawn no more; the world stays
    const std::vector<TownBuilding>& b = world->townBuildings;
    EXPECT_EQ(b[0].plot, nullptr);
    EXPECT_EQ(b[0].colour, 1);  // a building without its plot keeps its variants
    EXPECT_EQ(b[1].plot, kept);
    EXPECT_EQ(b[1].colour, 1);
    EXPECT_EQ(b[1].roofColour, 0);
    EXPECT_EQ(b[2].plot, kept);
    EXPECT_EQ(b[3].plot, nullptr);
    EXPECT_EQ(b[3].colour, 3);
}

// The effects keep definitions only while the data still holds them.
TEST_F(GameInit, RemainsOfAGoneStructureGoWithIt) {
    loadCopiedData();
    const BuildingDef* probe = rules().findBuilding("ReloadProbeHut");
    const BuildingDef* kept = rules().buildableBuildings.front();
    ASSERT_TRUE(probe && kept && kept != probe);
    Game game;
    game.effects.soldStructures = {{.building = probe}, {.building = kept}};
    game.effects.wrecks = {{.model = kept->Model}, {}};
    removeSection(fs::path(dataFolder) / "buildings.ini", "[Building ReloadProbeHut]");
    std::string error;
    ASSERT_TRUE(game.reloadDataKeepWorld(error)) << error;
    ASSERT_EQ(game.effects.soldStructures.size(), 1u);
    EXPECT_EQ(game.effects.soldStructures[0].building, kept);
    EXPECT_EQ(game.effects.wrecks.size(), 2u);  // their models are still there, or they had none
}

TEST_F(GameInit, AGoneUnitOrStructureLaysTheWorldOutAgain) {
    struct Case {
        const char* name;
        const char* file;
        const char* section;
    };
    const Case cases[] = {{"unit", "units.ini", "[Unit ReloadProbe]"},
                          {"structure", "buildings.ini", "[Building ReloadProbeHut]"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        loadCopiedData();
        Game game;
        const MapDef* map = rules().findMap("Sandbox");
        ASSERT_NE(map, nullptr);
        game.matchMap = map;
        game.world = std::make_unique<MatchWorld>(rules());
        game.world->playerCount = 3;
        game.world->seats[1].faction = rules().factionOrder[0];
        buildMatchWorld(*game.world, map->seed, false, map->widthCells, map);
        const Entity unit = game.world->createUnit(*rules().findUnit("ReloadProbe"), 0, {100.0f, 100.0f}, 0.0f);
        const Entity hut = game.world->createStructure(1, *rules().findBuilding("ReloadProbeHut"), {150.0f, 150.0f},
                                                       true, 0);
        ASSERT_TRUE(game.world->registry.valid(unit) && game.world->registry.valid(hut));
        MatchWorld* const before = game.world.get();
        game.buildScenery();
        ASSERT_EQ(game.wildlife.inputs.terrain, &before->terrain);

        // The same data again: every definition is still there, the world stays.
        std::string error;
        ASSERT_TRUE(game.reloadDataKeepWorld(error)) << error;
        ASSERT_EQ(game.world.get(), before);
        EXPECT_EQ(game.world->registry.get<Unit>(unit).def, rules().findUnit("ReloadProbe"));

        removeSection(fs::path(dataFolder) / c.file, c.section);
        ASSERT_TRUE(game.reloadDataKeepWorld(error)) << error;
        ASSERT_NE(game.world.get(), before);
        EXPECT_EQ(game.world->playerCount, 3);
        EXPECT_EQ(game.world->seats[1].faction, rules().factionOrder[0]);
        EXPECT_EQ(game.world->terrain.width, map->widthCells);
        size_t probes = 0;
        game.world->registry.view<Unit>().each([&](Entity, const Unit& u) { probes += u.def->id == "ReloadProbe"; });
        game.world->registry.view<Building>().each(
            [&](Entity, const Building& b) { probes += b.def->id == "ReloadProbeHut"; });
        EXPECT_EQ(probes, 0u);
        // Nothing keeps reading the old world's ground.
        EXPECT_TRUE(game.wildlife.inputs.terrain == nullptr || game.wildlife.inputs.terrain == &game.world->terrain);
        EXPECT_TRUE(game.wildlife.animals.empty() || game.wildlife.inputs.terrain == &game.world->terrain);
        EXPECT_TRUE(game.livestock.animals.empty());
        const bool unitGone = std::string(c.name) == "unit";
        EXPECT_EQ(rules().findUnit("ReloadProbe") == nullptr, unitGone);
        EXPECT_EQ(rules().findBuilding("ReloadProbeHut") == nullptr, !unitGone);
    }
}

}  // namespace
}  // namespace bkn
