// The prop themes and the theme filter combo.

#include "editor/app/prop_themes.h"

#include "editor/app/editor_app.h"

namespace bkn {

const std::array<const char*, kPropThemeCount> kPropThemeNames = {};

std::string propLabel(const ModelDef&) { return {}; }
int32_t propThemeOrder(const ModelDef&) { return 17; }
int32_t propThemeOf(std::string_view) { return 17; }
bool idContainsAnyOf(std::string_view, const std::vector<std::string_view>&) { return false; }

bool MapEditorApp::drawPropThemes(const char*, uint32_t&, const std::vector<int32_t>&) { return false; }

}  // namespace bkn
