/*
 * Builds the text of two benchmark missions as strings, with no file access and no random draws:
 * each name and number comes from a loop index or from the caller's arguments, so equal input
 * gives equal text. The first builder takes no input and repeats a few line shapes thousands of
 * times. The second gets its positions and town names in a struct that the caller fills from a
 * map, and scales its times by the mission length passed in. Both declare their areas ahead of the
 * triggers that name them. Modulo arithmetic on the trigger index picks the line kinds and keeps
 * the cross references inside the declared ranges.
 */
#pragma once
// Generated mission files for the mission benchmarks: one [Mission] on Kessel
// with 200 areas, then 5,000 [Trigger] sections of 10,000 When and Do lines
// that name the areas, 1,000 tags and one another by After and Enable; and a
// mission of 8 seats with waves and 200 triggers for a generated match map.

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace bkn::bench {

// The three counts are also the moduli of the name arithmetic below, so a name such as A199 or
// G999 stays in range when a count changes. The step of 7 through the areas covers them all only
// while the area count is not a multiple of 7.
constexpr int kGeneratedAreas    = 200;
constexpr int kGeneratedTriggers = 5000;
constexpr int kGeneratedTags     = 1000;

// The condition kind follows t % 4 and the action kind t % 3. As 4 and 3 share no factor, the
// pairs repeat every 12 triggers and each condition kind meets each action kind.
inline std::string generatedMission() {
    std::string text = "[Mission Generated]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\n";
    // The areas lie on a slanting line from A0 at 10 700 to A199 at 607 302. Neighbours are about
    // 3.6 apart with a radius of 25, so each overlaps many others. Beyond 351 areas the second
    // coordinate would turn negative.
    for (int a = 0; a < kGeneratedAreas; ++a)
        text += "Area = A" + std::to_string(a) + " " + std::to_string(10 + a * 3) + " " + std::to_string(700 - a * 2) +
                " 25\n";
    for (int t = 0; t < kGeneratedTriggers; ++t) {
        // Stepping by 7 visits all 200 areas before one repeats, out of declaration order: T1
        // takes A7, T28 takes A196 and T29 wraps to A3.
        const std::string area = "A" + std::to_string((t * 7) % kGeneratedAreas);
        // Each tag is shared by five triggers, 1000 apart: T1, T1001, T2001, T3001 and T4001 all
        // use G1. As 1000 % 3 is 1, the action kind shifts from one of them to the next, so each
        // tag is spawned by at least one trigger.
        const std::string tag  = "G" + std::to_string(t % kGeneratedTags);
        text += "[Trigger T" + std::to_string(t) + "]\n";
        switch (t % 4) {
            // Reached only when t is a multiple of 4, so the trigger named here has t % 4 == 1 and
            // waits on an Inside condition. No chain or ring of After lines arises: T0 waits for
            // T1, T4 for T5.
            case 0: text += "When = After T" + std::to_string((t + 1) % kGeneratedTriggers) + " 30\n"; break;
            case 1: text += "When = Inside 1 " + area + " 3 tag " + tag + "\n"; break;
            case 2: text += "When = Dead " + tag + " 2\n"; break;
            default: text += "When = Time " + std::to_string(t) + "\n"; break;
        }
        switch (t % 3) {
            // The factor 13 scatters the targets over the whole file, both ahead of and behind the
            // trigger itself: T3 enables T39, while T387 reaches 5031 and wraps to T31.
            case 0: text += "Do = Enable T" + std::to_string((t * 13) % kGeneratedTriggers) + "\n"; break;
            case 1: text += "Do = Spawn 1 T72B " + area + " count 3 tag " + tag + "\n"; break;
            default: text += "Do = Move " + tag + " " + area + "\n"; break;
        }
    }
    return text;
}

}  // namespace bkn::bench

// ---------------------------------------------------------------------------
// A mission played on a generated 8-seat map: its places come from the map.
// ---------------------------------------------------------------------------

namespace bkn::bench {

// A point on the ground plane. Height is left out because the mission's area lines hold only x, z
// and a radius or corner points.
struct MatchPlace {
    float x = 0.0f, z = 0.0f;
};

// Where the match map has the things the mission's lines name.
struct MatchMissionPlaces {
    // The caller fills in every field; the builder writes them out unchecked. A place left at its
    // default puts its area at 0, 0, and an empty map id leaves the Map line without a value.
    std::string                map;         // the map's id
    std::array<MatchPlace, 8>  starts;      // seats 0-3 one side of the river, 4-7 the other
    std::array<MatchPlace, 2>  fronts;      // the two sides' stress army lines
    std::array<MatchPlace, 2>  bridges;     // where the roads cross the river
    std::array<MatchPlace, 2>  stations;
    std::array<MatchPlace, 3>  waveFrom;    // by the map's edges
    std::array<std::string, 3> towns;       // town names, one of two words
    std::array<int, 3>         townSeats;   // the seat whose start stands by each town
    MatchPlace                 ford;        // the middle of the river: the waves' goal
    MatchPlace                 airfield;    // open ground behind seat 0
    MatchPlace                 silo;        // open ground behind seat 0
    MatchPlace                 refuge;      // a far corner of seat 0's side
    MatchPlace                 shore;       // a bank of the river
    MatchPlace                 fields;      // open ground in the middle of seats 0-3's side
};

// Counts the closing trigger too: the loop writes T0 to T198 and T199 follows it. The gate spread
// needs a count that shares no factor with 61, and the 22 in the Enable action is worked out from
// this value, so change them together.
constexpr int kMatchTriggers = 200;

// "Base3", "Drop3" ...
inline std::string matchName(const char* stem, int index) { return stem + std::to_string(index); }

// Two fixed decimals keep the lines short, where std::to_string would write six. The buffer holds
// any map coordinate or mission time with room to spare, and snprintf cuts a longer number off
// instead of overrunning.
inline std::string matchNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(value));
    return text;
}

// One [Mission] of 8 seats in two teams with attack waves and 200 triggers whose
// When and Do lines take every condition kind and every action kind in turn,
// spread over `seconds` of mission time: the last trigger wins the mission just
// before the end.
inline std::string generatedMatchMission(const MatchMissionPlaces& at, float seconds) {
    // Turns a share of the mission into a written time, so the schedule stretches with its length:
    // with 1000 seconds, 0.12 becomes 120.00.
    const auto when = [&](float share) { return matchNumber(seconds * share); };
    const auto area = [](const std::string& name, MatchPlace p, float radius) {
        return "Area = " + name + " " + matchNumber(p.x) + " " + matchNumber(p.z) + " " + matchNumber(radius) + "\n";
    };
    // Seats of even number play AtlanticCompact, odd ones RedDirectorate.
    const auto tank    = [](int seat) { return seat % 2 == 0 ? "M1A2" : "T72B"; };
    const auto carrier = [](int seat) { return seat % 2 == 0 ? "M2Bradley" : "BMP2"; };

    // The order of the Player lines sets the seat numbers used everywhere below. Seats 0-3 must
    // stay team 1 and seats 4-7 team 2, since the p < 4 tests choose front lines and stations by
    // it, and the factions must alternate to match the tank and carrier helpers.
    std::string text = "[Mission MatchBench]\nMap = " + at.map + "\n";
    text += "Briefing = Eight seats, one river; the waves come from the north.\n";
    text += "Superweapons = yes\nLight = Dusk\n";
    text += "Player = AtlanticCompact Human team 1\n";
    text += "Player = RedDirectorate AI team 1 difficulty Normal\n";
    text += "Player = AtlanticCompact Script team 1\n";
    text += "Player = RedDirectorate AI team 1 difficulty Easy persona Turtle\n";
    text += "Player = AtlanticCompact AI team 2 difficulty Hard persona Rusher\n";
    text += "Player = RedDirectorate Script team 2\n";
    text += "Player = AtlanticCompact AI team 2 difficulty Normal\n";
    text += "Player = RedDirectorate AI team 2 income 1.5\n";

    // Ends up with 16 names: the eight Drop areas, then eight shared places. Base, Cache and Wave
    // areas stay out of it and are named directly where a line needs them.
    std::vector<std::string> areas;  // the areas the triggers take in turn
    for (int seat = 0; seat < 8; ++seat) {
        const MatchPlace s    = at.starts[static_cast<size_t>(seat)];
        // Seats 0-3 lie on the low z side of the river and seats 4-7 on the high side, so the sign
        // flips the offsets. For a seat 5 start at z 3000, Drop5 lands at 2870 and Cache5 at 2920.
        // Drop and Cache centres are about 78 apart, more than their two radii of 30 together, so
        // they do not overlap.
        const float      ahead = seat < 4 ? 1.0f : -1.0f;  // toward the river
        text += area(matchName("Base", seat), s, 150.0f);
        text += area(matchName("Drop", seat), {s.x, s.z + 130.0f * ahead}, 30.0f);
        text += area(matchName("Cache", seat), {s.x + 60.0f, s.z + 80.0f * ahead}, 30.0f);
        areas.push_back(matchName("Drop", seat));
    }
    text += area("Front0", at.fronts[0], 200.0f) + area("Front1", at.fronts[1], 200.0f);
    text += area("BridgeW", at.bridges[0], 40.0f) + area("BridgeE", at.bridges[1], 40.0f);
    text += area("StationW", at.stations[0], 60.0f) + area("StationE", at.stations[1], 60.0f);
    text += area("WaveN", at.waveFrom[0], 50.0f) + area("WaveE", at.waveFrom[1], 50.0f) +
            area("WaveW", at.waveFrom[2], 50.0f);
    text += area("Ford", at.ford, 100.0f) + area("AirW", at.airfield, 60.0f) + area("SiloA", at.silo, 40.0f);
    text += area("Refuge", at.refuge, 20.0f) + area("Shore", at.shore, 30.0f);
    const MatchPlace f = at.fields;
    // Writes the one area given by corners instead of a radius: an uneven four-sided shape, listed
    // in order around the centre.
    text += "Area = Fields poly " + matchNumber(f.x - 120.0f) + " " + matchNumber(f.z - 80.0f) + " " +
            matchNumber(f.x + 140.0f) + " " + matchNumber(f.z - 60.0f) + " " + matchNumber(f.x + 100.0f) + " " +
            matchNumber(f.z + 90.0f) + " " + matchNumber(f.x - 90.0f) + " " + matchNumber(f.z + 70.0f) + "\n";
    for (const char* name : {"Front0", "Front1", "Ford", "BridgeW", "BridgeE", "StationW", "StationE", "Fields"})
        areas.push_back(name);

    text += "Objective = Hold Primary Hold the south bank to the end\n";
    // Obj0 to Obj3 are visible from the start and Obj4 to Obj7 are hidden. The Show action below
    // picks from 4 + i % 4 and so names just the hidden ones.
    for (int k = 0; k < 8; ++k)
        text += "Objective = " + matchName("Obj", k) + " Secondary " + (k >= 4 ? "hidden " : "") +
                "Side task number " + std::to_string(k) + "\n";

    // Start: every seat's works, barracks and a tagged group with transports and riders.
    text += "Start = Message Control: eight seats, one river. Hold the south bank.\n";
    for (int seat = 0; seat < 8; ++seat) {
        const std::string s = std::to_string(seat);
        text += "Start = Build " + s + " VehicleWorks " + matchName("Base", seat) + "\n";
        text += "Start = Build " + s + " Barracks " + matchName("Base", seat) + "\n";
        text += "Start = Spawn " + s + " " + tank(seat) + " " + matchName("Drop", seat) + " count 8 tag " +
                matchName("Group", seat) + " facing " + (seat < 4 ? "0" : "180") + "\n";
        // The carriers are written before the infantry, whose aboard clause names their tag. The
        // riders of all eight seats share the single tag Riders, while Group and Carriers tags are
        // kept per seat.
        text += "Start = Spawn " + s + " " + carrier(seat) + " " + matchName("Drop", seat) + " count 2 tag " +
                matchName("Carriers", seat) + "\n";
        text += "Start = Spawn " + s + " RifleInfantry " + matchName("Drop", seat) + " count 10 tag Riders aboard " +
                matchName("Carriers", seat) + "\n";
    }
    text += "Start = Build 0 PowerPlant SiloA\nStart = Build 0 PowerPlant SiloA\nStart = Build 0 MissileSilo SiloA\n";
    text += "Start = Build 0 Airfield AirW\nStart = Spawn 0 Fighter AirW count 6 tag Jets\n";
    text += "Start = Build 0 PowerPlant Refuge tag Refuge\nStart = Build 2 Dockyard Shore\n";
    text += "Start = Spawn 0 ScoutCar Drop0 count 1 tag VIP\nStart = Show Obj0\nStart = Track Group0\n";
    text += "Start = Timer " + when(0.5f) + " Hold on\n";

    text += "Waves = 5 Ford tag Raiders\nWaveFrom = WaveN WaveE\nWaveFrom = WaveW\n";
    text += "WaveTimes = " + when(0.12f) + " " + when(0.04f) + " " + when(0.18f) + "\n";
    text += "WaveSides = 1 1\nWaveBonus = 500 100\nWaveUnload = 150\n";
    text += "WaveUnit = BMP2 count 2 add 1\nWaveUnit = RifleInfantry count 4 aboard BMP2\n";
    text += "WaveUnit = T72B from 2 count 2 add 1 max 12\nWaveUnit = Gunship from 3 every 2\n";
    text += "WaveUnit = Striker from 2 count 2 grow 1.2\n";

    // The first list has three entries to match the i % 3 in the Build action; the second is
    // indexed by its own size and may grow freely.
    const std::array<const char*, 3> buildings = {"PowerPlant", "Pillbox", "AASite"};
    const std::array<const char*, 8> usings = {"Block", "Line", "Column", "Wedge", "Spread", "Guard", "Patrol", "Hold"};
    // Condition kinds cycle every 19 triggers and action kinds every 41. The two share no factor,
    // so no pairing repeats within the 199 triggers, and each action kind still comes up at least
    // four times.
    for (int i = 0; i + 1 < kMatchTriggers; ++i) {
        const int         p     = i % 8;            // the seat the lines are about
        // Never equals p: the two would match only if 2i + 1 were divisible by 8, and it is odd.
        // For i = 5, p is 5 and q is 0.
        const int         q     = (i * 3 + 1) % 8;  // another seat
        const std::string ps    = std::to_string(p), qs = std::to_string(q);
        const std::string here  = areas[static_cast<size_t>(i) % areas.size()];
        // Always a different area from here while the list has an even length, since the two
        // indexes differ by 6i + 3, which is odd. For i = 2, here is Drop2 and there is index 17 %
        // 16, Drop1.
        const std::string there = areas[static_cast<size_t>(i * 7 + 3) % areas.size()];
        const std::string group = matchName("Group", p);
        const std::string front = p < 4 ? "Front1" : "Front0";  // the other side's front line
        const size_t      t     = static_cast<size_t>(i) % at.towns.size();
        const std::string town  = at.towns[t];
        const int         kind  = i % 19;  // the condition's kind
        text += "[Trigger T" + std::to_string(i) + "]\n";
        // Switches off T4, T13, T22 and so on to T193, 22 triggers in all. The Enable action below
        // aims at exactly this set.
        if (i % 9 == 4) text += "Enabled = no\n";
        if (i % 6 == 1) text += "Repeat = " + when(0.06f) + "\n";
        // Most triggers wait for a time first; every fourth tests its condition from the start.
        const float gate = 0.85f * static_cast<float>((i * 61) % kMatchTriggers) / kMatchTriggers;
        // Kind 0 is left out because it writes the same Time line itself and would otherwise get
        // it twice. Gates run from 0 to about 0.846 of the mission, so they all open before the
        // closing trigger; i = 1 gives 61 / 200 of 0.85, about 0.259.
        if (kind != 0 && i % 4 != 3) text += "When = Time " + when(gate) + "\n";
        switch (kind) {
            case 0: text += "When = Time " + when(gate) + "\n"; break;
            // Taking the remainder by one less than the trigger count keeps the closing trigger
            // from being named.
            case 1: text += "When = After T" + std::to_string((i + 4) % (kMatchTriggers - 1)) + " 5\n"; break;
            case 2:
                text += "When = Inside " + ps + " " + (i % 2 == 0 ? matchName("Drop", p) : here) + " " +
                        std::to_string(1 + i % 4) + (i % 3 == 0 ? " tag " + group : std::string()) + "\n";
                break;
            // Asks about the seat four places on, which is on the other team: with p = 1 the line
            // tests for seat 5 in Base1.
            case 3: text += std::string("When = ") + (i % 2 ? "Not " : "") + "Empty " + std::to_string((p + 4) % 8) +
                            " " + matchName("Base", p) + "\n";
                break;
            case 4:
                text += "When = Dead " + (i % 3 == 0 ? std::string("Sentry") : group) + (i % 2 ? " all\n" : " 2\n");
                break;
            case 5: text += "When = Built " + ps + " " + (i % 2 ? "PowerPlant" : "VehicleWorks") + " 1\n"; break;
            case 6: text += "When = Has " + ps + " " + tank(p) + " " + std::to_string(3 + i % 5) + "\n"; break;
            case 7: text += std::string("When = ") + (i % 3 ? "Not " : "") + "Defeated " + ps + "\n"; break;
            // The same index t reads the town and its seat, so the two arrays must keep the same
            // order. The town's name ends the line, as it may hold a space.
            case 8: text += "When = Holds " + std::to_string(at.townSeats[t]) + " " + town + "\n"; break;
            case 9: text += "When = Done " + matchName("Obj", i % 8) + "\n"; break;
            case 10: text += "When = Failed " + matchName("Obj", (i + 3) % 8) + "\n"; break;
            case 11: text += "When = Money " + ps + " " + std::to_string(3000 + 10 * i) + "\n"; break;
            case 12: text += "When = TrainIn " + ps + "\n"; break;
            case 13: text += "When = Departed " + ps + "\n"; break;
            case 14:
                text += "When = Aboard " + ps + " " + std::to_string(1 + i % 3) + (i % 2 ? " tag Riders\n" : "\n");
                break;
            case 15: text += "When = Earned " + ps + " " + std::to_string(200 + 5 * i) + "\n"; break;
            case 16: text += std::string("When = BridgeDown ") + (i % 2 ? "BridgeE" : "BridgeW") + "\n"; break;
            case 17: text += "When = Wave " + std::to_string(1 + i % 4) + "\n"; break;
            default: text += "When = Using " + ps + " " + usings[static_cast<size_t>(i) % usings.size()] + " " +
                             std::to_string(1 + i % 3) + "\n";
                break;
        }
        // The action: the kinds in turn; the endings come with the last trigger alone.
        std::string act;
        switch (i % 41) {
            case 0: act = "Spawn " + ps + " " + tank(p) + " " + here + " count 6 tag " + group + " facing 90"; break;
            case 1:
                act = "Build " + ps + " " + buildings[static_cast<size_t>(i) % 3] + " " + matchName("Base", p) +
                      " tag Works";
                break;
            case 2: act = "Move " + group + " " + there; break;
            case 3: act = "AttackMove " + group + " " + front; break;
            case 4: act = "Message Control: trigger " + std::to_string(i) + " holds."; break;
            case 5: act = "Show " + matchName("Obj", 4 + i % 4); break;
            case 6: act = "Complete " + matchName("Obj", i % 8); break;
            case 7: act = "Fail " + matchName("Obj", (i + 3) % 8); break;
            case 8: act = "Message Control: no ending yet."; break;
            case 9: act = "Money " + ps + " -300"; break;
            case 10: act = "Money " + ps + " " + std::to_string(400 + i); break;
            case 11: act = "Ping " + ps + " " + here + " " + (i % 2 ? "defend" : "attack"); break;
            // Works out the number of a trigger that starts disabled, 9k + 4 with k from 0 to 21.
            // For i = 12, k is 2 and the line enables T22. Other trigger counts need another
            // modulus than 22.
            case 12: act = "Enable T" + std::to_string(9 * ((i / 9 + 1) % 22) + 4); break;
            // The remainder runs from T0 to T198, so the trigger that ends the mission can't be
            // disabled. For i = 54, 594 % 199 gives T196.
            case 13: act = "Disable T" + std::to_string((i * 11) % (kMatchTriggers - 1)); break;
            case 14: act = "StartAI " + qs + " Hard"; break;
            case 15: act = "Camera " + here; break;
            case 16:
                act = "Train " + ps + " StationE from StationW flats 2 stand 15 carrying RifleInfantry 6 tag Riders";
                break;
            case 17: act = "Barrage " + ps + " HowitzerShell " + front + " rounds 12 over 6"; break;
            case 18: act = "Timer " + when(0.1f) + " Relief column"; break;
            case 19: act = "Track " + group; break;
            case 20: act = "Untrack " + group; break;
            case 21:
                act = "Convoy " + ps + " SupplyTruck " + (p < 4 ? "StationW" : "StationE") + " FieldHQ 400 tag Convoy";
                break;
            case 22: act = "Reveal " + ps + " " + here; break;
            case 23: act = "Conceal " + ps + " " + here; break;
            case 24: act = "Flare " + here + " Landing zone"; break;
            case 25: act = "Unflare " + here; break;
            case 26: act = "Mark " + group + " Escort"; break;
            case 27: act = "Unmark " + group; break;
            case 28:
                // Odd triggers bring aircraft in from WaveN under the tag Jets, which the start
                // fighters also carry; even ones add tanks to the seat's own group from the edge
                // area chosen for its side.
                act = i % 2 ? "Reinforce " + ps + " Striker " + there + " count 3 tag Jets from WaveN"
                            : "Reinforce " + ps + " " + tank(p) + " " + there + " count 6 tag " + group + " from " +
                                  (p < 4 ? "WaveW" : "WaveE");
                break;
            case 29: act = "Produce " + ps + " " + tank(p) + " count 3 tag " + group + " attack " + front; break;
            case 30: act = "Construct " + ps + " PowerPlant " + matchName("Base", p) + " tag Works"; break;
            case 31: act = "Attack " + ps + " " + front; break;
            case 32: act = "Patrol " + group + " " + here + " then " + there + " then " + matchName("Drop", p); break;
            case 33: act = "Guard " + group + " " + matchName("Drop", p); break;
            case 34: act = "Escort " + matchName("Group", 0) + " VIP"; break;
            case 35: act = "Hold " + group; break;
            case 36: act = std::string("BlowBridge ") + (i % 2 ? "BridgeE" : "BridgeW"); break;
            case 37: act = std::string("RebuildBridge ") + (i % 2 ? "BridgeE" : "BridgeW"); break;
            case 38: act = "Allow " + ps + " " + tank(p) + " PowerPlant"; break;
            case 39: act = "Launch 0 Front1"; break;
            default: act = "Drain " + matchName("Cache", p); break;
        }
        text += "Do = " + act + "\n";
        // Gives every odd trigger a second action, so the triggers differ in length as well as in
        // kind.
        if (i % 2 == 1) text += "Do = Message Control: report " + std::to_string(i) + ".\n";
    }
    // The last trigger completes the primary objective and ends the mission won
    // (Win before Lose: the first ending counts).
    text += "[Trigger T" + std::to_string(kMatchTriggers - 1) + "]\n";
    // Lies well after the latest gate at about 0.846, which leaves the gated triggers time to run
    // before the mission ends.
    text += "When = Time " + when(0.997f) + "\n";
    text += "Do = Complete Hold\nDo = Win\nDo = Lose\nDo = Message Control: the day is ours.\n";
    return text;
}

}  // namespace bkn::bench
