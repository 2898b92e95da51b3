#pragma once
// Word tables: the words a file writes for an enum's values.

#include "base/ini.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace bkn {

// 0-9, a-f or A-F.
constexpr bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Index of word in the table (compared without case), or -1.
inline int wordIndex(std::span<const char* const> table, std::string_view word) {
    for (size_t i = 0; i < table.size(); ++i)
        if (equalsNoCase(word, table[i])) return int(i);
    return -1;
}

}  // namespace bkn
