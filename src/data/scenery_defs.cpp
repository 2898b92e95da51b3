/*
 * Fills the clutter list and the five single-settings records from their ini sections. Each reader
 * wraps its section in a SectionReader tied to load.error, then asks for each key with the field's
 * present value as the fallback, so a missing key leaves the default. The loader calls these
 * readers in its file-order pass, after the [Model] sections, so model names can be resolved here.
 * A failed check does not end a reader; the loader looks at load.error once the reader returns and
 * stops the load there.
 */
#include "data/scenery_defs.h"

#include "data/def_refs.h"
#include "data/ground_def.h"
#include "data/rules.h"
#include "base/numbers.h"
#include "base/section_reader.h"
#include "data/section_readers.h"

#include <algorithm>
#include <array>

namespace bkn {

// Index of this file:
// [SECTION] [Clutter]
// [SECTION] [Cliffs], [Landform], [Outskirts], [Shore], [Scenery]

namespace {


// The order must match the kClutterPaint values counted from 0, because the index found here is
// stored as the channel: "Woods" is at index 2, which is kClutterPaintWoods.
constexpr std::array<const char*, 7> kPaintNames = {"Road", "Stream", "Woods", "Town", "Fields", "Thicket", "Rock"};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] [Clutter]
// ---------------------------------------------------------------------------

void readClutterSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    // A repeated id adds another layer instead of overwriting the first: the second [Clutter] with
    // the same id gets the second record made for it. The record comes back reset to its defaults,
    // and its address stays fixed while more are added.
    ClutterDef& c = load.rules.clutter.add(section.id);

    resolveModelList(r, load.rules, "Models", c.models);
    if (c.models.empty()) r.fail(section.line, "Models is required");

    c.ground = groundKindOf(r.getString("Ground", "Grass"));
    // A missing key counts as Grass, so a negative index means a name was given that is not a
    // ground kind. The index is then put back to a valid one, so the record holds no negative
    // ground even though the load fails.
    if (c.ground < 0) {
        r.fail(section.line, "Ground must be Grass, Dirt, Rock, Mud or Ledge");
        c.ground = kGroundGrass;
    }
    c.Density   = r.getNumber("Density", c.Density);
    c.MinShare  = r.getNumber("MinShare", c.MinShare);
    c.MaxSlope  = r.getNumber("MaxSlope", c.MaxSlope);
    c.Clump     = r.getNumber("Clump", c.Clump);
    c.ClumpSize = r.getNumber("ClumpSize", c.ClumpSize);
    c.NearWater = r.getNumber("NearWater", c.NearWater);

    c.paint = kClutterPaintNone;
    // Without the key the layer stays tied to no channel. Names match in any case, so "woods"
    // gives 2; an unknown name is an error and leaves kClutterPaintNone.
    if (const IniEntry* e = r.find("Paint")) {
        const auto it = std::find_if(kPaintNames.begin(), kPaintNames.end(),
                                     [&](const char* name) { return equalsNoCase(name, e->value); });
        if (it != kPaintNames.end()) c.paint = int32_t(it - kPaintNames.begin());
        else r.entryError(*e, "expected Road, Stream, Woods, Town, Fields, Thicket or Rock");
    }
    c.Scale   = r.getTwoNumbers("Scale", c.Scale);
    c.Range   = r.getNumber("Range", c.Range);
    c.Wet     = r.getTwoNumbers("Wet", c.Wet);
    c.Dry     = r.getTwoNumbers("Dry", c.Dry);
    c.Channel = r.getNumber("Channel", c.Channel);

    if (!within(c.Density, 0.0f, 200.0f)) r.fail(section.line, "Density must be 0..200 per 1000 m2");
    // Written as a negated comparison so that a NaN, which compares false with everything, is
    // refused along with values below 2.
    if (!(c.ClumpSize >= 2.0f)) r.fail(section.line, "ClumpSize must be at least 2 m");
    // Gets no list of known names, so it has to stay after the last key is asked for.
    r.checkUnknownKeys();
}

// ---------------------------------------------------------------------------
// [SECTION] [Cliffs], [Landform], [Outskirts], [Shore], [Scenery]
// ---------------------------------------------------------------------------

// Single settings: every section starts from the defaults, so the last one decides.

void readCliffsSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    CliffSettings& c = load.rules.cliffs;
    c = CliffSettings{};
    c.Roughness      = r.getNumber("Roughness", c.Roughness);
    c.LedgeReach     = r.getNumber("LedgeReach", c.LedgeReach);
    c.LedgeAmount    = r.getNumber("LedgeAmount", c.LedgeAmount);
    c.Strata         = r.getNumber("Strata", c.Strata);
    c.Cavity         = r.getNumber("Cavity", c.Cavity);
    c.BlendSharpness = r.getNumber("BlendSharpness", c.BlendSharpness);
    // Values outside these ranges fail the load with a message, unlike the [Landform] amounts,
    // which are clamped.
    if (!within(c.Roughness, 0.0f, 2.0f)) r.fail(section.line, "Roughness must be 0..2 m");
    if (!within(c.LedgeReach, 0.0f, 20.0f)) r.fail(section.line, "LedgeReach must be 0..20 m");
    r.checkUnknownKeys();
}

void readLandformSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    LandformSettings& l = load.rules.landform;
    l = LandformSettings{};
    l.WetTint     = r.getColour("WetTint", l.WetTint, false);
    l.DryTint     = r.getColour("DryTint", l.DryTint, false);
    // From here on, numbers outside the range are pulled to its nearest end without an error:
    // DryAmount = 1.7 becomes 1, and Warp = -2 becomes 0.
    l.DryAmount   = std::clamp(r.getNumber("DryAmount", l.DryAmount), 0.0f, 1.0f);
    l.ChannelMud  = std::clamp(r.getNumber("ChannelMud", l.ChannelMud), 0.0f, 1.0f);
    l.HollowShade = std::clamp(r.getNumber("HollowShade", l.HollowShade), 0.0f, 1.0f);
    l.Warp        = std::clamp(r.getNumber("Warp", l.Warp), 0.0f, 8.0f);
    l.MarshAt     = std::clamp(r.getNumber("MarshAt", l.MarshAt), 0.0f, 1.0f);
    l.Marsh       = std::clamp(r.getNumber("Marsh", l.Marsh), 0.0f, 1.0f);
    r.checkUnknownKeys();
}

void readOutskirtsSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    OutskirtsSettings& o = load.rules.outskirts;
    o = OutskirtsSettings{};
    o.Reach       = r.getNumber("Reach", o.Reach);
    o.FarHills    = r.getNumber("FarHills", o.FarHills);
    o.Forest      = r.getNumber("Forest", o.Forest);
    o.Fields      = r.getNumber("Fields", o.Fields);
    o.TreeRange   = r.getNumber("TreeRange", o.TreeRange);
    o.TreeSpacing = r.getNumber("TreeSpacing", o.TreeSpacing);
    o.Dim         = r.getNumber("Dim", o.Dim);
    if (!within(o.Reach, 0.0f, 3.0f)) r.fail(section.line, "Reach must be 0..3 map widths");
    if (!within(o.Forest, 0.0f, 1.0f)) r.fail(section.line, "Forest must be 0..1");
    if (!within(o.Fields, 0.0f, 1.0f)) r.fail(section.line, "Fields must be 0..1");
    // The negated form also refuses a NaN. A spacing of 3 fails the load and is not raised to 4.
    if (!(o.TreeSpacing >= 4.0f)) r.fail(section.line, "TreeSpacing must be at least 4 m");
    if (!within(o.Dim, 0.0f, 1.0f)) r.fail(section.line, "Dim must be 0..1");
    r.checkUnknownKeys();
}

void readShoreSection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    ShoreSettings& s = load.rules.shore;
    s = ShoreSettings{};
    s.FoamDepth   = r.getNumber("FoamDepth", s.FoamDepth);
    s.FoamOpacity = r.getNumber("FoamOpacity", s.FoamOpacity);
    s.WetBand     = r.getNumber("WetBand", s.WetBand);
    s.WetDarken   = r.getNumber("WetDarken", s.WetDarken);
    r.checkUnknownKeys();
}

void readScenerySection(SectionLoad& load, const IniSection& section) {
    SectionReader r(section, load.error);
    ScenerySettings& s = load.rules.scenery;
    s = ScenerySettings{};
    // Both lists were emptied by the reset above, so a later [Scenery] section replaces the trees
    // and rocks of an earlier one and does not add to them.
    resolveModelList(r, load.rules, "Trees", s.trees);
    resolveModelList(r, load.rules, "Rocks", s.rocks);
    // The counts default to 0, so naming models in Trees or Rocks does not set a count by itself.
    s.TreeCount  = r.getInt("TreeCount", s.TreeCount);
    s.RockCount  = r.getInt("RockCount", s.RockCount);
    s.ScaleRange = r.getTwoNumbers("ScaleRange", s.ScaleRange);
    r.checkUnknownKeys();
}

}  // namespace bkn
