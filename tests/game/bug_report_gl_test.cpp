// The bug report on a real window: a pending report keeps every front-end
// screen out of its frame and shows from the next one, and the report names the driver's renderer and
// version.

#include "game/game.h"

#include "frontend/pref_paths.h"
#include "render/gl_api.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace bkn::bug_report_gl_test {

namespace fs = std::filesystem;

TEST(BugReportGl, PendingReportDrawsNoScreenAndTheJsonNamesTheDriver) {
    test::TempDir prefs;
    fs::create_directories(prefs.path() / "prefs");
    setPrefFolder((prefs.path() / "prefs").string());
    {
        Game game;
        ASSERT_TRUE(game.window.open("bug report test", 320, 200));
        ASSERT_TRUE(game.renderer.init());
        game.window.pumpEvents(game.input);
        game.settings.installationId = "0123456789abcdef";
        game.screen = 1;
        game.openBugReport();
        ASSERT_EQ(game.screen, 10);

        // The same frame with the report drawn; while a report is pending none,
        // and the next frame shows the report.
        struct Frame {
            bool pending;  // set before the frame
            bool shown;
        };
        for (const Frame frame : {Frame{false, true}, Frame{true, false}, Frame{false, true}}) {
            const bool pending = frame.pending;
            if (pending) {
                game.reportPending = true;
                game.screen = 4;
            }
            std::vector<OverlayText> drawn;
            game.renderer.textLog = &drawn;
            game.updateAndDraw(1.0f, 1.0f / 60.0f);
            game.renderer.textLog = nullptr;
            std::string letters;
            for (const OverlayText& text : drawn) letters += text.text;
            EXPECT_EQ(letters.find("REPORT A BUG") != std::string::npos, frame.shown) << letters;
            EXPECT_FALSE(game.reportPending);
            EXPECT_EQ(game.screen, 10);
        }

        test::ScopedEnv nowhere("BKN_MATCH_URL", "none");
        game.uploader.start((prefs.path() / "outbox").string(), "0.22a");
        game.bugReport.message = "abc";
        game.bugReportJson();
        ASSERT_TRUE(game.bugReport.queued);
        std::string text;
        for (const fs::directory_entry& entry : fs::directory_iterator(prefs.path() / "outbox"))
            if (entry.path().extension() == ".json") text = test::fileBytes(entry.path().string());
        const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
        ASSERT_TRUE(json.is_object()) << text;
        const auto glText = [](GLenum name) {
            const GLubyte* value = glGetString(name);
            return value != nullptr ? std::string(reinterpret_cast<const char*>(value)) : std::string("unknown");
        };
        EXPECT_EQ(json["context"]["gpu"], glText(GL_RENDERER));
        EXPECT_EQ(json["context"]["opengl"], glText(GL_VERSION));
        EXPECT_EQ(json["context"]["window"], "320x200");
    }
    setPrefFolder("");
}

}  // namespace bkn::bug_report_gl_test
