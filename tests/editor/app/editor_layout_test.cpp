/*
 * Tests the helpers behind the editor's window: where panels go, how long a frame counts, what the
 * title says, and how the layout file is written and read. The first three are checked with plain
 * tables of inputs and results. For the file, each write case gets a fresh temporary folder, one
 * obstacle at most, and a call of writeLayoutFile, run directly or through
 * test::runWithFileSizeLimit. Afterwards the folder must hold either the whole new text or just
 * what it held before, with no leftover beside it.
 */
#include "editor/app/editor_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

#include "test_support.h"

namespace bkn {
namespace {

TEST(EditorDockLayout, PanelsTakeTheirSharesOfTheArea) {
    struct Case {
        PanelRect area;
        EditorPanel panel;
        PanelRect expected;
    };
    // 1000 x 800 from (0, 20): left 170, right 0.24 of 830 = 199.2, Mission 0.34 of 800 = 272.
    const PanelRect area{0.0f, 20.0f, 1000.0f, 800.0f};
    // The left column splits 800 into 384 + 416. On the right the Minimap takes 240, and the
    // remaining 560 splits into 347.2 + 212.8. In the last case the left column is 340 wide, so
    // the right one is 0.24 of 1660 = 398.4 and starts at 2000 - 398.4 = 1601.6.
    const Case cases[] = {
        {area, EditorPanel::Tools, {0.0f, 20.0f, 170.0f, 384.0f}},
        {area, EditorPanel::ToolSettings, {0.0f, 404.0f, 170.0f, 416.0f}},
        {area, EditorPanel::Minimap, {800.8f, 20.0f, 199.2f, 240.0f}},
        {area, EditorPanel::Inspector, {800.8f, 260.0f, 199.2f, 347.2f}},
        {area, EditorPanel::Outliner, {800.8f, 607.2f, 199.2f, 212.8f}},
        {area, EditorPanel::Map, {800.8f, 607.2f, 199.2f, 212.8f}},
        {area, EditorPanel::Mission, {170.0f, 548.0f, 630.8f, 272.0f}},
        // A wider window moves the right column with its edge.
        {{0.0f, 0.0f, 2000.0f, 1000.0f}, EditorPanel::Minimap, {1601.6f, 0.0f, 398.4f, 300.0f}},
    };
    for (const Case& c : cases) {
        // The panels and kEditorPanelNames are both indexed by the enum's value, so their order
        // has to follow EditorPanel.
        const PanelRect got = editorDockLayout(c.area).panels[static_cast<int>(c.panel)];
        SCOPED_TRACE(kEditorPanelNames[static_cast<int>(c.panel)]);
        EXPECT_NEAR(got.x, c.expected.x, 0.01f);
        EXPECT_NEAR(got.y, c.expected.y, 0.01f);
        EXPECT_NEAR(got.width, c.expected.width, 0.01f);
        EXPECT_NEAR(got.height, c.expected.height, 0.01f);
    }
}

TEST(EditorDockLayout, EachPlaceIsItsOwnAndOutlinerAndMapShareOne) {
    const PanelRect areas[] = {
        {0.0f, 19.0f, 1280.0f, 701.0f},  // 1280 x 720 under the menu bar
        {0.0f, 19.0f, 640.0f, 461.0f},   // the smallest window
        {0.0f, 0.0f, 1600.0f, 900.0f},
        {0.0f, 0.0f, 7680.0f, 4320.0f},
    };
    // Two rectangles overlap when their common part has both width and height. Panels that share
    // an edge give 0, and the 0.01 allows for float rounding in the shares.
    const auto overlap = [](const PanelRect& a, const PanelRect& b) {
        const float w = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
        const float h = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
        return w > 0.01f && h > 0.01f;
    };
    const int outliner = static_cast<int>(EditorPanel::Outliner);
    const int map = static_cast<int>(EditorPanel::Map);
    for (const PanelRect& area : areas) {
        SCOPED_TRACE(area.width);
        const EditorDockLayout layout = editorDockLayout(area);
        // Compared exactly, not within a tolerance: the two panels are meant to have the very same
        // rectangle.
        EXPECT_EQ(layout.panels[outliner], layout.panels[map]);
        for (int a = 0; a < kEditorPanelCount; ++a) {
            const PanelRect& r = layout.panels[a];
            EXPECT_GT(r.width, 0.0f) << kEditorPanelNames[a];
            EXPECT_GT(r.height, 0.0f) << kEditorPanelNames[a];
            EXPECT_GE(r.x, area.x - 0.01f) << kEditorPanelNames[a];
            EXPECT_GE(r.y, area.y - 0.01f) << kEditorPanelNames[a];
            EXPECT_LE(r.x + r.width, area.x + area.width + 0.01f) << kEditorPanelNames[a];
            EXPECT_LE(r.y + r.height, area.y + area.height + 0.01f) << kEditorPanelNames[a];
            EXPECT_FALSE(overlap(r, layout.central)) << kEditorPanelNames[a] << " over the view";
            for (int b = a + 1; b < kEditorPanelCount; ++b) {
                // The one pair allowed to overlap. Because b starts after a, this matches only
                // while Outliner comes before Map in EditorPanel; in the other order the pair
                // would be reported as overlapping.
                if (a == outliner && b == map) continue;
                EXPECT_FALSE(overlap(r, layout.panels[b])) << kEditorPanelNames[a] << " / " << kEditorPanelNames[b];
            }
        }
    }
}

TEST(EditorDockLayout, TheCentreIsWhatTheColumnsAndMissionLeave) {
    const EditorDockLayout layout = editorDockLayout({0.0f, 20.0f, 1000.0f, 800.0f});
    EXPECT_NEAR(layout.central.x, 170.0f, 0.01f);
    EXPECT_NEAR(layout.central.y, 20.0f, 0.01f);
    // 1000 - 170 - 199.2 = 630.8 wide, and below it Mission's 272 is taken from 800, which leaves
    // 528.
    EXPECT_NEAR(layout.central.width, 630.8f, 0.01f);
    EXPECT_NEAR(layout.central.height, 528.0f, 0.01f);
}

TEST(EditorFrame, FrameTimeIsHeldToAQuarterSecond) {
    struct Case {
        uint64_t previous, now;
        float    expected;
    };
    // Times are in nanoseconds: a difference of 16,000,000 is 0.016 s. In the last case now lies
    // before previous and must give 0; a bare unsigned subtraction would wrap to a huge value and
    // come out as 0.25.
    const Case cases[] = {
        {1'000'000'000ull, 1'016'000'000ull, 0.016f},
        {0ull, 250'000'000ull, 0.25f},
        {0ull, 12'000'000'000ull, 0.25f},  // the first frame after a long load
        {5ull, 5ull, 0.0f},
        {9ull, 5ull, 0.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(clampedFrameSeconds(c.previous, c.now), c.expected);
}

TEST(EditorFrame, WindowTitle) {
    struct Case {
        const char* name;
        bool        unsaved;
        int32_t     width, depth;
        float       cell;
        const char* expected;
    };
    // The size is cells times cell length, 512 * 2 = 1024, and is given once when both sides
    // agree. An unsaved map gets a star after its name. The last case is 3 * 1.5 = 4.5, shown as
    // 4.
    const Case cases[] = {
        {"Custom", false, 512, 512, 2.0f, "Quillmoor Map Editor  |  Custom  |  1024 m"},
        {"Custom", true, 512, 512, 2.0f, "Quillmoor Map Editor  |  Custom *  |  1024 m"},
        {"Ridge", false, 512, 256, 2.0f, "Quillmoor Map Editor  |  Ridge  |  1024 x 512 m"},
        {"Ridge", true, 100, 50, 2.5f, "Quillmoor Map Editor  |  Ridge *  |  250 x 125 m"},
        {"", false, 3, 3, 1.5f, "Quillmoor Map Editor  |    |  4 m"},  // whole metres only
    };
    for (const Case& c : cases)
        EXPECT_EQ(editorWindowTitle(c.name, c.unsaved, c.width, c.depth, c.cell), c.expected);
}

}  // namespace
}  // namespace bkn

namespace bkn::editor_layout_test {

namespace fs = std::filesystem;

// How the write is kept from succeeding.
enum class Hindrance { None, MissingFolder, PathIsFolder, FileSizeLimit, ReadOnlyFolder };

// The tests run as root, for whom file modes don't stop a write: a read-only
// folder is tried by a child that gives up root first.
constexpr uid_t kNobody = 65534;

// The error code keeps a missing folder from throwing: the iterator is then at its end and the set
// stays empty, which the missing-folder case relies on.
std::set<std::string> entries(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(LayoutFile, WrittenWholeOrNotAtAll) {
    // Longer than any buffer a stream fills before its first write.
    const std::string layout = "[Window][Tools]\nPos=0,19\nSize=217,325\n" + std::string(9000, 'x') + "\n";
    struct Case {
        const char*              name;
        const char*              old;        // the file's text before; null: no file
        std::string              text;
        Hindrance                hindrance;
        uint64_t                 limit;      // bytes, for FileSizeLimit
        bool                     written;
        const char*              errorStart; // after the folder; "" when written
        const char*              errorEnd;
    };
    // The limits stop the write at different points: 0 at the first byte, 4096 part way through
    // the 9039 bytes of layout, and 4 inside a text of 12 bytes. A text that short fits in a
    // stream's buffer, so a buffered writer learns of the failure only on flushing or closing.
    const Case cases[] = {
        {"a first layout", nullptr, layout, Hindrance::None, 0, true, "", ""},
        {"over the old one", "[Window][Old]\nPos=1,1\n", layout, Hindrance::None, 0, true, "", ""},
        {"an empty layout", "[Window][Old]\n", "", Hindrance::None, 0, true, "", ""},
        {"into a folder that is not there", nullptr, layout, Hindrance::MissingFolder, 0, false,
         "can't create ", ": No such file or directory"},
        {"over a folder", nullptr, layout, Hindrance::PathIsFolder, 0, false, "can't put ", ""},
        {"a full disk at the first byte", "[Window][Old]\nPos=1,1\n", layout, Hindrance::FileSizeLimit, 0, false,
         "can't write ", ": File too large"},
        {"a full disk part way", "[Window][Old]\nPos=1,1\n", layout, Hindrance::FileSizeLimit, 4096, false,
         "can't write ", ": File too large"},
        {"a small layout on a full disk", "[Window][Old]\nPos=1,1\n", "[Window][A]\n", Hindrance::FileSizeLimit, 4,
         false, "can't write ", ": File too large"},
        {"a read-only folder", "[Window][Old]\nPos=1,1\n", layout, Hindrance::ReadOnlyFolder, 0, false,
         "can't create ", ": Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        fs::path folder = dir.path() / "prefs";
        fs::create_directories(folder);
        // prefs exists in each case; here the path is turned to a folder that was not made.
        if (c.hindrance == Hindrance::MissingFolder) folder = dir.path() / "gone";
        const std::string path = (folder / "editor_layout.ini").string();
        if (c.old != nullptr) dir.write("prefs/editor_layout.ini", c.old);
        // Puts a file below the layout file's own path, which makes that path a non-empty folder
        // that a rename can't replace.
        if (c.hindrance == Hindrance::PathIsFolder) dir.write("prefs/editor_layout.ini/kept.txt", "kept");
        // Taken after the obstacle is set up, so that a failed write can be compared with exactly
        // this state.
        const std::set<std::string> before = entries(folder);

        bool        written = false;
        std::string error;
        // Returns the result and the reason as a pair, so the same call can run here or inside
        // runWithFileSizeLimit.
        const auto write = [&] {
            std::string reason;
            const bool ok = writeLayoutFile(path, c.text, reason);
            return std::pair<bool, std::string>(ok, reason);
        };
        if (c.hindrance == Hindrance::FileSizeLimit) {
            std::tie(written, error) = test::runWithFileSizeLimit(c.limit, write);
        } else if (c.hindrance == Hindrance::ReadOnlyFolder) {
            // Read and execute without write: the folder can still be entered and listed, but no
            // file can be created in it.
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
            // No size limit is wanted here, only the separate process: giving up root can't be
            // taken back and would otherwise hold for the tests that follow.
            std::tie(written, error) = test::runWithFileSizeLimit(RLIM_INFINITY, [&] {
                // The group has to change first, since after setuid the process no longer has the
                // right to do it. When the tests don't run as root, both calls are skipped.
                if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
                    return std::pair<bool, std::string>(false, "could not give up root");
                return write();
            });
            // Gives the owner write access back, without which an ordinary user could not delete
            // what is in the folder.
            fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        } else {
            std::tie(written, error) = write();
        }

        EXPECT_EQ(written, c.written) << error;
        if (c.written) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(test::fileBytes(path), c.text);
            EXPECT_EQ(entries(folder), std::set<std::string>{"editor_layout.ini"});
            continue;
        }
        // The trailing dot matters: the message names a file beside the target, called
        // editor_layout.ini plus a dot and an ending that is left open here.
        const std::string start = c.errorStart + (folder / "editor_layout.ini.").string();
        EXPECT_EQ(error.substr(0, start.size()), start);
        // The length is compared first, as the subtraction would wrap for an error shorter than
        // the expected ending. An empty errorEnd fits whatever reason is given.
        EXPECT_TRUE(error.size() >= std::string(c.errorEnd).size() &&
                    error.compare(error.size() - std::string(c.errorEnd).size(), std::string::npos, c.errorEnd) == 0)
            << error;
        // What was there stays as it was, with nothing beside it.
        EXPECT_EQ(entries(folder), before);
        if (c.old != nullptr) {
            EXPECT_EQ(test::fileBytes(path), c.old);
        }
        // The folder in the way must keep its contents as well; entries() sees only its name.
        if (c.hindrance == Hindrance::PathIsFolder) {
            EXPECT_EQ(test::fileBytes(path + "/kept.txt"), "kept");
        }
        // The writer reports a missing folder and does not create it.
        if (c.hindrance == Hindrance::MissingFolder) {
            EXPECT_FALSE(fs::exists(folder));
        }
    }
}

TEST(LayoutFile, ReadWhole) {
    const test::TempDir dir;
    struct Case {
        const char* name;
        const char* text;  // null: no file
        bool        read;
    };
    const Case cases[] = {
        {"none saved yet", nullptr, false},
        {"empty", "", true},
        {"a layout", "[Window][Tools]\r\nPos=0,19\n\n[Docking][Data]\n", true},
    };
    for (const Case& c : cases) {
        const std::string path = (dir.path() / c.name).string();
        if (c.text != nullptr) dir.write(c.name, c.text);
        // Shows whether the read touched its output: a missing file leaves "before" in place,
        // while an empty file is a successful read that replaces it with nothing. The \r\n in the
        // last case must come back unchanged.
        std::string text = "before";
        EXPECT_EQ(readLayoutFile(path, text), c.read) << c.name;
        EXPECT_EQ(text, c.text != nullptr ? c.text : "before") << c.name;
    }
}

}  // namespace bkn::editor_layout_test
