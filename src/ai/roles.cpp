/*
 * Both lookups ignore their text and return -1 for any input.
 */
#include "ai/roles.h"

namespace bkn {

int buildingRoleOf(std::string_view) { return -1; }
int unitRoleOf(std::string_view) { return -1; }

}  // namespace bkn
