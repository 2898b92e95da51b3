// Posing a loaded model's nodes and queueing its mesh parts.
//
// Index
//   [SECTION] Working tables
//   [SECTION] Queueing
//   [SECTION] Node matrices

#include "render/renderer.h"

#include <glm/common.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "data/model_def.h"

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Working tables
//-----------------------------------------------------------------------------

namespace {

constexpr glm::vec3 kPoseAxisX{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kPoseAxisY{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kPoseAxisZ{0.0f, 0.0f, 1.0f};
// One full turn in radians, so a cycle count of 1 completes one sine wave.
constexpr float     kPoseTurn = 6.28318530f;

// Per node of the model being posed; reused from call to call.
struct PoseTables {
    // Full matrices, with the parents and the model's placement already multiplied in.
    std::vector<glm::mat4> matrices;
    std::vector<uint8_t>   hidden;
    std::vector<int32_t>   turretEntry;  // the TurretPose whose turret the node is, else -1
    std::vector<int32_t>   gunEntry;     // the TurretPose whose gun the node is, else -1
    std::vector<int32_t>   animation;    // the driving Animate entry, else -1

    // Overwrites every entry, so nothing from the previously posed model survives, while the
    // vectors keep their capacity.
    void reset(size_t count) {
        matrices.assign(count, glm::mat4(1.0f));
        hidden.assign(count, 0);
        turretEntry.assign(count, -1);
        gunEntry.assign(count, -1);
        animation.assign(count, -1);
    }
};

// A share held to 0..1 before it becomes a count; NaN counts as nothing.
float heldStockShare(float share) {
    // The negated test is deliberate: a comparison with NaN is false, so share <= 0 would let NaN
    // through.
    if (!(share > 0.0f)) return 0.0f;
    return std::min(share, 1.0f);
}

// The gun of a turret mount: turret2 has gun2, any other name n has n_gun.
std::string turretGunName(const char* turret) {
    // Only the first six letters are compared, so "turret" gives "gun" and "turret_left" gives
    // "gun_left", while "mount" gives "mount_gun".
    if (std::strncmp(turret, "turret", 6) == 0) return std::string("gun") + (turret + 6);
    return std::string(turret) + "_gun";
}

float poseSmoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// The angle in degrees an animation turns its node by at time t, and
// whether it hides the node.
float animationAngle(const ModelAnim& anim, float t, float work, bool& hide) {
    // f counts cycles and g is the position within the current one. Time 5, period 4 and phase 0.5
    // give f = 1.75 and g = 0.75. Without a positive period the animation stays at its phase.
    const float f = anim.period > 0.0f ? t / anim.period + anim.phase : anim.phase;
    const float g = f - std::floor(f);
    float v = 0.0f;
    switch (anim.kind) {
        // Here the amount is a rate in degrees per unit of time, and the period is not used: time
        // 10 at 90 gives 900, which wraps to 180.
        case AnimKind::Spin: v = std::fmod(t * anim.amount, 360.0f); break;
        case AnimKind::Swing: v = std::sin(kPoseTurn * f) * anim.amount; break;
        // Moves from 0 up to the full amount at half a cycle and back, never below 0 for a
        // positive amount.
        case AnimKind::Lift: v = (1.0f - std::cos(kPoseTurn * f)) * anim.amount * 0.5f; break;
        case AnimKind::Deploy: v = anim.amount; break;
        case AnimKind::Gate:
            // Opens over the first 6% of the cycle, holds until 22%, is shut again at 28% and
            // stays shut for the rest. With amount 80, g = 0.03 gives 40.
            v = (1.0f - poseSmoothstep(0.22f, 0.28f, g)) * poseSmoothstep(0.0f, 0.06f, g) * anim.amount;
            break;
        case AnimKind::Blink:
            // The amount is the share of the cycle in which the node shows: 0.3 hides it from g =
            // 0.3 on. The angle stays 0.
            if (g >= anim.amount) hide = true;
            break;
    }
    if (anim.working) {
        // A spin angle grows with time, so scaling it would make the node jump whenever work
        // changes. The other kinds ease in and out with work.
        if (anim.kind != AnimKind::Spin) v *= work;
        if (work < 0.5f) hide = true;
    }
    return v;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Queueing
//-----------------------------------------------------------------------------

namespace {

// Every mesh part of every shown node, coloured for the team and the mode.
void queuePosedNodes(Renderer& renderer, const ModelDef& def, const GpuModel& model, const PoseTables& tables,
                     const glm::vec4& team, const ModelPose& pose, int32_t mode, const glm::vec4& flat,
                     float perScale) {
    const std::vector<GltfNode>& nodes = model.asset.nodes;

    const glm::vec3 teamRgb(team);
    const float tint = def.teamTint;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (tables.hidden[i] != 0) continue;
        const int32_t index = static_cast<int32_t>(i);
        const glm::mat4& n = tables.matrices[i];

        // The treads run by the distance rolled, in opposite directions when
        // turning on the spot.
        float tread = 0.0f;
        // The turn angle times the track's sideways offset is the arc that track covers. With
        // rolled 0 and turn 0.25, offsets 1 and -1 give x = -0.25 and 0.25, hence treads of -0.75
        // and -0.25.
        if (index == model.trackLNode || index == model.trackRNode) {
            const float trackX = index == model.trackLNode ? model.trackLX : model.trackRX;
            const float x = pose.rolled * perScale - pose.turn * trackX;
            tread = -(x - std::floor(x));
        }

        for (const int32_t meshIndex : nodes[i].meshIndices) {
            if (meshIndex < 0 || static_cast<size_t>(meshIndex) >= model.parts.size()) continue;
            GpuPrimitive* part = model.parts[static_cast<size_t>(meshIndex)].get();
            if (part == nullptr) continue;
            // Flat mode gives every part the same colour, glowing parts included, and passes no
            // tread or wheel motion.
            if (mode == kDrawFlat) {
                renderer.queueInstanceWithParams(part, kCategoryBlended, n, flat, glm::vec4(0.0f));
                continue;
            }
            // The material's factor is linear; instance colours are sRGB.
            glm::vec3 c(std::pow(part->tint[0], 0.454545438f), std::pow(part->tint[1], 0.454545438f),
                        std::pow(part->tint[2], 0.454545438f));
            // Glowing parts take no team colour and never enter the opaque queue; on a charred or
            // incomplete model they are left out altogether.
            if (part->glow) {
                if (mode == kDrawNormal && pose.complete) {
                    renderer.queueInstanceWithParams(part, kCategoryAdditive, n, glm::vec4(c, 0.9f), glm::vec4(0.0f));
                }
                continue;
            }
            if (part->team) {
                c *= teamRgb;
            } else if (tint > 0.0f) {
                // Blends between the plain colour and 1.6 times the team colour, so a team channel
                // of 0.625 changes nothing. Tint 0.25 with a red team multiplies by (1.15, 0.75,
                // 0.75).
                c *= teamRgb * (1.6f * tint) + (1.0f - tint);
            }
            // Applied after the team colour, so a trace of it remains; white becomes 0.19 and
            // black 0.04.
            if (mode == kDrawCharred) c = c * 0.15f + 0.04f;
            renderer.queueInstanceWithParams(part, kCategoryOpaque, n, glm::vec4(c, 1.0f),
                                             glm::vec4(tread, pose.steer, pose.rolled * perScale, pose.turn));
        }
    }
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Node matrices
//-----------------------------------------------------------------------------

void poseModelNodes(Renderer& renderer, const ModelDef& def, const GpuModel& model, const glm::mat4& matrix,
                    const glm::vec4& team, const ModelPose& pose, int32_t mode, const glm::vec4& flat) {
    const std::vector<GltfNode>& nodes = model.asset.nodes;
    thread_local PoseTables tables;  // main thread only in practice; kept to spare the allocations
    tables.reset(nodes.size());

    float s = 1.0f;
    const glm::mat4 root = matrix * modelFitTransform(def, model, s);
    const float perScale = s > 0.0f ? 1.0f / s : 1.0f;  // metres of the definition in model units
    // Rounding up keeps at least one item visible while any stock is left: a share of 0.1 of 5
    // items shows 1, and 0.5 shows 3.
    const int32_t shownStock =
        static_cast<int32_t>(std::ceil(heldStockShare(pose.stock) * static_cast<float>(model.stockCount)));

    // Without a hips node the body cannot lie down, so the turret and gun corrections for prone
    // must stay off too.
    const float prone = model.hipsNode >= 0 ? pose.prone : 0.0f;
    const float idle = pose.idleClock;
    const float phase = pose.walkPhase;
    // Walking fades out as the model goes prone, and the idle shifts scaled by r fade out with
    // either.
    const float w = pose.walk * (1.0f - prone);
    const float r = pose.rest * (1.0f - w) * (1.0f - prone);
    const float s1 = std::sin(1.7f * idle) * 0.022f * (1.0f - w);
    const float s2 = (0.75f * std::sin(0.55f * idle) + 0.25f * std::sin(1.31f * idle)) * r * 0.035f;
    const float s3 = (0.3f * std::sin(0.77f * idle + 1.0f) + 0.7f * std::sin(0.29f * idle)) * r * 0.45f;
    // The sixth power keeps this near 0 for much of the cycle with short peaks: a sine of 0.5
    // leaves only about 0.016.
    const float s4 = std::pow(std::max(0.0f, std::sin(0.21f * idle + 2.0f)), 6.0f) * r * 0.18f;
    // Largest when the sine of the phase is 1 or -1, which is when the legs are furthest apart, so
    // the hips sink twice per walk cycle.
    const float bob = (1.0f - std::fabs(std::cos(phase))) * w * 0.035f;

    // The count comes from the caller, so it is held to the size of the turrets array.
    const int32_t entries = std::clamp(pose.turretCount, 0, kMaxTurretPoses);
    for (int32_t i = 0; i < entries; ++i) {
        const char* name = pose.turrets[static_cast<size_t>(i)].nodeName;
        if (name == nullptr) continue;
        const int32_t turret = findNodeByPrefix(nodes, name);
        // When two entries find the same node, the later one wins; an entry whose node is not
        // found is ignored.
        if (turret >= 0) tables.turretEntry[static_cast<size_t>(turret)] = i;
        const int32_t gun = findNodeByPrefix(nodes, turretGunName(name));
        if (gun >= 0) tables.gunEntry[static_cast<size_t>(gun)] = i;
    }
    for (size_t a = 0; a < def.animations.size(); ++a) {
        const int32_t node = findNodeByPrefix(nodes, def.animations[a].node);
        if (node >= 0) tables.animation[static_cast<size_t>(node)] = static_cast<int32_t>(a);
    }

    for (size_t i = 0; i < nodes.size(); ++i) {
        const int32_t index = static_cast<int32_t>(i);
        const GltfNode& node = nodes[i];
        // One pass is enough only because a parent comes before its children. A node whose parent
        // index is not lower than its own is placed as a root.
        const bool hasParent = node.parent >= 0 && static_cast<size_t>(node.parent) < i;
        glm::mat4 base = hasParent ? tables.matrices[static_cast<size_t>(node.parent)] : root;

        // The body turns toward the weapon and drops forward when prone.
        if (index == model.hipsNode) {
            // These steps change the base, before the node's own matrix. Turning first makes the
            // shift that follows run along the turned body's axes.
            base = glm::rotate(base, prone * pose.yaw, kPoseAxisY);
            base = glm::translate(base, glm::vec3(s2, 0.16f * prone - bob, -0.85f * prone));
            base = glm::rotate(base, 1.5f * prone, kPoseAxisX);
        }
        glm::mat4 n = base * node.local;

        for (int32_t side = 0; side < 2; ++side) {
            const float sign = side == 0 ? 1.0f : -1.0f;
            const int32_t leg = side == 0 ? model.legLNode : model.legRNode;
            const int32_t shin = side == 0 ? model.shinLNode : model.shinRNode;
            if (index == leg) {
                n = glm::rotate(n, std::sin(phase) * -sign * 0.5f * w, kPoseAxisX);
                // Counters the sideways shift of the hips: a point 0.9 below the joint moves back
                // by about s2, so the feet stay roughly in place.
                n = glm::rotate(n, -s2 / 0.9f, kPoseAxisZ);
            }
            // The max lets a knee bend one way only, each shin in the opposite half of the walk
            // cycle.
            if (index == shin) n = glm::rotate(n, std::max(0.0f, std::cos(phase) * sign) * 0.9f * w, kPoseAxisX);
        }

        const int32_t turretOf = tables.turretEntry[i];
        const int32_t gunOf = tables.gunEntry[i];
        // A node claimed by a turret entry uses that entry's yaw, and the model-wide yaw and idle
        // motion below do not apply to it.
        if (turretOf >= 0) {
            n = glm::rotate(n, pose.turrets[static_cast<size_t>(turretOf)].yaw, kPoseAxisY);
        } else if (gunOf >= 0) {
            const float recoil = pose.turrets[static_cast<size_t>(gunOf)].recoil;
            // Squaring softens the end of the return, and perScale turns metres into model units:
            // recoil 0.5, def.recoil 0.4 and perScale 2 move the gun back by 0.2.
            n = glm::translate(n, glm::vec3(0.0f, 0.0f, -recoil * recoil * def.recoil * perScale));
        } else if (index == model.turretNode) {
            // The hips take the prone share of the yaw and this node the rest: at prone 0.25 and
            // yaw 1 that is 0.25 and 0.75.
            n = glm::rotate(n, (1.0f - prone) * pose.yaw + s3, kPoseAxisY);
            n = glm::rotate(n, s1 - 0.4f * prone, kPoseAxisX);
            n = glm::rotate(n, 0.6f * s2 / 0.9f, kPoseAxisZ);
        }
        // A gun driven by a turret entry has already recoiled above and must not do so twice.
        if (index == model.gunNode && gunOf < 0) {
            // For a gun below the turret node, -s1 cancels that node's sway. At prone 1 the
            // pitches of hips, turret and gun sum to 1.5 - 0.4 - 1.1 = 0, which keeps the gun
            // level.
            n = glm::rotate(n, s4 - 1.1f * prone - s1, kPoseAxisX);
            n = glm::translate(n, glm::vec3(0.0f, 0.0f, -pose.recoil * pose.recoil * def.recoil * perScale));
            if (pose.raise > 0.0f) n = glm::rotate(n, glm::radians(pose.raise * def.raiseAngle), kPoseAxisX);
        }
        if (index == model.rotorNode) n = glm::rotate(n, pose.rotor, kPoseAxisY);
        if (index == model.tailrotorNode) n = glm::rotate(n, 1.7f * pose.rotor, kPoseAxisX);

        bool hide = false;
        const int32_t animated = tables.animation[i];
        // An incomplete model skips its animations, including their power to hide a node.
        if (animated >= 0 && pose.complete) {
            const ModelAnim& anim = def.animations[static_cast<size_t>(animated)];
            const float t = anim.working ? pose.workClock : pose.clock;
            const float v = animationAngle(anim, t, pose.work, hide);
            if (v != 0.0f) n = glm::rotate(n, glm::radians(v), anim.axis);
        }

        if (index == model.cargoNode && !pose.loaded) hide = true;
        if (index == model.gearNode && pose.gearUp) hide = true;
        // Slots count from 0 and a negative value marks a node that is not stock, so with
        // shownStock 3 slots 0, 1 and 2 stay visible.
        if (i < model.stockSlots.size() && model.stockSlots[i] >= 0 && model.stockSlots[i] >= shownStock) hide = true;
        // Hiding passes down the tree, which relies on the parent's flag having been stored
        // earlier in this loop.
        if (hasParent && tables.hidden[static_cast<size_t>(node.parent)] != 0) hide = true;

        // Stored after all the turns, because the children take this matrix as their base.
        tables.matrices[i] = n;
        tables.hidden[i] = hide ? 1 : 0;
    }

    queuePosedNodes(renderer, def, model, tables, team, pose, mode, flat, perScale);
}

}  // namespace bkn
