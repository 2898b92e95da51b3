#pragma once
// The 18 themes of the prop lists: which theme a prop model is in, and its label.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bkn {

struct ModelDef;

constexpr int32_t kPropThemeCount = 18;
extern const std::array<const char*, kPropThemeCount> kPropThemeNames;

// The model's Name, else a display name made of its id.
std::string propLabel(const ModelDef& model);
// Its Theme text's theme when that names one, else the theme of its id.
int32_t     propThemeOrder(const ModelDef& model);
// The theme of a model id by the id alone.
int32_t     propThemeOf(std::string_view id);
// At least one non-empty word occurs in the id, ignoring case.
bool        idContainsAnyOf(std::string_view id, const std::vector<std::string_view>& words);

}  // namespace bkn
