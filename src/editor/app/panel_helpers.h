#pragma once
// Small helpers the editor's panels share.

#include <string_view>

namespace bkn {

// needle anywhere in text, folding only A..Z; an empty needle is always found.
bool containsNoCase(std::string_view text, std::string_view needle);

}  // namespace bkn
