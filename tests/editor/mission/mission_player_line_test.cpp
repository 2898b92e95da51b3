// Player line values taken apart and written back: the defaults of absent
// keys, keys in any case, the later of two pairs, what is left out when
// written, and the values that are refused.

#include <gtest/gtest.h>

#include <string>

#include "editor/mission/mission_player_line.h"

namespace bkn {
namespace {

TEST(MissionPlayerLine, ReadsAndWritesBack) {
    struct Case {
        const char* value;
        const char* faction;
        const char* kind;
        const char* difficulty;
        const char* persona;
        int32_t     team;
        int32_t     money;
        int32_t     start;
        bool        base;
        float       income;
        const char* written;  // null: the value itself
    };
    const Case cases[] = {
        // the usual form comes back unchanged
        {"RedDirectorate AI team 2 base yes difficulty Hard", "RedDirectorate", "AI", "Hard", "", 2, -1, -1, true,
         1.0f, nullptr},
        {"RedDirectorate Script base no", "RedDirectorate", "Script", "", "", 0, -1, -1, false, 1.0f, nullptr},
        {"AtlanticCompact Human team 1 base yes money 0 start 0", "AtlanticCompact", "Human", "", "", 1, 0, 0, true,
         1.0f, nullptr},
        // just a faction and a kind: a base, written out
        {"AtlanticCompact Human", "AtlanticCompact", "Human", "", "", 0, -1, -1, true, 1.0f,
         "AtlanticCompact Human base yes"},
        {"AtlanticCompact Human money 8000", "AtlanticCompact", "Human", "", "", 0, 8000, -1, true, 1.0f,
         "AtlanticCompact Human base yes money 8000"},
        // keys in any case; the written order is fixed
        {"A ai Income 1.5 PERSONA Rusher Difficulty Easy Start 3 Money 100 Base YES TEAM 4", "A", "ai", "Easy",
         "Rusher", 4, 100, 3, true, 1.5f, "A ai team 4 base yes money 100 start 3 difficulty Easy persona Rusher income 1.5"},
        // a difficulty and a persona only for a computer player
        {"A Human difficulty Hard persona Rusher", "A", "Human", "Hard", "Rusher", 0, -1, -1, true, 1.0f,
         "A Human base yes"},
        {"A Script difficulty Hard", "A", "Script", "Hard", "", 0, -1, -1, true, 1.0f, "A Script base yes"},
        // the later of two pairs wins
        {"A AI team 3 team 5 base no base yes", "A", "AI", "", "", 5, -1, -1, true, 1.0f, "A AI team 5 base yes"},
        // only "yes" is a base
        {"A AI base true", "A", "AI", "", "", 0, -1, -1, false, 1.0f, "A AI base no"},
        // numbers: the leading integer; team 0, money and start below 0 and income 1 are not written
        {"A AI team 12x money -5 start 2.7", "A", "AI", "", "", 12, -5, 2, true, 1.0f, "A AI team 12 base yes start 2"},
        {"A AI team 0 income 1", "A", "AI", "", "", 0, -1, -1, true, 1.0f, "A AI base yes"},
        {"A AI income 0.25", "A", "AI", "", "", 0, -1, -1, true, 0.25f, "A AI base yes income 0.25"},
        // words at commas as well as blanks
        {"A,AI, team,2", "A", "AI", "", "", 2, -1, -1, true, 1.0f, "A AI team 2 base yes"},
    };
    for (const Case& c : cases) {
        MissionPlayerLine player;
        ASSERT_TRUE(player.parse(c.value)) << c.value;
        EXPECT_EQ(player.faction, c.faction) << c.value;
        EXPECT_EQ(player.kind, c.kind) << c.value;
        EXPECT_EQ(player.difficulty, c.difficulty) << c.value;
        EXPECT_EQ(player.persona, c.persona) << c.value;
        EXPECT_EQ(player.team, c.team) << c.value;
        EXPECT_EQ(player.money, c.money) << c.value;
        EXPECT_EQ(player.start, c.start) << c.value;
        EXPECT_EQ(player.base, c.base) << c.value;
        EXPECT_EQ(player.income, c.income) << c.value;
        EXPECT_EQ(player.text(), c.written != nullptr ? c.written : c.value) << c.value;
    }
}

TEST(MissionPlayerLine, RefusesWhatItDoesNotUnderstandAndKeepsItsFields) {
    const char* const refused[] = {
        "",
        "AtlanticCompact",
        "AtlanticCompact Human team",              // an odd number of words
        "AtlanticCompact Human colour red",        // a key of its own
        "AtlanticCompact Human superweapons yes",  // a key the row has no control for
        "AtlanticCompact Human money 100 base",
    };
    for (const char* value : refused) {
        MissionPlayerLine player;
        player.faction = "Before";
        player.team = 3;
        EXPECT_FALSE(player.parse(value)) << value;
        EXPECT_EQ(player.faction, "Before") << value;
        EXPECT_EQ(player.team, 3) << value;
    }
}

TEST(MissionPlayerLine, AbsentKeysReadAsTheirDefaultsWhateverTheLineHeldBefore) {
    MissionPlayerLine player;
    ASSERT_TRUE(player.parse("A AI team 2 money 10 start 1 base no difficulty Hard persona P income 2"));
    ASSERT_TRUE(player.parse("B Human"));
    EXPECT_EQ(player.text(), "B Human base yes");
    EXPECT_EQ(player.difficulty, "");
    EXPECT_EQ(player.persona, "");
    EXPECT_EQ(player.money, -1);
    EXPECT_EQ(player.start, -1);
    EXPECT_EQ(player.income, 1.0f);
}

}  // namespace
}  // namespace bkn
