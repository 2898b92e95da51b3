/*
 * Turns an id into spaced words; a leading Civ goes only before a capital, so "Civic" stays whole.
 */
#include "editor/tools/display_name.h"

namespace bkn {

namespace {

bool isUpper(const char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(const char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

std::string displayNameOfId(std::string_view id) {
    if (id.size() >= 4 && id.substr(0, 3) == "Civ" && isUpper(id[3])) id.remove_prefix(3);
    std::string shown;
    shown.reserve(id.size() + 4);
    for (size_t i = 0; i < id.size(); ++i) {
        // Digits and runs of capitals take no space: "T34Tank" stays whole.
        if (i > 0 && isUpper(id[i]) && isLower(id[i - 1])) shown += ' ';
        shown += id[i];
    }
    return shown;
}

}  // namespace bkn
