// The instance queue, model drawing with its fallback shapes, and a model
// file's fit into its definition's space.
//
// Index
//   [SECTION] Instance queue
//   [SECTION] Model drawing
//   [SECTION] Fit and footprint

#include "render/renderer.h"

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "data/building_def.h"
#include "data/model_def.h"
#include "data/unit_def.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Instance queue
//-----------------------------------------------------------------------------

namespace {

// Plain copies of glm's column-major floats. The byte counts come from the instance's arrays, so
// those must hold no more than the glm values do.
MeshInstance makeInstance(const glm::mat4& matrix, const glm::vec4& colour, const glm::vec4& params) {
    MeshInstance instance;
    std::memcpy(instance.model, glm::value_ptr(matrix), sizeof(instance.model));
    std::memcpy(instance.color, glm::value_ptr(colour), sizeof(instance.color));
    std::memcpy(instance.extra, glm::value_ptr(params), sizeof(instance.extra));
    return instance;
}

// Records one draw instead of queueing it. A null part means a basic shape, picked by primitive;
// otherwise primitive has no meaning.
CapturedInstance makeCaptured(GpuPrimitive* part, int32_t primitive, int32_t category, const glm::mat4& matrix,
                              const glm::vec4& colour, const glm::vec4& params) {
    CapturedInstance captured;
    captured.part = part;
    captured.primitive = primitive;
    captured.category = category;
    std::memcpy(captured.matrix, glm::value_ptr(matrix), sizeof(captured.matrix));
    std::memcpy(captured.colour, glm::value_ptr(colour), sizeof(captured.colour));
    std::memcpy(captured.params, glm::value_ptr(params), sizeof(captured.params));
    return captured;
}

}  // namespace

void Renderer::queueInstance(int32_t primitive, int32_t category, const glm::mat4& matrix, const glm::vec4& colour) {
    // Both numbers index the 3 x 3 table of lists below, so anything outside 0..2 is dropped,
    // before capture as well.
    if (primitive < 0 || primitive > 2 || category < 0 || category > 2) return;
    // While a capture list is set, draws go there and not into the frame's queues.
    if (captureList != nullptr) {
        captureList->push_back(makeCaptured(nullptr, primitive, category, matrix, colour, glm::vec4(0.0f)));
        return;
    }
    primitiveInstances[primitive][category].push_back(makeInstance(matrix, colour, glm::vec4(0.0f)));
}

void Renderer::queueTransform(const glm::mat4& matrix, const glm::vec4& colour) {
    queueInstance(kPrimitiveBox, kCategoryOpaque, matrix, colour);
}

void Renderer::queueInstanceWithParams(GpuPrimitive* part, int32_t category, const glm::mat4& matrix,
                                       const glm::vec4& colour, const glm::vec4& params) {
    // A null part is dropped here because in a captured instance it would read as a basic shape.
    if (part == nullptr || category < 0 || category > 2) return;
    if (captureList != nullptr) {
        captureList->push_back(makeCaptured(part, 0, category, matrix, colour, params));
        return;
    }
    // Instances are grouped by category and then by part, so all copies of one part lie together
    // in one list.
    meshInstances[category][part].push_back(makeInstance(matrix, colour, params));
}

//-----------------------------------------------------------------------------
// [SECTION] Model drawing
//-----------------------------------------------------------------------------

namespace {

constexpr glm::vec4 kFallbackGlow{0.4f, 0.9f, 1.0f, 0.8f};

// The file a pose draws: the far file when asked and given, else the main
// file or a variant chosen by the seed (the main file counts as choice 0).
const std::string& modelFileFor(const ModelDef& def, const ModelPose& pose) {
    // A far pose without a far file goes on to the usual choice below.
    if (pose.far && !def.farFile.empty()) return def.farFile;
    if (def.variants.empty()) return def.file;
    // With two variants the remainder is 0..2: seed 6 picks the main file, seed 7 the first
    // variant. The same seed gives the same file each time as long as the list keeps its length.
    const uint32_t k = pose.variantSeed % static_cast<uint32_t>(def.variants.size() + 1);
    return k == 0 ? def.file : def.variants[k - 1];
}

glm::vec4 fallbackPartColour(const ModelPart& part, const glm::vec4& team, int32_t mode) {
    glm::vec4 c = part.colour;
    switch (part.colourMode) {
        case PartColour::Team: c = team; break;
        // A team channel of 1 becomes 0.8 and one of 0 becomes 0.1, so even black keeps some tone.
        // TeamLight likewise maps 0..1 to 0.35..1.
        case PartColour::TeamDark: c = glm::vec4(glm::vec3(team) * 0.7f + 0.1f, 1.0f); break;
        case PartColour::TeamLight: c = glm::vec4(glm::vec3(team) * 0.65f + 0.35f, 1.0f); break;
        default: break;
    }
    // Applied last, so it darkens whichever colour was chosen: white ends at 0.21 and black at
    // 0.06.
    if (mode == kDrawCharred) c = glm::vec4(glm::vec3(c) * 0.15f + 0.06f, 1.0f);
    return c;
}

}  // namespace

// Draws the model file when it loads, else the definition's own shapes. A far file or variant that
// fails also ends at those shapes, not at the main file. modelFor remembers failures, so the
// attempt costs only a lookup on later calls.
void Renderer::drawModel(const ModelDef& def, const glm::mat4& matrix, const glm::vec4& team, const ModelPose& pose,
                         int32_t mode, const glm::vec4& flat) {
    const std::string& path = modelFileFor(def, pose);
    if (!path.empty()) {
        const GpuModel& model = modelFor(path);
        if (model.loaded) {
            poseModelNodes(*this, def, model, matrix, team, pose, mode, flat);
            return;
        }
    }

    // The definition's own shapes. Parents come before their children, which
    // the game data guarantees; a node that breaks it hangs from the model.
    thread_local std::vector<glm::mat4> nodes;  // kept between calls to spare the allocation
    // assign overwrites what the last call left and fits the list to this definition.
    nodes.assign(def.nodes.size(), glm::mat4(1.0f));
    for (size_t i = 0; i < def.nodes.size(); ++i) {
        const ModelNode& node = def.nodes[i];
        const bool hasParent = node.parent >= 0 && static_cast<size_t>(node.parent) < i;
        // The pivot is moved to first, so that the turret's rotation turns about it.
        glm::mat4 n = glm::translate(hasParent ? nodes[static_cast<size_t>(node.parent)] : matrix, node.pivot);
        if (node.drive == NodeDrive::Turret) {
            n = glm::rotate(n, pose.yaw, glm::vec3(0.0f, 1.0f, 0.0f));
        } else if (node.drive == NodeDrive::Recoil) {
            // Slides back along the node's own -z by the square of the recoil: 0.5 with a distance
            // of 0.4 gives 0.1, a full 1 gives 0.4.
            n = glm::translate(n, glm::vec3(0.0f, 0.0f, -pose.recoil * pose.recoil * node.recoilDistance));
        }
        // Stored with its drive applied, so children turn and slide along with it.
        nodes[i] = n;
    }

    for (const ModelPart& part : def.parts) {
        if (part.when == PartWhen::Loaded && !pose.loaded) continue;
        if (part.when == PartWhen::Complete && !pose.complete) continue;
        const bool onNode = part.node >= 0 && static_cast<size_t>(part.node) < nodes.size();
        // A part whose node index is out of range hangs from the model itself.
        const glm::mat4 world = (onNode ? nodes[static_cast<size_t>(part.node)] : matrix) * part.transform;
        // The shape's value is used directly as the primitive number, so the two orders must
        // agree; queueInstance drops values above 2.
        const int32_t shape = static_cast<int32_t>(part.shape);
        // Tested first, so a flat draw paints glowing parts in the same single colour as the rest.
        if (mode == kDrawFlat) {
            queueInstance(shape, kCategoryBlended, world, flat);
        } else if (part.colourMode == PartColour::Glow) {
            // Glow parts are left out in every mode but the normal one, so a charred model does
            // not shine.
            if (mode == kDrawNormal) queueInstance(shape, kCategoryAdditive, world, kFallbackGlow);
        } else {
            queueInstance(shape, kCategoryOpaque, world, fallbackPartColour(part, team, mode));
        }
    }
}

// Draws a unit or building at rest. The unit wins when both are given, and with neither nothing is
// drawn.
void Renderer::drawUnit(const UnitDef* unit, const BuildingDef* building, const glm::vec3& position,
                        const glm::vec4& colour, float scale, const glm::vec4* ghost, float tilt, float heading) {
    const ModelDef* model = nullptr;
    glm::vec2 footprint(0.0f);  // width along x, depth along z
    if (unit != nullptr) {
        model = unit->Model;
        // Length runs along z, which is the second component here.
        footprint = glm::vec2(unit->Width, unit->Length);
    } else if (building != nullptr) {
        model = building->Model;
        footprint = building->Size;
    } else {
        return;
    }

    const glm::mat4 placed =
        glm::rotate(glm::translate(glm::mat4(1.0f), position), heading, glm::vec3(0.0f, 1.0f, 0.0f));
    // Comes before the model check, so a definition without a model still shows its footprint. The
    // slab follows position and heading but not tilt or scale.
    if (ghost != nullptr) {
        const glm::mat4 slab = glm::scale(glm::translate(placed, glm::vec3(0.0f, 0.1f, 0.0f)),
                                          glm::vec3(footprint.x, 0.2f, footprint.y));
        queueInstance(kPrimitiveBox, kCategoryBlended, slab, *ghost);
    }
    if (model == nullptr) return;
    // Acts on a point from right to left: scale, tilt about the model's own x axis, then heading
    // and position.
    const glm::mat4 matrix = glm::scale(glm::rotate(placed, tilt, glm::vec3(1.0f, 0.0f, 0.0f)), glm::vec3(scale));
    ModelPose pose;
    pose.reset();
    drawModel(*model, matrix, colour, pose, kDrawNormal, glm::vec4(1.0f));
}

//-----------------------------------------------------------------------------
// [SECTION] Fit and footprint
//-----------------------------------------------------------------------------

glm::mat4 modelFitTransform(const ModelDef& def, const GpuModel& model, float& scale) {
    constexpr float kDegrees = 0.017453292f;
    // A point is turned about z first, then x, then y; changing the order changes the result once
    // two angles are set.
    const glm::mat4 rotation = glm::rotate(glm::mat4(1.0f), def.rotate.y * kDegrees, glm::vec3(0.0f, 1.0f, 0.0f)) *
                               glm::rotate(glm::mat4(1.0f), def.rotate.x * kDegrees, glm::vec3(1.0f, 0.0f, 0.0f)) *
                               glm::rotate(glm::mat4(1.0f), def.rotate.z * kDegrees, glm::vec3(0.0f, 0.0f, 1.0f));

    float s = def.scale;
    glm::vec3 shift(0.0f);
    // A fit above 0 replaces the definition's scale: the wider horizontal side is brought to that
    // size. A rotated box of 3 x 2 x 12 with a fit of 6 gives a scale of 0.5; height has no say.
    if (def.fit > 0.0f) {
        const glm::vec3& a = model.asset.boundsMin;
        const glm::vec3& b = model.asset.boundsMax;
        glm::vec3 low(std::numeric_limits<float>::max());
        glm::vec3 high(-std::numeric_limits<float>::max());
        // Bits 0, 1 and 2 of the counter pick the far end in x, y and z, so corner 5 is (b.x, a.y,
        // b.z). All eight are turned, since after a rotation any of them may be the outermost.
        for (int32_t corner = 0; corner < 8; ++corner) {
            const glm::vec3 p((corner & 1) != 0 ? b.x : a.x, (corner & 2) != 0 ? b.y : a.y,
                              (corner & 4) != 0 ? b.z : a.z);
            const glm::vec3 q = glm::vec3(rotation * glm::vec4(p, 1.0f));
            low = glm::min(low, q);
            high = glm::max(high, q);
        }
        const float widest = std::max(high.x - low.x, high.z - low.z);
        // A model with no horizontal extent keeps scale 1 instead of dividing by zero.
        s = widest > 0.000001f ? def.fit / widest : 1.0f;
        // Centres the turned box on x and z and sets its lowest point at y 0; a low.y of -0.5
        // lifts it by 0.5.
        shift = glm::vec3(-(low.x + high.x) * 0.5f, -low.y, -(low.z + high.z) * 0.5f);
    }
    scale = s;
    // Read from right to left: rotate, shift, scale, offset. The shift was measured after rotation
    // and before scaling, so it has to sit between them, and the offset stays in the definition's
    // units.
    return glm::translate(glm::mat4(1.0f), def.offset) * glm::scale(glm::mat4(1.0f), glm::vec3(s)) *
           glm::translate(glm::mat4(1.0f), shift) * rotation;
}

ModelFootprint modelFootprint(Renderer& renderer, const ModelDef& def) {
    ModelFootprint footprint;
    // Measured on the main file only, not on variants or the far file. The footprint keeps its
    // defaults if that is missing or fails to load.
    if (def.file.empty()) return footprint;
    const GpuModel& model = renderer.modelFor(def.file);
    if (!model.loaded) return footprint;
    float s = 1.0f;
    // Called for the scale alone; the track and wheel sizes are in the file's units until
    // multiplied by it.
    modelFitTransform(def, model, s);
    // Tracks need both sides and go before wheels. Nodes at x -1.2 and 1.2 with a scale of 0.5
    // give a half gauge of 0.6.
    if (model.trackLNode >= 0 && model.trackRNode >= 0) {
        footprint.tracked = true;
        footprint.halfGauge = std::fabs(model.trackLX - model.trackRX) * 0.5f * s;
        footprint.width = model.trackWidth * s;
    } else if (model.wheelCount > 0) {
        footprint.wheeled = true;
        footprint.halfGauge = model.wheelHalfTrack * s;
        // Wheel width is not measured: it is a fixed 0.4 in the file's units.
        footprint.width = 0.4f * s;
    }
    return footprint;
}

// Builds a frame that stands along up and faces yaw as nearly as that allows. The up vector must
// have length 1, as it is used unscaled, and must not lie along the heading, where the cross
// product is zero and cannot be normalised.
glm::mat4 frameFromYawAndUp(glm::vec3 point, float yaw, glm::vec3 up) {
    const glm::vec3 f(std::sin(yaw), 0.0f, std::cos(yaw));
    // With up along y and yaw 0, f is +z, right comes out as +x and forward as +z. On a slope the
    // second cross product tips forward until it is square to up.
    const glm::vec3 right = glm::normalize(glm::cross(up, f));
    const glm::vec3 forward = glm::cross(right, up);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(right, 0.0f);
    m[1] = glm::vec4(up, 0.0f);
    m[2] = glm::vec4(forward, 0.0f);
    m[3] = glm::vec4(point, 1.0f);
    return m;
}

}  // namespace bkn
