#pragma once
// The When/Do catalogue: every condition of a When line and every action of a
// Do or Start line, with the words each takes, in the order the menus and the
// guide list them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

enum class ScriptArgKind : uint8_t {
    Player, Area, Tag, Trigger, Objective, Unit, Structure, Weapon, Number, Seconds, Count, PingKind, Difficulty,
};

struct ScriptParam {
    ScriptArgKind kind = ScriptArgKind::Player;
    std::string   label;
};

struct ScriptOption {
    std::string   word;  // its keyword in the line
    ScriptArgKind kind = ScriptArgKind::Tag;
    bool          takesCount = false;  // the value is followed by a count ("carrying UnitId n")
    std::string   label;
};

struct ScriptVerbDef {
    std::string                keyword;
    bool                       isCondition = false;  // a When line; else Do and Start lines
    std::vector<ScriptParam>   params{};
    size_t                     requiredCount = 0;  // the leading params a line must have
    std::vector<ScriptOption>  options{};
    std::optional<std::string> textLabel{};  // the line ends in a free text with this label
    std::string                help;
    std::string                group;
};

// The 60 rows, built once.
const std::vector<ScriptVerbDef>& scriptVerbCatalogue();
// The first row of the keyword (any case) on a When line or on a Do or Start line; null when none.
const ScriptVerbDef* findScriptVerb(std::string_view keyword, bool isCondition);

}  // namespace bkn
