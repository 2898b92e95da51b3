/*
 * Converts a Player value to fields and back. The value is a faction and a kind, then key and word
 * pairs in any order; text() writes the pairs in one fixed order and leaves out settings that are
 * still at their defaults, except base.
 */
#include "editor/mission/mission_player_line.h"

#include <cstdio>
#include <vector>

#include "base/ini.h"
#include "base/numbers.h"

namespace bkn {

bool MissionPlayerLine::parse(std::string_view value) {
    const std::vector<std::string> words = splitValueWords(value);
    // Two leading words plus whole pairs give an even count: "AtlanticCompact Human team 1" has 4
    // words, and a key without its word makes it odd.
    if (words.size() < 2 || words.size() % 2 != 0) return false;
    // Fields the value does not name keep their defaults; a refused value
    // leaves this line as it was.
    MissionPlayerLine read;
    read.faction = words[0];
    read.kind    = words[1];
    for (size_t i = 2; i < words.size(); i += 2) {
        const std::string& key  = words[i];
        const std::string& word = words[i + 1];
        if (equalsNoCase(key, "team")) read.team = leadingInt(word);
        else if (equalsNoCase(key, "money")) read.money = leadingInt(word);
        else if (equalsNoCase(key, "start")) read.start = leadingInt(word);
        else if (equalsNoCase(key, "base")) read.base = equalsNoCase(word, "yes");
        else if (equalsNoCase(key, "difficulty")) read.difficulty = word;
        else if (equalsNoCase(key, "persona")) read.persona = word;
        else if (equalsNoCase(key, "income")) {
            size_t used = 0;
            read.income = leadingFloat(word, used);
        } else {
            // One unknown key refuses the whole value, so text() can't later drop a setting that
            // has no field here.
            return false;
        }
    }
    *this = std::move(read);
    return true;
}

std::string MissionPlayerLine::text() const {
    std::string out = faction + " " + kind;
    if (team > 0) out += " team " + std::to_string(team);
    out += base ? " base yes" : " base no";
    if (money >= 0) out += " money " + std::to_string(money);
    if (start >= 0) out += " start " + std::to_string(start);
    // Only a computer player has a difficulty and a persona.
    const bool computer = equalsNoCase(kind, "AI");
    if (!difficulty.empty() && computer) out += " difficulty " + difficulty;
    if (!persona.empty() && computer) out += " persona " + persona;
    // An exact compare works because 1.0f is the untouched default; 1.5 is written as " income
    // 1.5".
    if (income != 1.0f) {
        char factor[32];
        std::snprintf(factor, sizeof(factor), " income %g", double(income));
        out += factor;
    }
    return out;
}

}  // namespace bkn
