// The When/Do catalogue. Keywords, word order and option words follow the
// game's mission reader, so that every line the forms write is one it reads.
//
// Index:
//   [SECTION] Conditions
//   [SECTION] Actions
//   [SECTION] Lookup

#include "editor/mission/script_catalogue.h"

#include "base/ini.h"

namespace bkn {

namespace {

using K = ScriptArgKind;

//-----------------------------------------------------------------------------
// [SECTION] Conditions
//-----------------------------------------------------------------------------

void addCatalogueConditions(std::vector<ScriptVerbDef>& rows) {
    // The helper sets the flag on its own row before moving it into the list, so the rows below
    // leave isCondition out. Their named fields must keep the order in which ScriptVerbDef
    // declares them, as designated initialisers require.
    const auto when = [&rows](ScriptVerbDef row) {
        row.isCondition = true;
        rows.push_back(std::move(row));
    };
    // One required word and nothing optional: a new line comes out as "Time 60", and a second word
    // after the seconds fails the parse.
    when({.keyword = "Time", .params = {{K::Seconds, "At"}}, .requiredCount = 1,
          .help = "Mission time has reached this", .group = "Time"});
    // Both places must be filled, the trigger first. "After Trigger1 30" parses, while "After 30"
    // has one word of two and is refused.
    when({.keyword = "After", .params = {{K::Trigger, "Trigger"}, {K::Seconds, "Seconds"}}, .requiredCount = 2,
          .help = "That trigger fired at least this long ago", .group = "Time"});
    // The count lies past requiredCount, so the tag option may stand in its place. In "Inside 1
    // Base tag Scouts" the word "tag" ends the arguments with the count left empty, and Scouts
    // becomes the option's value.
    when({.keyword = "Inside", .params = {{K::Player, "Player"}, {K::Area, "Area"}, {K::Count, "How many"}},
          .requiredCount = 2, .options = {{.word = "tag", .kind = K::Tag, .label = "Only tag"}},
          .help = "That many of the player's units are in the area (riders count)", .group = "Places"});
    when({.keyword = "Empty", .params = {{K::Player, "Player"}, {K::Area, "Area"}}, .requiredCount = 2,
          .help = "None of the player's units or structures in the area", .group = "Places"});
    // The Not in the help is the parser's leading word: "Not BridgeDown Ford" sets negated and
    // then looks up BridgeDown, so the opposite needs no row of its own.
    when({.keyword = "BridgeDown", .params = {{K::Area, "Area"}}, .requiredCount = 1,
          .help = "A bridge in the area has been brought down (Not: they all stand)", .group = "Places"});
    // A left-off count stays an empty argument, so "Dead Convoy" is written back without a number
    // that would narrow it from the whole tag.
    when({.keyword = "Dead", .params = {{K::Tag, "Tag"}, {K::Count, "How many"}}, .requiredCount = 1,
          .help = "That many of the tag lost (default: all of them)", .group = "Units"});
    // With no options in the row, a third word is taken as the count whatever it says; the parser
    // checks places, not values.
    when({.keyword = "Built", .params = {{K::Player, "Player"}, {K::Structure, "Structure"}, {K::Count, "How many"}},
          .requiredCount = 2, .help = "The player has that many finished", .group = "Units"});
    when({.keyword = "Has", .params = {{K::Player, "Player"}, {K::Unit, "Unit"}, {K::Count, "How many"}},
          .requiredCount = 2, .help = "The player has that many", .group = "Units"});
    // The formation or order and its count are free text, not params: "Using 1 Wedge 3" yields the
    // argument "1" and the text "Wedge 3". requiredCount doesn't cover the text, so "Using 1"
    // parses too.
    when({.keyword = "Using", .params = {{K::Player, "Player"}}, .requiredCount = 1,
          .textLabel = "Formation or order [how many]",
          .help = "That many of the player's units (default 1) are in a formation (Block, Line, Column, Wedge, "
                  "Spread) or on an order (Guard, Patrol, Hold)",
          .group = "Units"});
    when({.keyword = "Defeated", .params = {{K::Player, "Player"}}, .requiredCount = 1,
          .help = "Nothing of the player's left", .group = "Players"});
    // An argument holds one word, so the town is free text: "Holds 1 North Ford" keeps both words
    // of the name.
    when({.keyword = "Holds", .params = {{K::Player, "Player"}}, .requiredCount = 1, .textLabel = "Town",
          .help = "The player holds that town (by name)", .group = "Places"});
    when({.keyword = "Done", .params = {{K::Objective, "Objective"}}, .requiredCount = 1,
          .help = "The objective is done", .group = "Objectives"});
    when({.keyword = "Failed", .params = {{K::Objective, "Objective"}}, .requiredCount = 1,
          .help = "The objective has failed", .group = "Objectives"});
    // Shares its keyword with an action. The amount here is a Count, which a new line fills with
    // 1; the action's is a Number, filled with 1000.
    when({.keyword = "Money", .params = {{K::Player, "Player"}, {K::Count, "At least $"}}, .requiredCount = 2,
          .help = "The player has this much", .group = "Players"});
    when({.keyword = "TrainIn", .params = {{K::Player, "Player"}}, .requiredCount = 1,
          .help = "The player's mission train stands at its station", .group = "Trains"});
    when({.keyword = "Departed", .params = {{K::Player, "Player"}}, .requiredCount = 1,
          .help = "The player's mission train has left again", .group = "Trains"});
    // Unlike in Inside, the count is required, so the option word isn't recognised before it: in
    // "Aboard 1 tag Crew" the word "tag" lands in the count's place and the leftover Crew fails
    // the line.
    when({.keyword = "Aboard", .params = {{K::Player, "Player"}, {K::Count, "How many"}}, .requiredCount = 2,
          .options = {{.word = "tag", .kind = K::Tag, .label = "Only tag"}},
          .help = "That many aboard the player's mission trains", .group = "Trains"});
    when({.keyword = "Wave", .params = {{K::Count, "Wave"}}, .requiredCount = 1,
          .help = "The survival waves (Waves lines) have reached this wave", .group = "Time"});
    when({.keyword = "Earned", .params = {{K::Player, "Player"}, {K::Count, "At least $"}}, .requiredCount = 2,
          .help = "The player has brought in this much since the mission began (harvests, towns, stations)",
          .group = "Players"});
}

//-----------------------------------------------------------------------------
// [SECTION] Actions
//-----------------------------------------------------------------------------

void addCatalogueActions(std::vector<ScriptVerbDef>& rows) {
    // Set outright although false is the default: findScriptVerb compares this flag, which keeps
    // an action apart from a condition with the same keyword.
    const auto act = [&rows](ScriptVerbDef row) {
        row.isCondition = false;
        rows.push_back(std::move(row));
    };
    // With no params the free text starts right after the keyword, so "Message Control: hold on"
    // keeps "Control: hold on" whole. defaultLineFor tests for this keyword to give new lines a
    // sample text, so a rename here must be made there too.
    act({.keyword = "Message", .textLabel = "Text",
         .help = "A radio message (with the speaker first: 'Control: ...')", .group = "Story"});
    // The seconds come before the label because free text takes the rest of the line: "Timer 90
    // Hold out" splits into "90" and "Hold out".
    act({.keyword = "Timer", .params = {{K::Seconds, "Seconds"}}, .requiredCount = 1, .textLabel = "Label",
         .help = "A countdown at the top of the screen (0: none)", .group = "Story"});
    // All three places are required, so the kind can't be left off; a new line gets "attack".
    act({.keyword = "Ping", .params = {{K::Player, "For player"}, {K::Area, "Area"}, {K::PingKind, "Kind"}},
         .requiredCount = 3, .help = "A ping on the map and minimap", .group = "Story"});
    // The label may be missing: "Flare Ford" is complete, with empty free text, and is written
    // back the same.
    act({.keyword = "Flare", .params = {{K::Area, "Area"}}, .requiredCount = 1, .textLabel = "Label",
         .help = "A burning signal flare in the area's middle", .group = "Story"});
    act({.keyword = "Unflare", .params = {{K::Area, "Area"}}, .requiredCount = 1,
         .help = "Puts the area's flare out", .group = "Story"});
    act({.keyword = "BlowBridge", .params = {{K::Area, "Area"}}, .requiredCount = 1,
         .help = "Every bridge span in the area falls (a Fixed road's too)", .group = "Places"});
    act({.keyword = "RebuildBridge", .params = {{K::Area, "Area"}}, .requiredCount = 1,
         .help = "Every fallen bridge span in the area stands again", .group = "Places"});
    // A row with a textLabel has no use for options, since the parser returns with the free text
    // before it would read them.
    act({.keyword = "Mark", .params = {{K::Tag, "Tag"}}, .requiredCount = 1, .textLabel = "Label",
         .help = "Target rings on the tag's units and structures", .group = "Story"});
    act({.keyword = "Unmark", .params = {{K::Tag, "Tag"}}, .requiredCount = 1,
         .help = "Takes the tag's target rings off", .group = "Story"});
    act({.keyword = "Camera", .params = {{K::Area, "Area"}}, .requiredCount = 1,
         .help = "The camera goes to the area", .group = "Story"});
    // Options are found by their word, so they may come in another order than listed here. "Spawn
    // 1 RifleInfantry Ford tag Scouts count 4" gives two option values, tag and then count, and is
    // written back in that order.
    act({.keyword = "Spawn", .params = {{K::Player, "Player"}, {K::Unit, "Unit"}, {K::Area, "Area"}},
         .requiredCount = 3,
         .options = {{.word = "count", .kind = K::Count, .label = "Count"},
                     {.word = "tag", .kind = K::Tag, .label = "Tag"},
                     {.word = "facing", .kind = K::Number, .label = "Facing deg"},
                     {.word = "aboard", .kind = K::Tag, .label = "Aboard tag"}},
         .help = "New units for the player in the area", .group = "Units"});
    // The second place is a Structure where Spawn has a Unit, so a new line gets FieldHQ instead
    // of RifleInfantry.
    act({.keyword = "Build", .params = {{K::Player, "Player"}, {K::Structure, "Structure"}, {K::Area, "Area"}},
         .requiredCount = 3, .options = {{.word = "tag", .kind = K::Tag, .label = "Tag"}},
         .help = "A finished structure for the player in the area", .group = "Units"});
    // The two areas are told apart by place and by word: in "Reinforce 1 RifleInfantry Base from
    // West", Base is args[2] and West is the value of "from".
    act({.keyword = "Reinforce", .params = {{K::Player, "Player"}, {K::Unit, "Unit"}, {K::Area, "To area"}},
         .requiredCount = 3,
         .options = {{.word = "count", .kind = K::Count, .label = "Count"},
                     {.word = "tag", .kind = K::Tag, .label = "Tag"},
                     {.word = "from", .kind = K::Area, .label = "From (edge nearest)"}},
         .help = "Units come in at the map's edge (nearest 'from', else the area) and fight their way to the area",
         .group = "Units"});
    // The option word "attack" doesn't clash with the Attack action: keywords are looked up at the
    // start of a line, option words only within the row found there.
    act({.keyword = "Produce", .params = {{K::Player, "Player"}, {K::Unit, "Unit"}}, .requiredCount = 2,
         .options = {{.word = "count", .kind = K::Count, .label = "Count"},
                     {.word = "tag", .kind = K::Tag, .label = "Tag"},
                     {.word = "attack", .kind = K::Area, .label = "Then attack area"}},
         .help = "The player's factories build them (free), tagged as each comes out, and sent to attack if given",
         .group = "AI"});
    // Takes the same places and option as Build, so changing the keyword alone turns one line into
    // the other.
    act({.keyword = "Construct",
         .params = {{K::Player, "Player"}, {K::Structure, "Structure"}, {K::Area, "Area"}}, .requiredCount = 3,
         .options = {{.word = "tag", .kind = K::Tag, .label = "Tag"}},
         .help = "The player's Engineer Truck puts it up near the area (free; Built when finished)", .group = "AI"});
    // Keywords are compared whole, so an AttackMove line doesn't find this row although it comes
    // first.
    act({.keyword = "Attack", .params = {{K::Player, "Player"}, {K::Area, "Area"}}, .requiredCount = 2,
         .help = "Every fighting unit the player has fights its way to the area", .group = "AI"});
    act({.keyword = "Move", .params = {{K::Tag, "Tag"}, {K::Area, "Area"}}, .requiredCount = 2,
         .help = "The tag's units drive to the area", .group = "Orders"});
    act({.keyword = "AttackMove", .params = {{K::Tag, "Tag"}, {K::Area, "Area"}}, .requiredCount = 2,
         .help = "The tag's units fight their way to the area", .group = "Orders"});
    // The option may be repeated, as the parser adds one value for each time it occurs. "Patrol
    // Scouts A then B then C then A" keeps three values in order, and ending on the first area
    // makes it the round trip of the help text.
    act({.keyword = "Patrol", .params = {{K::Tag, "Tag"}, {K::Area, "Area"}}, .requiredCount = 2,
         .options = {{.word = "then", .kind = K::Area, .label = "Then area"}},
         .help = "The tag's units patrol through the areas ('then') and back the same way, or round and round when "
                 "the last area is the first, fighting what they meet",
         .group = "Orders"});
    act({.keyword = "Guard", .params = {{K::Tag, "Tag"}, {K::Area, "Area"}}, .requiredCount = 2,
         .help = "The tag's units keep to the area's middle, fight what comes near and come back", .group = "Orders"});
    // Two params of one kind are told apart by position alone: the first tag follows, the second
    // is guarded. A new line puts the same tag in both, the first one known.
    act({.keyword = "Escort", .params = {{K::Tag, "Tag"}, {K::Tag, "Escorting tag"}}, .requiredCount = 2,
         .help = "The tag's units follow and guard the other tag's first unit or structure", .group = "Orders"});
    act({.keyword = "Hold", .params = {{K::Tag, "Tag"}}, .requiredCount = 1,
         .help = "The tag's units fight from where they stand, never chasing", .group = "Orders"});
    // Five required words, the longest fixed part in the catalogue. With no areas to draw on, a
    // new line is "Convoy 1 RifleInfantry Area FieldHQ 1000".
    act({.keyword = "Convoy",
         .params = {{K::Player, "Player"}, {K::Unit, "Unit"}, {K::Area, "From area"},
                    {K::Structure, "To structure"}, {K::Number, "Pays $"}},
         .requiredCount = 5, .options = {{.word = "tag", .kind = K::Tag, .label = "Tag"}},
         .help = "A supply run from the area to the player's nearest structure", .group = "Orders"});
    // The default weapon is looked up in the loaded rules, while units and structures have fixed
    // default ids. The three options don't appear in a new line, which holds required words only.
    act({.keyword = "Barrage", .params = {{K::Player, "Player"}, {K::Weapon, "Weapon"}, {K::Area, "On area"}},
         .requiredCount = 3,
         .options = {{.word = "from", .kind = K::Area, .label = "From area"},
                     {.word = "rounds", .kind = K::Number, .label = "Rounds"},
                     {.word = "over", .kind = K::Seconds, .label = "Over s"}},
         .help = "Rounds of the weapon falling over the area", .group = "Orders"});
    // "carrying" is the one option here with takesCount, so it uses up two words after its own. In
    // "Train 1 Base carrying RifleInfantry 6 flats 3" the parser takes RifleInfantry and 6, then
    // finds flats as the next option. Without the flag, 6 would be looked up as an option word and
    // fail the line.
    act({.keyword = "Train", .params = {{K::Player, "Player"}, {K::Area, "Station area"}}, .requiredCount = 2,
         .options = {{.word = "from", .kind = K::Area, .label = "From area"},
                     {.word = "flats", .kind = K::Number, .label = "Flats"},
                     {.word = "stand", .kind = K::Seconds, .label = "Stands s"},
                     {.word = "carrying", .kind = K::Unit, .takesCount = true, .label = "Carrying"},
                     {.word = "tag", .kind = K::Tag, .label = "Tag"}},
         .help = "The player's train to the station nearest the area", .group = "Orders"});
    // The difficulty is optional and has no default, so a new line is just "StartAI 1".
    act({.keyword = "StartAI", .params = {{K::Player, "Player"}, {K::Difficulty, "Difficulty"}}, .requiredCount = 1,
         .help = "A skirmish AI takes the player over", .group = "Players"});
    act({.keyword = "Money", .params = {{K::Player, "Player"}, {K::Number, "Amount $"}}, .requiredCount = 2,
         .help = "Money added (or taken, negative)", .group = "Players"});
    act({.keyword = "Drain", .params = {{K::Area, "Area"}}, .requiredCount = 1,
         .help = "The supply caches in the area emptied (a map's caches this mission doesn't want)",
         .group = "Players"});
    act({.keyword = "Launch", .params = {{K::Player, "Player"}, {K::Area, "Area"}}, .requiredCount = 2,
         .help = "Every charged superweapon of the player's fires at the area", .group = "Orders"});
    // Params are fixed in number and the ids are not, so they go in the free text: "Allow 1
    // RifleInfantry, FieldHQ" keeps the list and its comma in one string.
    act({.keyword = "Allow", .params = {{K::Player, "Player"}}, .requiredCount = 1,
         .textLabel = "Unit and structure ids",
         .help = "The player may build these from now, in a mission with a limited build bar (Allow =)",
         .group = "Players"});
    act({.keyword = "Reveal", .params = {{K::Player, "Player"}, {K::Area, "Area"}}, .requiredCount = 2,
         .help = "The player's side sees the whole area, fog or not", .group = "Players"});
    act({.keyword = "Conceal", .params = {{K::Player, "Player"}, {K::Area, "Area"}}, .requiredCount = 2,
         .help = "Undoes a Reveal", .group = "Players"});
    act({.keyword = "Track", .params = {{K::Tag, "Tag"}}, .requiredCount = 1,
         .help = "Everyone sees where the tag's units are", .group = "Players"});
    act({.keyword = "Untrack", .params = {{K::Tag, "Tag"}}, .requiredCount = 1, .help = "Undoes a Track",
         .group = "Players"});
    act({.keyword = "Show", .params = {{K::Objective, "Objective"}}, .requiredCount = 1,
         .help = "A hidden objective is shown", .group = "Objectives"});
    // The actions are Complete and Fail, the conditions Done and Failed. Lookup forgives only a
    // difference in case, so "Do Done" finds no row.
    act({.keyword = "Complete", .params = {{K::Objective, "Objective"}}, .requiredCount = 1,
         .help = "The objective is done", .group = "Objectives"});
    act({.keyword = "Fail", .params = {{K::Objective, "Objective"}}, .requiredCount = 1,
         .help = "The objective has failed", .group = "Objectives"});
    // The keyword is the whole line: "Win 1" is refused because 1 is no option word.
    act({.keyword = "Win", .help = "The mission is won", .group = "Objectives"});
    act({.keyword = "Lose", .help = "The mission is lost", .group = "Objectives"});
    act({.keyword = "Enable", .params = {{K::Trigger, "Trigger"}}, .requiredCount = 1, .help = "Lets a trigger fire",
         .group = "Triggers"});
    act({.keyword = "Disable", .params = {{K::Trigger, "Trigger"}}, .requiredCount = 1,
         .help = "Stops a trigger firing", .group = "Triggers"});
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Lookup
//-----------------------------------------------------------------------------

const std::vector<ScriptVerbDef>& scriptVerbCatalogue() {
    // Built on first use; a function-local static is safe against concurrent first use.
    static const std::vector<ScriptVerbDef> rows = [] {
        std::vector<ScriptVerbDef> built;
        // The 19 conditions and 41 actions make 60. A figure too low would cost only a regrowth,
        // as no pointer to a row has been handed out yet.
        built.reserve(60);
        // Conditions go in before actions, and each group keeps the order of its calls, so moving
        // a row above moves it in the list.
        addCatalogueConditions(built);
        addCatalogueActions(built);
        return built;
    }();
    // Forms keep pointers to these rows and their options, as TriggerLineForm::verb does, so the
    // list must not change once it is built.
    return rows;
}

// Keyword and flag must both match: "Money" gives the row with a Count when isCondition is true
// and the one with a Number when it is false, while "Win" as a condition gives null.
const ScriptVerbDef* findScriptVerb(std::string_view keyword, bool isCondition) {
    for (const ScriptVerbDef& row : scriptVerbCatalogue())
        if (row.isCondition == isCondition && equalsNoCase(row.keyword, keyword)) return &row;
    return nullptr;
}

}  // namespace bkn
