// Do and Start lines: what each keyword reads into its action, and the first
// message of each bad line, compared whole.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/rules.h"
#include "mission/mission_base.h"

namespace bkn {
namespace {

// Numbers such as 3e9 lie outside int32_t (2147483647 at most, -2147483648 at least); the cases
// using these limits expect the nearest one, not an error.
constexpr int32_t kActionsIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kActionsIntMin = std::numeric_limits<int32_t>::min();

// An action of the kind at its defaults, then changed by set.
template <class Set>
MissionAction actionOf(ActionKind kind, Set set) {
    // A case lists just the fields its line changes. What it leaves out must equal the default, so
    // changing a default in MissionAction can break cases that never mention that field.
    MissionAction action;
    action.kind = kind;
    set(action);
    return action;
}
MissionAction actionOf(ActionKind kind) {
    return actionOf(kind, [](MissionAction&) {});
}

// The mission head with the objective Bridge and a [Trigger T] whose Do line is on line 10.
class MissionActions : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the base is added once per test, while
    // every loadDo call inside that test works on the same rules.
    void SetUp() override { test::addMissionBase(rules); }

    // Loads the mission with one Do line; true when the load read.
    bool loadDo(const std::string& value) {
        const std::string text = std::string(test::kMissionHead) +
                                 "Objective = Bridge Primary Take the bridge\n"
                                 "[Trigger T]\n"
                                 "Do = " + value + "\n";
        // Cleared so that a message left by an earlier case in a table cannot match the next one.
        error.clear();
        return Rules::readMissionSections(rules, test::missionSections(text), error);
    }
    // The whole message a bad Do line gives.
    static std::string doError(const std::string& value, const std::string& message) {
        // The value is repeated exactly as written. An empty one gives "m.ini:10 [Trigger T] Do =
        // : expected an action".
        return "m.ini:10 [Trigger T] Do = " + value + ": " + message;
    }
    // Call this only after a load that succeeded, since front() needs a mission in the list. The
    // table tests load mission M repeatedly and read it from here, so they rely on a new load
    // replacing the earlier M.
    const MissionDef& mission() const { return *rules.missionOrder.front(); }

    Rules       rules;
    std::string error;
};

// Kinds share the fields of MissionAction, so one field changes meaning with the kind. In these
// cases amount holds money, the ping type, or the number of units a train carries, and count holds
// units, flats or rounds. Patrol puts its first stop in area and the later ones in waypoints:
// "Hill then Road then Town" gives area 0 and waypoints 1, 2.
TEST_F(MissionActions, EveryKeywordReadsItsArguments) {
    // Looked up once, before any mission loads, and then compared as pointers with what each
    // action holds. Loading a mission must therefore leave these definitions where they are.
    const UnitDef*     t72   = rules.findUnit("T72B");
    const UnitDef*     bmp   = rules.findUnit("BMP2");
    const UnitDef*     rifle = rules.findUnit("RifleInfantry");
    const BuildingDef* hq    = rules.findBuilding("FieldHQ");
    const WeaponDef*   gun   = rules.findWeapon("Howitzer");
    struct Case {
        const char*   value;
        MissionAction action;
    };
    // Areas: Hill 0, Road 1, Town 2; tags are numbered in order of mention.
    const Case cases[] = {
        {"Spawn 1 T72B Hill count 3 tag Alpha facing 90",
         actionOf(ActionKind::Spawn, [&](MissionAction& a) {
             // Hill is the first Area line of the head, hence area 0, and Alpha is the first tag
             // named, hence tag 0.
             a.player = 1; a.area = 0; a.tag = 0; a.count = 3; a.facing = 90.0f; a.unit = t72;
         })},
        {"spawn 0 bmp2 road aboard Lift COUNT 2.5 TAG alpha",
         actionOf(ActionKind::Spawn, [&](MissionAction& a) {
             // Options may come in any order and keywords in any case. Lift is mentioned before
             // alpha, so aboardTag is 0 and tag is 1. The count 2.5 rounds to 3.
             a.player = 0; a.area = 1; a.tag = 1; a.count = 3; a.aboardTag = 0; a.unit = bmp;
         })},
        {"Spawn 1 T72B Hill facing -45.5 count 1e3",
         actionOf(ActionKind::Spawn, [&](MissionAction& a) {
             // Counts are read as general numbers, so 1e3 means 1000. A facing may be negative and
             // is kept as given, not wrapped into 0 to 360.
             a.player = 1; a.area = 0; a.count = 1000; a.facing = -45.5f; a.unit = t72;
         })},
        {"Build 1 FieldHQ Town tag Base",
         actionOf(ActionKind::Build, [&](MissionAction& a) { a.player = 1; a.area = 2; a.tag = 0; a.building = hq; })},
        {"Move Alpha Road", actionOf(ActionKind::Move, [&](MissionAction& a) { a.area = 1; a.tag = 0; })},
        {"AttackMove Alpha Town", actionOf(ActionKind::AttackMove, [&](MissionAction& a) { a.area = 2; a.tag = 0; })},
        {"Message Hold, then retreat", actionOf(ActionKind::Message, [&](MissionAction& a) {
            // The text is the rest of the line, so a comma in it does not split it.
            a.text = "Hold, then retreat";
        })},
        {"Show Bridge", actionOf(ActionKind::Show, [&](MissionAction& a) { a.objective = 0; })},
        {"complete bridge", actionOf(ActionKind::Complete, [&](MissionAction& a) { a.objective = 0; })},
        {"Fail Bridge", actionOf(ActionKind::Fail, [&](MissionAction& a) { a.objective = 0; })},
        {"Win extra words", actionOf(ActionKind::Win)},
        {"Lose", actionOf(ActionKind::Lose)},
        {"Money 1 -500", actionOf(ActionKind::Money, [&](MissionAction& a) { a.player = 1; a.amount = -500; })},
        {"Money 0 2.5", actionOf(ActionKind::Money, [&](MissionAction& a) { a.amount = 3; })},
        {"Money 0 -2.5", actionOf(ActionKind::Money, [&](MissionAction& a) { a.amount = -3; })},
        {"Money 0 3e9", actionOf(ActionKind::Money, [&](MissionAction& a) { a.amount = kActionsIntMax; })},
        {"Ping 1 Hill ONMYWAY", actionOf(ActionKind::Ping, [&](MissionAction& a) {
            // The amount is the position of the word in "attack|defend|onmyway", counted from 0,
            // and the word matches in any case.
            a.player = 1; a.area = 0; a.amount = 2;
        })},
        {"Ping 0 Road attack", actionOf(ActionKind::Ping, [&](MissionAction& a) { a.area = 1; a.amount = 0; })},
        {"Ping 0 Road Defend", actionOf(ActionKind::Ping, [&](MissionAction& a) { a.area = 1; a.amount = 1; })},
        {"Enable T", actionOf(ActionKind::Enable, [&](MissionAction& a) { a.trigger = 0; a.triggerName = "T"; })},
        {"Disable t", actionOf(ActionKind::Disable, [&](MissionAction& a) { a.trigger = 0; a.triggerName = "t"; })},
        {"StartAI 1", actionOf(ActionKind::StartAI, [&](MissionAction& a) { a.player = 1; })},
        {"StartAI 1 normal", actionOf(ActionKind::StartAI, [&](MissionAction& a) { a.player = 1; a.text = "normal"; })},
        {"Camera Town", actionOf(ActionKind::Camera, [&](MissionAction& a) { a.area = 2; })},
        {"Train 1 Hill carrying BMP2 3 flats 2 stand 60 tag Supply",
         actionOf(ActionKind::Train, [&](MissionAction& a) {
             // Here count is the flats, amount the number of units carried and seconds the stand
             // time. The tag comes last on the line but is still number 0, being the only one.
             a.player = 1; a.area = 0; a.tag = 0; a.count = 2; a.amount = 3; a.seconds = 60.0f; a.unit = bmp;
         })},
        {"Train 1 Hill", actionOf(ActionKind::Train, [&](MissionAction& a) {
            // With no options a train has no flats, carries nothing and stands for 120 seconds.
            a.player = 1; a.area = 0; a.count = 0; a.seconds = 120.0f;
        })},
        {"Train 0 Hill from Road flats 2.9 carrying T72B 1.9 stand 0",
         actionOf(ActionKind::Train, [&](MissionAction& a) {
             // Train cuts fractions off where Spawn and Money round: 2.9 flats become 2 and 1.9
             // units become 1. A stand of 0 is accepted and replaces the default of 120.
             a.area = 0; a.count = 2; a.amount = 1; a.fromArea = 1; a.seconds = 0.0f; a.unit = t72;
         })},
        {"Train 0 Hill flats 3e9", actionOf(ActionKind::Train, [&](MissionAction& a) {
            a.area = 0; a.count = kActionsIntMax;
        })},
        {"Barrage 1 Howitzer Hill",
         actionOf(ActionKind::Barrage, [&](MissionAction& a) {
             // These are the defaults when the options are absent: 20 rounds over 10 seconds.
             a.player = 1; a.area = 0; a.count = 20; a.seconds = 10.0f; a.weapon = gun;
         })},
        {"Barrage 1 howitzer Hill rounds 6.9 over 0 from Road",
         actionOf(ActionKind::Barrage, [&](MissionAction& a) {
             // Rounds are cut like flats, 6.9 to 6, and a duration of 0 is valid. The weapon is
             // found although its name is written in lower case.
             a.player = 1; a.area = 0; a.count = 6; a.fromArea = 1; a.seconds = 0.0f; a.weapon = gun;
         })},
        {"Timer 90 Reinforcements arrive",
         actionOf(ActionKind::Timer, [&](MissionAction& a) { a.seconds = 90.0f; a.text = "Reinforcements arrive"; })},
        {"Timer 0", actionOf(ActionKind::Timer, [&](MissionAction& a) { a.seconds = 0.0f; })},
        {"Track Alpha", actionOf(ActionKind::Track, [&](MissionAction& a) { a.tag = 0; })},
        {"Untrack Alpha", actionOf(ActionKind::Untrack, [&](MissionAction& a) { a.tag = 0; })},
        {"Convoy 1 BMP2 Road FieldHQ 250.9 tag Supply",
         actionOf(ActionKind::Convoy, [&](MissionAction& a) {
             // The convoy amount is cut, 250.9 to 250, while a Money amount of 2.5 rounds to 3.
             // Keep the two conversions apart when changing either.
             a.player = 1; a.area = 1; a.tag = 0; a.amount = 250; a.unit = bmp; a.building = hq;
         })},
        {"Convoy 1 BMP2 Road FieldHQ 3e9",
         actionOf(ActionKind::Convoy, [&](MissionAction& a) {
             a.player = 1; a.area = 1; a.amount = kActionsIntMax; a.unit = bmp; a.building = hq;
         })},
        {"Convoy 1 BMP2 Road FieldHQ -3e9",
         actionOf(ActionKind::Convoy, [&](MissionAction& a) {
             // A negative amount is allowed here and stops at the lower limit, just as 3e9 stops
             // at the upper one.
             a.player = 1; a.area = 1; a.amount = kActionsIntMin; a.unit = bmp; a.building = hq;
         })},
        {"Reveal 1 Town", actionOf(ActionKind::Reveal, [&](MissionAction& a) { a.player = 1; a.area = 2; })},
        {"Conceal 0 Town", actionOf(ActionKind::Conceal, [&](MissionAction& a) { a.area = 2; })},
        {"Flare Hill Meet here,  now", actionOf(ActionKind::Flare, [&](MissionAction& a) {
            // The label keeps its double space, so it has to come from the raw line and not from
            // words joined again.
            a.area = 0; a.text = "Meet here,  now";
        })},
        {"Unflare Hill", actionOf(ActionKind::Unflare, [&](MissionAction& a) { a.area = 0; })},
        {"Mark Alpha Target one", actionOf(ActionKind::Mark, [&](MissionAction& a) {
            a.tag = 0; a.text = "Target one";
        })},
        {"Unmark Alpha", actionOf(ActionKind::Unmark, [&](MissionAction& a) { a.tag = 0; })},
        {"Reinforce 1 T72B Hill from Road count 4",
         actionOf(ActionKind::Reinforce, [&](MissionAction& a) {
             a.player = 1; a.area = 0; a.count = 4; a.fromArea = 1; a.unit = t72;
         })},
        {"Produce 1 T72B attack Hill", actionOf(ActionKind::Produce, [&](MissionAction& a) {
            // The area after "attack" goes into the ordinary area field. A Produce line without
            // that option, like the next case, leaves area at its default.
            a.player = 1; a.area = 0; a.unit = t72;
        })},
        {"Produce 1 RifleInfantry count 5 tag Squad",
         actionOf(ActionKind::Produce, [&](MissionAction& a) {
             a.player = 1; a.tag = 0; a.count = 5; a.unit = rifle;
         })},
        {"Construct 1 FieldHQ Road", actionOf(ActionKind::Construct, [&](MissionAction& a) {
            a.player = 1; a.area = 1; a.building = hq;
        })},
        {"Attack 1 Town", actionOf(ActionKind::Attack, [&](MissionAction& a) { a.player = 1; a.area = 2; })},
        {"Patrol Alpha Hill then Road then Town",
         actionOf(ActionKind::Patrol, [&](MissionAction& a) { a.waypoints = {1, 2}; a.area = 0; a.tag = 0; })},
        {"Patrol Alpha Hill", actionOf(ActionKind::Patrol, [&](MissionAction& a) { a.area = 0; a.tag = 0; })},
        {"Guard Alpha Hill", actionOf(ActionKind::Guard, [&](MissionAction& a) { a.area = 0; a.tag = 0; })},
        {"Escort Alpha Bravo", actionOf(ActionKind::Escort, [&](MissionAction& a) { a.escortTag = 1; a.tag = 0; })},
        {"Escort Alpha ALPHA", actionOf(ActionKind::Escort, [&](MissionAction& a) { a.escortTag = 0; a.tag = 0; })},
        {"Hold Alpha", actionOf(ActionKind::Hold, [&](MissionAction& a) { a.tag = 0; })},
        {"BlowBridge Road", actionOf(ActionKind::BlowBridge, [&](MissionAction& a) { a.area = 1; })},
        {"RebuildBridge Road", actionOf(ActionKind::RebuildBridge, [&](MissionAction& a) { a.area = 1; })},
        {"Allow 1 t72b fieldhq", actionOf(ActionKind::Allow, [&](MissionAction& a) {
            // Allow stores each id in the spelling of its definition, joined by single spaces,
            // whether the line separates them with spaces or a comma. StartAI differs: it keeps
            // "normal" as typed.
            a.player = 1; a.text = "T72B FieldHQ";
        })},
        {"Allow 0 Gunship,bmp2", actionOf(ActionKind::Allow, [&](MissionAction& a) { a.text = "Gunship BMP2"; })},
        {"Launch 1 Hill", actionOf(ActionKind::Launch, [&](MissionAction& a) { a.player = 1; a.area = 0; })},
        {"Drain Town", actionOf(ActionKind::Drain, [&](MissionAction& a) { a.area = 2; })},
    };
    // Sized by Drain, so Drain has to remain the last enumerator; a case of a kind placed after it
    // would write past the end of the array.
    bool seen[static_cast<size_t>(ActionKind::Drain) + 1] = {};
    for (const Case& c : cases) {
        // These three are ASSERTs because the next line indexes the first trigger and its first
        // action. Going on after a failed load could read a mission left by the previous case.
        ASSERT_TRUE(loadDo(c.value)) << c.value << ": " << error;
        ASSERT_EQ(mission().triggers.size(), 1u) << c.value;
        ASSERT_EQ(mission().triggers[0].actions.size(), 1u) << c.value;
        // This refers into the loaded mission, so it is good only until the next loadDo call.
        const MissionAction& got = mission().triggers[0].actions[0];
        // The message prints some of the fields. When all the printed ones look right, the
        // difference is in another, such as unit, building, aboardTag, fromArea, waypoints or
        // triggerName.
        EXPECT_TRUE(got == c.action) << c.value << ": kind " << static_cast<int>(got.kind) << ", player "
                                     << got.player << ", area " << got.area << ", tag " << got.tag << ", count "
                                     << got.count << ", amount " << got.amount << ", seconds " << got.seconds
                                     << ", text '" << got.text << "'";
        seen[static_cast<size_t>(c.action.kind)] = true;
    }
    // Makes a kind without a case fail the test, so a new keyword cannot go in untested.
    for (size_t kind = 0; kind < std::size(seen); ++kind) EXPECT_TRUE(seen[kind]) << "no case of kind " << kind;
}

// A tag has no declaration; its first mention creates it, and that spelling is the one kept. In
// the second load "lift" finds "Lift" and adds nothing, and Alpha and Bravo are gone because the
// list starts again with each load.
TEST_F(MissionActions, TagsAreNamedOnceInOrderOfMention) {
    ASSERT_TRUE(loadDo("Escort Alpha Bravo")) << error;
    EXPECT_EQ(mission().tags, (std::vector<std::string>{"Alpha", "Bravo"}));
    ASSERT_TRUE(loadDo("Spawn 0 BMP2 Hill aboard Lift tag lift")) << error;
    EXPECT_EQ(mission().tags, (std::vector<std::string>{"Lift"}));
}

// The lines stop before a required word, mostly the last one. Keywords that are read alike share
// one usage text, so "attackmove Alpha" is answered with "Move|AttackMove tag area". Win and Lose
// are absent because they need no arguments.
TEST_F(MissionActions, UsageMessagesQuoteTheirKeyword) {
    struct Case {
        const char* value;
        const char* usage;
    };
    const Case cases[] = {
        {"Spawn 1 T72B", "Spawn player UnitId area [count n] [tag T] [facing deg] [aboard T]"},
        {"Build 1 FieldHQ", "Build player BuildingId area [tag T]"},
        {"Move Alpha", "Move|AttackMove tag area"},
        {"attackmove Alpha", "Move|AttackMove tag area"},
        {"Show", "Show|Complete|Fail objective"},
        {"Complete", "Show|Complete|Fail objective"},
        {"Fail", "Show|Complete|Fail objective"},
        {"Money 1", "Money player amount"},
        {"Ping 1 Hill", "Ping player area attack|defend|onmyway"},
        {"Enable", "Enable|Disable trigger"},
        {"Disable", "Enable|Disable trigger"},
        {"StartAI", "StartAI player [difficulty]"},
        {"Camera", "Camera area"},
        {"Train 1", "Train player area [from area] [flats n] [stand s] [carrying UnitId n] [tag T]"},
        {"Barrage 1 Howitzer", "Barrage player WeaponId area [from area] [rounds n] [over s]"},
        {"Timer", "Timer seconds [text]"},
        {"Track", "Track|Untrack tag"},
        {"Untrack", "Track|Untrack tag"},
        {"Convoy 1 BMP2 Road FieldHQ", "Convoy player UnitId area BuildingId amount [tag T]"},
        {"Reveal 1", "Reveal|Conceal player area"},
        {"Conceal 1", "Reveal|Conceal player area"},
        {"Flare", "Flare area [label] | Unflare area"},
        {"Unflare", "Flare area [label] | Unflare area"},
        {"Mark", "Mark tag [label] | Unmark tag"},
        {"Unmark", "Mark tag [label] | Unmark tag"},
        {"Reinforce 1 T72B", "Reinforce player UnitId area [count n] [tag T] [from area]"},
        {"Produce 1", "Produce player UnitId [count n] [tag T] [attack area]"},
        {"Construct 1 FieldHQ", "Construct player BuildingId area [tag T]"},
        {"Attack 1", "Attack player area"},
        {"Patrol Alpha", "Patrol tag area [then area]..."},
        {"Guard Alpha", "Guard tag area"},
        {"Escort Alpha", "Escort tag T"},
        {"Hold", "Hold tag"},
        {"BlowBridge", "BlowBridge area | RebuildBridge area"},
        {"RebuildBridge", "BlowBridge area | RebuildBridge area"},
        {"Allow 1", "Allow player Id [Id...]"},
        {"Launch 1", "Launch player area"},
        {"Drain", "Drain area"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(loadDo(c.value)) << c.value;
        // For "Camera" the whole text is "m.ini:10 [Trigger T] Do = Camera: expected 'Camera
        // area'".
        EXPECT_EQ(error, doError(c.value, std::string("expected '") + c.usage + "'"));
    }
}

// Number limits run through the table. Text that is not wholly a number, such as "500$", is
// refused, and so are nan, inf and 1e39, which is beyond the float maximum of about 3.4e38. A
// finite value such as 3e9 passes that check and is limited instead.
TEST_F(MissionActions, BadLinesGiveTheirFirstProblem) {
    struct Case {
        const char* value;
        // Build, Produce and Convoy report a bad option with the same list as Spawn, even where
        // their own usage offers fewer. Reinforce adds ", from area" to it.
        const char* message;
    };
    // Barrage answers any bad option with its whole usage and does not name the pair. Rounds must
    // come to at least 1, so 0.5 fails, and the duration may be 0 but not negative.
    const char* barrage = "expected 'Barrage player WeaponId area [from area] [rounds n] [over s]'";
    // "carrying" takes two words, a unit and a number of at least 1, so "carrying BMP2" alone
    // gives this usage. An unknown unit or area gives its own message instead.
    const char* train   = "expected 'Train player area [from area] [flats n] [stand s] [carrying UnitId n] [tag T]'";
    // Zero is the lowest time accepted, so -1 fails while "Timer 0" in the table of good lines
    // reads.
    const char* timer   = "expected 'Timer seconds [text]'";
    const char* convoy  = "expected 'Convoy player UnitId area BuildingId amount [tag T]'";
    // After the first area the rest must be pairs of "then" and an area; a missing "then", a
    // missing area or another word in its place gives this usage.
    const char* patrol  = "expected 'Patrol tag area [then area]...'";
    const char* swamp   = "no Area Swamp in this mission (areas are listed in [Mission] before its triggers)";
    // The first Spawn lines hold several mistakes and mend them one at a time, which fixes the
    // order of checks: player, unit, area, then options. A count that rounds to 0, such as 0.4, is
    // as bad as 0.
    const Case  cases[] = {
        {"", "expected an action"},
        {"Explode Hill", "unknown action Explode"},
        {"Message", "expected 'Message text'"},
        // the first failing check decides
        {"Spawn 9 Tank Swamp count 0", "'9' is not a player (0..1)"},
        {"Spawn 1 Tank Swamp count 0", "no [Unit Tank]"},
        {"Spawn 1 T72B Swamp count 0", swamp},
        {"Show Bridge2", "no Objective Bridge2 in this mission"},
        {"Build 1 Depot Hill", "no [Building Depot]"},
        // option pairs
        {"Spawn 1 T72B Hill count 0", "bad 'count 0' (expected count n, tag T, facing degrees or aboard T)"},
        {"Spawn 1 T72B Hill count all", "bad 'count all' (expected count n, tag T, facing degrees or aboard T)"},
        {"Spawn 1 T72B Hill count 0.4", "bad 'count 0.4' (expected count n, tag T, facing degrees or aboard T)"},
        {"Spawn 1 T72B Hill count nan", "bad 'count nan' (expected count n, tag T, facing degrees or aboard T)"},
        {"Spawn 1 T72B Hill facing inf", "bad 'facing inf' (expected count n, tag T, facing degrees or aboard T)"},
        {"Spawn 1 T72B Hill facing east", "bad 'facing east' (expected count n, tag T, facing degrees or aboard T)"},
        {"Spawn 1 T72B Hill from Road", "bad 'from Road' (expected count n, tag T, facing degrees or aboard T)"},
        {"Build 1 FieldHQ Hill colour red", "bad 'colour red' (expected count n, tag T, facing degrees or aboard T)"},
        {"Produce 1 T72B from Road", "bad 'from Road' (expected count n, tag T, facing degrees or aboard T)"},
        {"Reinforce 1 T72B Hill count 0",
         "bad 'count 0' (expected count n, tag T, facing degrees or aboard T, from area)"},
        {"Reinforce 1 T72B Hill attack Road",
         "bad 'attack Road' (expected count n, tag T, facing degrees or aboard T, from area)"},
        {"Reinforce 1 T72B Hill from Swamp", swamp},
        {"Produce 1 T72B attack Swamp", swamp},
        {"Produce 1 T72B tag", "'tag' needs a value"},
        {"Spawn 1 T72B Hill tag Alpha count", "'count' needs a value"},
        {"Convoy 1 BMP2 Road FieldHQ 5 tag", "'tag' needs a value"},
        // Money and Ping
        {"Money 1 plenty", "expected an amount"},
        {"Money 1 nan", "expected an amount"},
        {"Money 1 1e39", "expected an amount"},
        {"Money 1 500$", "expected an amount"},
        {"Ping 1 Hill help", "expected attack, defend or onmyway"},
        {"StartAI 1 Nightmare", "no [Difficulty Nightmare]"},
        {"StartAI 2 Normal", "'2' is not a player (0..1)"},
        // Barrage: the area is checked before the weapon
        {"Barrage 1 Cannon Swamp", swamp},
        {"Barrage 1 Cannon Hill", "no [Weapon Cannon]"},
        {"Barrage 1 Howitzer Hill rounds 0.5", barrage},
        {"Barrage 1 Howitzer Hill over", barrage},
        {"Barrage 1 Howitzer Hill over -1", barrage},
        {"Barrage 1 Howitzer Hill rounds inf", barrage},
        {"Barrage 1 Howitzer Hill speed 3", barrage},
        {"Barrage 1 Howitzer Hill from Swamp", swamp},
        // Train
        {"Train 1 Hill stand", train},
        {"Train 1 Hill flats -1", train},
        {"Train 1 Hill stand nan", train},
        {"Train 1 Hill carrying BMP2", train},
        {"Train 1 Hill carrying BMP2 0.5", train},
        {"Train 1 Hill whistle loud", train},
        {"Train 1 Hill from", train},
        {"Train 1 Hill carrying Truck 3", "no [Unit Truck]"},
        {"Train 1 Hill from Swamp", swamp},
        // Timer
        {"Timer -1", timer},
        {"Timer soon", timer},
        {"Timer nan", timer},
        {"Timer inf", timer},
        {"Timer 1e39", timer},
        // Convoy: the lookups speak first, the amount through the usage message
        {"Convoy 1 BMP2 Road FieldHQ lots", convoy},
        {"Convoy 1 BMP2 Road FieldHQ nan", convoy},
        {"Convoy 1 Truck Road FieldHQ 5", "no [Unit Truck]"},
        {"Convoy 1 BMP2 Road Depot 5", "no [Building Depot]"},
        {"Convoy 1 BMP2 Road FieldHQ 5 count 0",
         "bad 'count 0' (expected count n, tag T, facing degrees or aboard T)"},
        // Patrol
        {"Patrol Alpha Hill then", patrol},
        {"Patrol Alpha Hill Road", patrol},
        {"Patrol Alpha Hill then Road and Town", patrol},
        {"Patrol Alpha Hill then Swamp", swamp},
        // Allow
        {"Allow 1 T72B Depot", "no [Unit Depot] or [Building Depot]"},
    };
    for (const Case& c : cases) {
        // Nothing is read from the mission after a failed load, so a wrong result here need not
        // stop the rest of the table.
        EXPECT_FALSE(loadDo(c.value)) << c.value;
        EXPECT_EQ(error, doError(c.value, c.message));
    }
}

// A Start line stands in [Mission], ahead of the triggers it names, so its trigger number can be
// filled in only once all the sections are read.
TEST_F(MissionActions, StartLinesNameTriggersReadAfterThem) {
    const std::string head = std::string(test::kMissionHead) + "Start = Enable Ambush\nStart = Camera Hill\n";
    std::string       text = head + "[Trigger Quiet]\n[Trigger ambush]\nEnabled = no\n";
    ASSERT_TRUE(Rules::readMissionSections(rules, test::missionSections(text), error)) << error;
    const std::vector<MissionAction>& start = mission().startActions;
    ASSERT_EQ(start.size(), 2u);
    EXPECT_EQ(start[0].kind, ActionKind::Enable);
    EXPECT_EQ(start[0].triggerName, "Ambush");
    // Quiet is trigger 0 and ambush is 1. The name matches in any case, while triggerName keeps
    // the spelling of the Start line.
    EXPECT_EQ(start[0].trigger, 1);
    EXPECT_EQ(start[1].kind, ActionKind::Camera);
    EXPECT_EQ(start[1].area, 0);

    // The same head without the ambush trigger leaves the name unresolved. The load then fails
    // with a message that gives the mission section but no file or line number, unlike the Do
    // errors.
    text = head + "[Trigger Quiet]\n";
    error.clear();
    EXPECT_FALSE(Rules::readMissionSections(rules, test::missionSections(text), error));
    EXPECT_EQ(error, "[Mission M]: no [Trigger Ambush] in it");
}

}  // namespace
}  // namespace bkn
