// Structures with their ghost, plinth, growth and scaffold; supply caches; rubble.
//
// Index
//   [SECTION] Structures
//   [SECTION] Supply caches
//   [SECTION] Rubble

#include "render/renderer.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

#include "data/building_def.h"
#include "data/model_def.h"
#include "data/unit_def.h"

namespace bkn {

namespace {

constexpr glm::vec4 kPlinthColour{0.58f, 0.56f, 0.52f, 1.0f};
constexpr glm::vec4 kScaffoldColour{0.85f, 0.7f, 0.15f, 1.0f};
constexpr glm::vec4 kCachePadColour{0.45f, 0.4f, 0.32f, 1.0f};
constexpr glm::vec4 kCrateEvenColour{0.48f, 0.36f, 0.2f, 1.0f};
constexpr glm::vec4 kCrateOddColour{0.55f, 0.42f, 0.24f, 1.0f};
constexpr glm::vec4 kRubblePitColour{0.3f, 0.29f, 0.27f, 1.0f};
constexpr glm::vec4 kRubbleBlockColour{0.18f, 0.17f, 0.16f, 1.0f};
constexpr glm::vec3 kStructureUp{0.0f, 1.0f, 0.0f};

// A unit box placed by base, moved by at and stretched by size.
glm::mat4 structureBox(const glm::mat4& base, const glm::vec3& at, const glm::vec3& size) {
    // The scale acts first, so size does not stretch the offset, while base turns and moves both.
    return glm::scale(glm::translate(base, at), size);
}

// The turn, in radians, acts before the move, so a thing spins about its own origin and not about
// the world's.
glm::mat4 placedOnGround(const glm::vec3& position, float angle) {
    return glm::rotate(glm::translate(glm::mat4(1.0f), position), angle, kStructureUp);
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Structures
//-----------------------------------------------------------------------------

void Renderer::drawStructure(const BuildingDef& def, const glm::vec3& position, const glm::vec4& team, float fraction,
                             const glm::vec4* ghost, float plinth, const ModelPose* pose, float heading,
                             const FactionDef* faction) {
    const ModelDef* model = def.Model;
    if (faction != nullptr) {
        for (const FactionModelRef& entry : def.FactionModel) {
            // Matches the same FactionDef object by address, not equal contents. The first match
            // wins, and a null model in it replaces the default too, leaving the structure without
            // a model.
            if (entry.faction == faction) {
                model = entry.model;
                break;
            }
        }
    }
    // The footprint's second component runs along local z, not y.
    const float w = def.Size.x;
    const float d = def.Size.y;
    const glm::mat4 base = placedOnGround(position, heading);

    if (ghost != nullptr) {
        // A ghost is a blended slab over the footprint plus the flat model in the same colour. The
        // early return skips plinth, growth and scaffold, so fraction, plinth and the caller's
        // pose have no effect on it.
        queueInstance(kPrimitiveBox, kCategoryBlended, structureBox(base, {0.0f, 0.1f, 0.0f}, {w, 0.2f, d}), *ghost);
        if (model != nullptr) {
            ModelPose still;
            still.reset();
            drawModel(*model, base, team, still, kDrawFlat, *ghost);
        }
        return;
    }

    // The plinth stands a little above the base and reaches below it by its depth and more.
    if (plinth > 0.05f && !def.Civilian && !def.Shore) {
        // For a box centred on its origin the top stays at 0.3 whatever the depth: plinth 2 gives
        // centre -1.3 and height 3.2, so it spans -2.9 to 0.3.
        queueTransform(structureBox(base, {0.0f, 0.2f - (plinth + 1.0f) * 0.5f, 0.0f}, {w, plinth + 1.2f, d}),
                       kPlinthColour);
    }

    if (model != nullptr) {
        ModelPose posed;
        posed.reset();
        if (pose != nullptr) posed = *pose;
        // The caller's pose cannot show an unfinished structure as complete; the fraction has to
        // have reached 1 as well.
        posed.complete = fraction >= 1.0f && posed.complete;
        // A structure under construction grows upwards from 5 % of its height.
        const float grown = std::min(1.0f, std::max(0.05f, fraction));
        // Only y is scaled, in the structure's own space, so the footprint keeps its full size.
        // Fraction 0 draws 5 % of the height, 0.4 draws 40 %, and values above 1 are held at 1.
        drawModel(*model, glm::scale(base, glm::vec3(1.0f, grown, 1.0f)), team, posed, kDrawNormal, glm::vec4(1.0f));
    }

    if (fraction < 1.0f) {
        // The scaffold has its full height from the start, a tenth above the finished structure,
        // and does not follow the growth. Its posts stand 0.3 inside the footprint's edges.
        const float h = def.Height * 1.1f;
        const float hx = w * 0.5f - 0.3f;
        const float hz = d * 0.5f - 0.3f;
        for (const float x : {-hx, hx}) {
            for (const float z : {-hz, hz}) {
                queueTransform(structureBox(base, {x, h * 0.5f, z}, {0.25f, h, 0.25f}), kScaffoldColour);
            }
        }
        // Beams run along local x only, at half height and at the top, on both z sides.
        for (const float y : {h * 0.5f, h}) {
            for (const float z : {-hz, hz}) {
                queueTransform(structureBox(base, {0.0f, y, z}, {w, 0.2f, 0.2f}), kScaffoldColour);
            }
        }
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Supply caches
//-----------------------------------------------------------------------------

void Renderer::drawModelAt(const ModelDef* def, const glm::vec3& position, float fill) {
    // The fill becomes a count of crates or stock nodes: NaN or a share
    // outside 0..1 would make a nonsense count.
    const float held = fill > 0.0f ? std::min(fill, 1.0f) : 0.0f;
    const glm::mat4 placed = glm::translate(glm::mat4(1.0f), position);

    // The order of the tests matters: def is checked before its file is read, and an empty file
    // name never reaches modelFor. Whatever fails here falls through to the plain boxes.
    if (def != nullptr && !def->file.empty() && modelFor(def->file).loaded) {
        ModelPose pose;
        pose.reset();
        pose.stock = held;
        drawModel(*def, placed, glm::vec4(1.0f), pose, kDrawNormal, glm::vec4(1.0f));
        return;
    }

    queueTransform(structureBox(placed, {0.0f, 0.05f, 0.0f}, {6.4f, 0.2f, 6.4f}), kCachePadColour);
    // A checkered 3 x 3 block per layer, two layers when full.
    const int32_t crates = static_cast<int32_t>(std::ceil(held * 18.0f));
    // The count is rounded up, so even a share of 0.01 shows one crate and 0.5 shows nine; at 0
    // only the pad is drawn.
    for (int32_t i = 0; i < crates; ++i) {
        const int32_t c = i % 9;
        const int32_t layer = i / 9;
        // Crate 13 has c = 4 and layer 1, so it sits in the middle at height 2.55. A step to a
        // neighbour in a row, column or layer flips the parity of layer + c, which makes the
        // checkering.
        const glm::vec3 at(static_cast<float>(c % 3 - 1) * 2.0f, static_cast<float>(layer) * 1.6f + 0.95f,
                           static_cast<float>(c / 3 - 1) * 2.0f);
        queueTransform(structureBox(placed, at, {1.7f, 1.5f, 1.7f}),
                       (layer + c) % 2 != 0 ? kCrateOddColour : kCrateEvenColour);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Rubble
//-----------------------------------------------------------------------------

void Renderer::drawRubble(const glm::vec3& position, glm::vec2 size, uint32_t seed, float angle) {
    const glm::mat4 base = placedOnGround(position, angle);
    // Centred at -1.5 and 3.3 high, the pit box shows just 0.15 above the ground and reaches 3.15
    // below it.
    queueTransform(structureBox(base, {0.0f, -1.5f, 0.0f}, {size.x, 3.3f, size.y}), kRubblePitColour);

    const glm::vec3 tumble = glm::normalize(glm::vec3(0.2f, 1.0f, 0.3f));
    for (int32_t block = 0; block < 10; ++block) {
        // The blocks come from the seed alone, so the same seed rebuilds the same heap on each
        // draw. The multiplication wraps by design, and seed is a copy, so the caller's value
        // stays as it was.
        seed = seed * 1664525u + 1013904223u;
        // Takes higher bits because the low bits of such a generator repeat after a few steps.
        // Both shares run from 0 to 1 inclusive.
        const float a = static_cast<float>((seed >> 8) & 255u) / 255.0f;
        const float b = static_cast<float>((seed >> 16) & 255u) / 255.0f;
        // Block centres stay within 0.4 of the size either way: at size.x = 10 they lie between -4
        // and 4.
        glm::mat4 m = glm::translate(base, glm::vec3((a - 0.5f) * size.x * 0.8f, 0.4f, (b - 0.5f) * size.y * 0.8f));
        m = glm::rotate(m, 3.0f * a, tumble);
        // a and b also set the turn and the size, so the ten steps of seed are all the randomness
        // used. Scaling comes before the turn, which keeps the blocks square-cornered.
        queueTransform(glm::scale(m, glm::vec3(1.5f * b + 1.2f, a + 0.6f, 1.2f * a + 1.0f)), kRubbleBlockColour);
    }
}

}  // namespace bkn
