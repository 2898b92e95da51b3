// A command's words in replay text, and the number words they are made of.

#include "sim/command.h"

namespace bkn {

const char* commandKindWord(CommandKind) { return "?"; }

std::string commandToText(const Command&) { return {}; }

bool parseCommand(const Rules&, std::string_view text, Command&, std::string& message) {
    message = "short command: " + std::string(text);
    return false;
}

std::string entityToText(Entity) { return "-"; }

std::string floatToHexText(float) { return {}; }

bool parseFloatWord(std::string_view, float&) { return false; }

}  // namespace bkn
