#pragma once
// Definition ids as the user reads them.

#include <string>
#include <string_view>

namespace bkn {

// A definition id as the user reads it: "CivHouseSmall" gives "House Small".
std::string displayNameOfId(std::string_view id);

}  // namespace bkn
