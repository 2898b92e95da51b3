#pragma once
// Word tables: the words a file writes for an enum's values.

#include "base/ini.h"

#include <cstddef>
#include <span>
#include <string_view>

namespace bkn {

// Index of word in the table (compared without case), or -1.
inline int wordIndex(std::span<const char* const> table, std::string_view word) {
    for (size_t i = 0; i < table.size(); ++i)
        if (equalsNoCase(word, table[i])) return int(i);
    return -1;
}

}  // namespace bkn
