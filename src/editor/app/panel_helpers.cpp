#include "editor/app/panel_helpers.h"

namespace bkn {

namespace {
char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool containsNoCase(std::string_view text, std::string_view needle) {
    if (needle.size() > text.size()) return false;
    for (size_t start = 0; start + needle.size() <= text.size(); ++start) {
        size_t i = 0;
        while (i < needle.size() && foldAscii(text[start + i]) == foldAscii(needle[i])) ++i;
        if (i == needle.size()) return true;
    }
    return false;
}

}  // namespace bkn
