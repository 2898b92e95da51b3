#pragma once
// A game without a window for the bug report's tests: its preference folder a
// temporary one, frames of the report screen with the texts they drew, clicks
// on those texts, and the report's JSON read back from an outbox that sends
// nothing.

#include "frontend/pref_paths.h"
#include "menu_frame.h"
#include "game/game.h"
#include "render/font.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace bkn::test {

namespace fs = std::filesystem;
// Keys kept in the order the text has them.
using ReportJson = nlohmann::ordered_json;

class BugReportGame : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(prefs.path() / "prefs");
        setPrefFolder((prefs.path() / "prefs").string());
        freshGame();
    }
    void TearDown() override {
        game.reset();
        setPrefFolder("");
    }

    // A game on the main menu of a 1280 x 720 window, its uploader not started.
    void freshGame() {
        game = std::make_unique<Game>();
        game->input.pixelWidth = 1280;
        game->input.pixelHeight = 720;
        game->elapsed = 0.7;  // the cursor is off
        game->settings.installationId = "0123456789abcdef";
        game->screen = 1;
    }

    std::string prefPath(const std::string& name) const { return (prefs.path() / "prefs" / name).string(); }
    void        writeFile(const std::string& path, const std::string& bytes) const {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
    // A crash report in the crashes folder, last written hoursOld ago.
    void writeCrash(const std::string& name, const std::string& text, int hoursOld) const {
        const std::string path = (fs::path(crashesFolderPath()) / name).string();
        writeFile(path, text);
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(hoursOld));
    }

    // One frame of the report screen; this frame's input is cleared after it.
    DrawnFrame frame() {
        DrawnFrame drawn;
        game->renderer.textLog = &drawn.calls;
        game->hud.clickTaken = false;
        game->drawBugReportScreen();
        game->renderer.textLog = nullptr;
        std::vector<OverlayVertex>& queued = game->renderer.overlayLayers[game->renderer.overlayLayer].vertices;
        drawn.vertices.swap(queued);
        queued.clear();
        game->input.typedText.clear();
        std::memset(game->input.keysPressed, 0, sizeof game->input.keysPressed);
        std::memset(game->input.mousePressed, 0, sizeof game->input.mousePressed);
        return drawn;
    }
    // A left click on the spaced text (a button or a row label) the last frame drew, in a new frame.
    DrawnFrame clickOn(const DrawnFrame& last, const std::string& text) {
        const std::optional<OverlayText> at = last.run(text);
        EXPECT_TRUE(at.has_value()) << text;
        if (!at) return {};
        game->input.mouseX = at->position.x + 4.0f;
        game->input.mouseY = at->position.y + 4.0f;
        game->input.mousePressed[1] = 1;
        DrawnFrame drawn = frame();
        game->input.mouseX = game->input.mouseY = -100.0f;
        return drawn;
    }
    DrawnFrame type(const std::string& text) {
        game->input.typedText = text;
        return frame();
    }
    DrawnFrame press(SDL_Scancode key) {
        game->input.keysPressed[key] = 1;
        return frame();
    }
    // The ".json" files in the outbox.
    std::vector<fs::path> outboxFiles() const {
        std::vector<fs::path> files;
        std::error_code       error;
        for (fs::directory_iterator it(outboxDir.path(), error); !error && it != fs::directory_iterator();
             it.increment(error))
            if (it->path().extension() == ".json") files.push_back(it->path());
        return files;
    }
    // The report's JSON as the outbox holds it, through an uploader that sends nothing.
    ReportJson sentJson() {
        test::ScopedEnv nowhere("BKN_MATCH_URL", "none");
        game->uploader.start(outboxDir.str(), "0.22a");
        game->bugReportJson();
        EXPECT_TRUE(game->bugReport.queued);
        const std::vector<fs::path> files = outboxFiles();
        EXPECT_EQ(files.size(), 1u);
        if (files.size() != 1) return {};
        const std::string text = test::fileBytes(files.front().string());
        sentText = text;
        EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
        const ReportJson json = ReportJson::parse(text, nullptr, false);
        EXPECT_FALSE(json.is_discarded()) << text.substr(0, 400);
        return json;
    }

    std::string           sentText;  // the last report read back
    test::TempDir         prefs;
    test::TempDir         outboxDir;
    std::unique_ptr<Game> game;
};

inline std::vector<std::string> keysOf(const ReportJson& object) {
    std::vector<std::string> keys;
    if (!object.is_object()) return keys;
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    return keys;
}


}  // namespace bkn::test
