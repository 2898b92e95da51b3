/*
 * Reads the texture layers for grounds, pavings and ground variants. The [Ground] and [Paving]
 * sections use their id as a fixed name whose table index picks the layer to overwrite, while a
 * [GroundVariant] adds a record that names its ground by key. All three pass through
 * readGroundLayer, which keeps the value already in a field when its key is absent, so the layer
 * must hold its defaults beforehand.
 */
#include "data/ground_def.h"

#include "data/rules.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>
#include <array>

namespace bkn {

namespace {

// The order must follow the kGround constants, because the index found is used directly as the
// slot in groundLayers: "mud" gives 3, which is kGroundMud.
constexpr std::array<const char*, kGroundKinds> kGroundNames = {"Grass", "Dirt", "Rock", "Mud", "Ledge"};
// Same rule with the kPaving constants and pavingLayers.
constexpr std::array<const char*, kPavingKinds> kPavingNames = {"Concrete", "Tarmac", "Ford"};

// N comes from the array passed in, so one search serves both tables. Letter case is ignored and
// -1 means no match.
template <size_t N>
int32_t indexOfName(const std::array<const char*, N>& names, const std::string& name) {
    for (size_t i = 0; i < N; ++i)
        if (equalsNoCase(names[i], name)) return int32_t(i);
    return -1;
}

void readLayerFile(SectionReader& r, const std::string& dataFolder, const char* key, std::string& path) {
    if (const IniEntry* e = r.find(key)) path = dataFilePath(r, dataFolder, *e);
}

// Reads the texture keys shared by the three section types into a layer that
// holds its defaults.
void readGroundLayer(SectionReader& r, const std::string& dataFolder, GroundLayer& layer) {
    readLayerFile(r, dataFolder, "Texture", layer.Texture);
    readLayerFile(r, dataFolder, "Normal", layer.Normal);
    readLayerFile(r, dataFolder, "Surface", layer.Surface);
    layer.NormalStrength = r.getNumber("NormalStrength", layer.NormalStrength);
    if (const IniEntry* e = r.find("Roughness")) {
        const std::vector<std::string> words = splitValueWords(e->value);
        // Both numbers are needed; with any other count the error is reported and the pair keeps
        // its default.
        if (words.size() == 2) layer.Roughness = {r.parseNumber(words[0], *e), r.parseNumber(words[1], *e)};
        else r.entryError(*e, "expected two numbers (low high)");
    }
    layer.Tile = r.getNumber("Tile", layer.Tile);
    layer.Saturation = r.getNumber("Saturation", layer.Saturation);
    layer.Tint = r.getColour("Tint", layer.Tint, false);
}

}  // namespace

int32_t groundKindOf(const std::string& name) { return indexOfName(kGroundNames, name); }

void readGroundSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    const int32_t kind = groundKindOf(section.id);
    // Has to come before the layer is picked, since -1 turned into an array index would lie far
    // out of range. The keys of such a section are not looked at.
    if (kind < 0) {
        r.fail(section.line, "ground must be Grass, Dirt, Rock, Mud or Ledge");
        return;
    }
    GroundLayer& layer = load.rules.groundLayers[size_t(kind)];
    layer = GroundLayer{};  // only the last section of a kind counts
    readGroundLayer(r, load.dataFolder, layer);
    layer.PatchAmount = r.getNumber("PatchAmount", layer.PatchAmount);
    layer.PatchTint = r.getColour("PatchTint", layer.PatchTint, false);
    r.checkUnknownKeys();
}

void readPavingSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    const int32_t kind = indexOfName(kPavingNames, section.id);
    if (kind < 0) {
        r.fail(section.line, "paving must be Concrete, Tarmac or Ford");
        return;
    }
    GroundLayer& layer = load.rules.pavingLayers[size_t(kind)];
    // Drops what an earlier section of this paving set, so keys absent here fall back to the
    // defaults.
    layer = GroundLayer{};
    readGroundLayer(r, load.dataFolder, layer);
    r.checkUnknownKeys();
}

void readGroundVariantSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    RecordList<GroundVariantDef>& variants = load.rules.groundVariants;
    // Added before its ground is checked, so the count below includes this record.
    GroundVariantDef& v = variants.add(section.id);

    v.ground = groundKindOf(r.getString("Ground", ""));
    if (v.ground < 0) {
        r.fail(section.line, "Ground must be Grass, Dirt, Rock, Mud or Ledge");
    } else {
        const auto sameGround = [&](const GroundVariantDef& other) { return other.ground == v.ground; };
        // Hence > and not >=: with a limit of 3, the third variant of a ground counts 3 and
        // passes, the fourth counts 4 and is reported. Reading goes on after either failure, so
        // the other keys are checked too.
        if (std::count_if(variants.begin(), variants.end(), sameGround) > kMaxVariantsPerGround)
            r.fail(section.line, "at most " + std::to_string(kMaxVariantsPerGround) + " variants per ground");
    }
    readGroundLayer(r, load.dataFolder, v.layer);
    v.Patch = std::max(1.0f, r.getNumber("Patch", v.Patch));
    v.Share = std::clamp(r.getNumber("Share", v.Share), 0.0f, 1.0f);
    v.Wet   = std::clamp(r.getNumber("Wet", v.Wet), -1.0f, 1.0f);
    v.Dry   = std::clamp(r.getNumber("Dry", v.Dry), -1.0f, 1.0f);
    // Woods has twice the span of Wet and Dry: 1.5 stays here but would become 1 there.
    v.Woods = std::clamp(r.getNumber("Woods", v.Woods), -2.0f, 2.0f);
    r.checkUnknownKeys();
}

}  // namespace bkn
