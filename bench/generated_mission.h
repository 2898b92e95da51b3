#pragma once
// A generated mission file for the mission benchmarks: one [Mission] on Kessel
// with 200 areas, then 5,000 [Trigger] sections of 10,000 When and Do lines
// that name the areas, 1,000 tags and one another by After and Enable.

#include <string>

namespace bkn::bench {

constexpr int kGeneratedAreas    = 200;
constexpr int kGeneratedTriggers = 5000;
constexpr int kGeneratedTags     = 1000;

inline std::string generatedMission() {
    std::string text = "[Mission Generated]\nMap = Kessel\nPlayer = AtlanticCompact Human\nPlayer = RedDirectorate AI\n";
    for (int a = 0; a < kGeneratedAreas; ++a)
        text += "Area = A" + std::to_string(a) + " " + std::to_string(10 + a * 3) + " " + std::to_string(700 - a * 2) +
                " 25\n";
    for (int t = 0; t < kGeneratedTriggers; ++t) {
        const std::string area = "A" + std::to_string((t * 7) % kGeneratedAreas);
        const std::string tag  = "G" + std::to_string(t % kGeneratedTags);
        text += "[Trigger T" + std::to_string(t) + "]\n";
        switch (t % 4) {
            case 0: text += "When = After T" + std::to_string((t + 1) % kGeneratedTriggers) + " 30\n"; break;
            case 1: text += "When = Inside 1 " + area + " 3 tag " + tag + "\n"; break;
            case 2: text += "When = Dead " + tag + " 2\n"; break;
            default: text += "When = Time " + std::to_string(t) + "\n"; break;
        }
        switch (t % 3) {
            case 0: text += "Do = Enable T" + std::to_string((t * 13) % kGeneratedTriggers) + "\n"; break;
            case 1: text += "Do = Spawn 1 T72B " + area + " count 3 tag " + tag + "\n"; break;
            default: text += "Do = Move " + tag + " " + area + "\n"; break;
        }
    }
    return text;
}

}  // namespace bkn::bench
