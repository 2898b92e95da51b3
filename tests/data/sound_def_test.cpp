#include "army_load_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::loadArmyFiles;
using test::loadArmyText;

TEST(SoundDefTest, OneFileGivesTheDefaults) {
    test::TempDir dir;
    // Four bytes are enough: the load checks that the file exists, and it succeeds without a
    // playable sound in it.
    dir.write("sounds/boom.ogg", "OggS");
    auto load = loadArmyText("[Sound Boom]\nFile = sounds/boom.ogg\n", dir.str());
    ASSERT_TRUE(load.ok) << load.error;
    const SoundDef* s = load.rules->findSound("Boom");
    ASSERT_EQ(s->files.size(), 1u);
    EXPECT_EQ(s->files[0], dir.str() + "/sounds/boom.ogg");
    EXPECT_FLOAT_EQ(s->volume, 1.0f);
    EXPECT_FLOAT_EQ(s->pitch, 1.0f);
    EXPECT_FLOAT_EQ(s->pitchVariation, 0.05f);
    EXPECT_FLOAT_EQ(s->range, 150.0f);
    EXPECT_EQ(s->maxInstances, 4);
}

TEST(SoundDefTest, FilesAndBounds) {
    test::TempDir dir;
    for (const char* name : {"a.ogg", "b.ogg", "c.ogg"}) dir.write(std::string("sounds/") + name, "OggS");
    // The files count is compared even when the load fails, the other numbers only after a
    // successful load, so in the failing rows those are fillers.
    struct Case {
        const char* keys;
        const char* error;
        int32_t     maxInstances;
        float       fadeOut;
        float       muffle;
        size_t      files;
    };
    const std::string missing = "test.ini:2 [Sound S] File: file not found: " + dir.str() + "/sounds/none.ogg";
    // Values out of range are raised silently to their lower bound: MaxInstances of 0 or -3
    // becomes 1, and a negative FadeOut or Muffle becomes 0. Left out, MaxInstances is 4.
    const Case cases[] = {
        {"File = sounds/a.ogg\nMaxInstances = 0", "", 1, 0.0f, 0.0f, 1},
        {"File = sounds/a.ogg\nMaxInstances = -3\nFadeOut = -1\nMuffle = -50", "", 1, 0.0f, 0.0f, 1},
        {"File = sounds/a.ogg\nFadeOut = 0.5\nMuffle = 900", "", 4, 0.5f, 900.0f, 1},
        {"File = sounds/a.ogg\nFile = sounds/b.ogg\nFile = sounds/c.ogg", "", 4, 0.0f, 0.0f, 3},
        {"Volume = 0.5", "test.ini:1 [Sound S] File is required", 4, 0.0f, 0.0f, 0},
        {"File = sounds/none.ogg", missing.c_str(), 4, 0.0f, 0.0f, 1},
        {"File = sounds/a.ogg\nLoop = yes", "test.ini:3 [Sound S] Loop: unknown key", 4, 0.0f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        auto load = loadArmyText(std::string("[Sound S]\n") + c.keys + "\n", dir.str());
        EXPECT_EQ(load.error, c.error) << c.keys;
        // The rules are read after a failed load as well. A missing file still counts as one
        // entry, so its path is in the list although the load is refused.
        const SoundDef* s = load.rules->findSound("S");
        EXPECT_EQ(s->files.size(), c.files) << c.keys;
        if (!load.ok) continue;
        EXPECT_EQ(s->maxInstances, c.maxInstances) << c.keys;
        EXPECT_FLOAT_EQ(s->fadeOut, c.fadeOut) << c.keys;
        EXPECT_FLOAT_EQ(s->muffle, c.muffle) << c.keys;
    }
    // Written as c, a, b, and kept that way: the list follows the order of the lines, not the
    // names.
    auto three = loadArmyText("[Sound S]\nFile = sounds/c.ogg\nFile = sounds/a.ogg\nFile = sounds/b.ogg\n", dir.str());
    ASSERT_TRUE(three.ok) << three.error;
    EXPECT_EQ(three.rules->findSound("S")->files[0], dir.str() + "/sounds/c.ogg");
    EXPECT_EQ(three.rules->findSound("S")->files[2], dir.str() + "/sounds/b.ogg");
}

TEST(SoundDefTest, VoiceSetsNameSoundsOfAnyFile) {
    test::TempDir dir;
    dir.write("a.ogg", "OggS");
    // The voice set stands in the first file; its sounds in the last.
    auto load = loadArmyFiles({{"voices.ini", "[VoiceSet V]\nSelect = Yes, Sir  Ready\nMove =\nAttack = Sir\n"},
                               {"sounds.ini", "[Sound Yes]\nFile = a.ogg\n[Sound Sir]\nFile = a.ogg\n"
                                              "[Sound Ready]\nFile = a.ogg\n"}},
                              dir.str());
    ASSERT_TRUE(load.ok) << load.error;
    const VoiceSetDef* v = load.rules->findVoiceSet("V");
    ASSERT_EQ(v->forEvent(VoiceEvent::Select).size(), 3u);
    EXPECT_EQ(v->forEvent(VoiceEvent::Select)[2]->id, "Ready");
    EXPECT_TRUE(v->forEvent(VoiceEvent::Move).empty());
    EXPECT_EQ(v->forEvent(VoiceEvent::Attack).size(), 1u);

    // An unknown sound is an error at the line that names it, not a silently shorter list.
    auto bad = loadArmyText("[VoiceSet V]\nAttack = Nobody\n");
    EXPECT_EQ(bad.error, "test.ini:2 [VoiceSet V] Attack: no [Sound Nobody]");
}

TEST(SoundDefTest, BuildTabsAreNamedByIdUnlessNamed) {
    auto load = loadArmyText("[BuildTab Army]\n[BuildTab Base]\nName = Base structures\n");
    ASSERT_TRUE(load.ok) << load.error;
    EXPECT_EQ(load.rules->buildTabs.find("Army")->name, "Army");
    EXPECT_EQ(load.rules->buildTabs.find("Base")->name, "Base structures");
}

}  // namespace
}  // namespace bkn
