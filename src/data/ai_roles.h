#pragma once
// Names of the computer player's structure and unit roles.

#include <string_view>

namespace bkn {

int buildingRoleOf(std::string_view name);  // 0..12, 100 for AA, -1 for none
int unitRoleOf(std::string_view name);      // 0..12, -1 for none

}  // namespace bkn
