#pragma once
// Word tables: the words a file writes for an enum's values; counts in words.

#include "base/ini.h"

#include <cstddef>
#include <span>
#include <string>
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

// A count with its noun in the number it takes: "1 objective", "0 objectives".
inline std::string countOf(size_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + ' ' + std::string(count == 1 ? one : many);
}

}  // namespace bkn
