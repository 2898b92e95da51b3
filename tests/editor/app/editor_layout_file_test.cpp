// The editor's own reading and writing of its layout file, over a UI context
// without a window.

#include "editor/app/editor_app.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include <imgui.h>

#include "game/log_lines.h"
#include "test_support.h"

namespace bkn::editor_layout_file_test {

namespace fs = std::filesystem;

class EditorLayoutFile : public ::testing::Test {
protected:
    void SetUp() override {
        context_ = ImGui::CreateContext();
        ImGui::GetIO().IniFilename = nullptr;
        app = std::make_unique<MapEditorApp>();
    }
    void TearDown() override {
        app.reset();
        ImGui::DestroyContext(context_);
    }

    std::unique_ptr<MapEditorApp> app;
    const test::TempDir           dir;

private:
    ImGuiContext* context_ = nullptr;
};

// What the user left is read in and comes back out in the written file.
TEST_F(EditorLayoutFile, ReadAtTheStartAndWrittenBack) {
    app->layoutIniPath = dir.write("prefs/editor_layout.ini", "[Window][Tools]\nPos=3,19\nSize=217,325\nCollapsed=0\n");
    app->loadLayoutFile();
    app->layoutIniPath = (dir.path() / "prefs" / "written.ini").string();
    app->saveLayoutFile();
    const std::string written = test::fileBytes(app->layoutIniPath);
    EXPECT_NE(written.find("[Window][Tools]\nPos=3,19\nSize=217,325\n"), std::string::npos) << written;
}

// Each step: whether the folder is there, whether the UI asks, the save call.
TEST_F(EditorLayoutFile, SavedWhenAskedAndAFailureSaidOnce) {
    enum class Call { WhenAsked, AtTheEnd };
    struct Step {
        bool        folder;   // the layout file's folder exists
        bool        asked;    // the UI asks to save
        Call        call;
        bool        written;  // the file holds the UI's layout after the step
        size_t      lines;    // "not saved" lines logged so far
    };
    const Step steps[] = {
        {true, false, Call::WhenAsked, false, 0},  // not asked: nothing written
        {true, true, Call::WhenAsked, true, 0},
        {false, true, Call::WhenAsked, false, 1},  // the folder gone: said once...
        {false, true, Call::WhenAsked, false, 1},  // ...not again while it keeps failing
        {false, false, Call::AtTheEnd, false, 1},
        {true, false, Call::AtTheEnd, true, 1},    // written again
        {false, true, Call::WhenAsked, false, 2},  // a new failure after a success is said
    };
    ImGui::LoadIniSettingsFromMemory("[Window][Inspector]\nPos=5,6\n");
    const fs::path folder = dir.path() / "prefs";
    app->layoutIniPath = (folder / "editor_layout.ini").string();
    test::LogLines log("Map editor: editor_layout.ini not saved: can't create " + app->layoutIniPath + ".");
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(i);
        std::error_code ec;
        fs::remove_all(folder, ec);
        if (step.folder) fs::create_directories(folder);
        ImGui::GetIO().WantSaveIniSettings = step.asked;
        if (step.call == Call::WhenAsked) app->saveLayoutWhenAsked();
        else app->saveLayoutFile();
        EXPECT_FALSE(ImGui::GetIO().WantSaveIniSettings);
        EXPECT_EQ(test::fileBytes(app->layoutIniPath).find("[Window][Inspector]\nPos=5,6\n") != std::string::npos,
                  step.written);
        EXPECT_EQ(log.lines.size(), step.lines);
    }
}

// Screenshot mode neither reads nor writes the file, whatever the UI asks.
TEST_F(EditorLayoutFile, NotWrittenInScreenshotMode) {
    app->options.screenshotPath = "s.png";
    app->layoutIniPath = (dir.path() / "editor_layout.ini").string();
    ImGui::GetIO().WantSaveIniSettings = true;
    app->saveLayoutWhenAsked();
    EXPECT_FALSE(fs::exists(app->layoutIniPath));
}

}  // namespace bkn::editor_layout_file_test
