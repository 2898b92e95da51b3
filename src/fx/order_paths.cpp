// The order paths of the local player's selected units: the rest of a move's
// route, or a straight line to whatever the unit is tied to, ending in a square.

#include "fx/world_lines.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/camera.h"
#include "render/renderer.h"
#include "sim/components.h"
#include "sim/match_world.h"

namespace bkn {

namespace {

constexpr glm::vec3 kPathAttack{1.0f, 0.3f, 0.25f};
constexpr glm::vec3 kPathBoard{0.35f, 0.78f, 1.0f};
constexpr glm::vec3 kPathBuild{1.0f, 0.86f, 0.3f};
constexpr glm::vec3 kPathMove{0.4f, 1.0f, 0.4f};  // also repairing and being healed
constexpr glm::vec3 kPathAttackMove{1.0f, 0.7f, 0.2f};
constexpr glm::vec3 kPathReturning{0.6f, 0.72f, 0.88f};
constexpr float     kPathWidth = 1.6f;
constexpr float     kPathPieceLength = 6.0f;  // metres: legs are cut this fine to follow the ground
constexpr int32_t   kPathMaxPieces = 24;
constexpr float     kPathMarkerHalf = 2.5f;   // pixels of a 900-pixel-high screen

// Where a target entity stands, when it is alive and has a position.
bool pathTargetAt(const Registry& registry, Entity target, glm::vec2& at) {
    if (!registry.valid(target)) return false;
    const Transform* t = registry.tryGet<Transform>(target);
    if (t == nullptr) return false;
    at = {t->x, t->z};
    return true;
}

// Appends the unit's route and gives its colour; false when no order yields a target.
bool pathFollow(const Registry& registry, Entity unit, std::vector<glm::vec2>& points, glm::vec3& colour) {
    glm::vec2 at;
    const auto tiedTo = [&](Entity target, const glm::vec3& lineColour) {
        if (!pathTargetAt(registry, target, at)) return false;
        points.push_back(at);
        colour = lineColour;
        return true;
    };
    if (const AttackOrder* attack = registry.tryGet<AttackOrder>(unit); attack && tiedTo(attack->target, kPathAttack))
        return true;
    if (const BoardOrder* board = registry.tryGet<BoardOrder>(unit); board && tiedTo(board->transport, kPathBoard))
        return true;
    if (const Builder* builder = registry.tryGet<Builder>(unit)) {
        if (tiedTo(builder->site, kPathBuild)) return true;
        // A repair the builder took up on its own is not an order worth a line.
        if (builder->autoRepair == 0 && tiedTo(builder->repairTarget, kPathMove)) return true;
    }
    if (const Patient* patient = registry.tryGet<Patient>(unit); patient && tiedTo(patient->structure, kPathMove))
        return true;
    if (const MoveOrder* move = registry.tryGet<MoveOrder>(unit)) {
        if (const Path* path = registry.tryGet<Path>(unit)) {
            for (uint64_t i = path->next; i < path->points.size(); ++i) points.push_back(path->points[size_t(i)]);
        }
        const glm::vec2 gap = move->goal - points.back();
        if (std::sqrt(gap.x * gap.x + gap.y * gap.y) > 1.0f) points.push_back(move->goal);
        colour = move->attackMove != 0 ? kPathAttackMove : kPathMove;
        return true;
    }
    if (const Jet* jet = registry.tryGet<Jet>(unit);
        jet && (jet->mode == JetReturning || jet->mode == JetFinalApproach))
        return tiedTo(jet->home, kPathReturning);
    return false;
}

void pathDraw(const OverlayView& view, const std::vector<glm::vec2>& points, const glm::vec4& colour) {
    for (size_t i = 1; i < points.size(); ++i) {
        const glm::vec2 a = points[i - 1], d = points[i] - a;
        const int32_t   pieces = orderLegPieces(std::sqrt(d.x * d.x + d.y * d.y));
        glm::vec3       previous{a.x, overlayGroundHeight(view, a), a.y};
        for (int32_t j = 1; j <= pieces; ++j) {
            const glm::vec2 p = a + d * (static_cast<float>(j) / static_cast<float>(pieces));
            const glm::vec3 next{p.x, overlayGroundHeight(view, p), p.y};
            drawWorldLine(view, previous, next, kPathWidth, colour);
            previous = next;
        }
    }
    const glm::vec2 end = points.back();
    glm::vec2       pixel;
    if (!view.camera->worldToScreen({end.x, overlayGroundHeight(view, end), end.y}, pixel)) return;
    if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y) || (view.overHud && view.overHud(pixel))) return;
    const float half = std::max(1.0f, view.screenHeight / 900.0f) * kPathMarkerHalf;
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    view.renderer->fillRect(pixel - half, pixel + half, rgba);
}

}  // namespace

float orderPathFade(int32_t selected) {
    if (selected < 1) return 0.75f;
    return std::clamp(std::sqrt(12.0f / static_cast<float>(selected)), 0.35f, 1.0f) * 0.75f;
}

int32_t orderLegPieces(float length) {
    // NaN draws one piece (which then shows nothing); compared as a float, a huge length cannot overflow.
    const float pieces = std::trunc(length / kPathPieceLength);
    if (!(pieces >= 1.0f)) return 1;
    return pieces >= static_cast<float>(kPathMaxPieces) ? kPathMaxPieces : static_cast<int32_t>(pieces);
}

void drawOrderPaths(const OverlayView& view, float alpha) {
    if (view.world == nullptr || view.renderer == nullptr || view.camera == nullptr) return;
    const Registry& registry = view.world->registry;

    int32_t selected = 0;
    registry.view<Selected, Owner, Unit>().each([&](Entity, const Selected&, const Owner& owner, const Unit&) {
        if (owner.seat == view.localSeat) ++selected;
    });
    if (selected == 0) return;
    const float fade = orderPathFade(selected);
    const float t = std::isfinite(alpha) ? alpha : 1.0f;

    std::vector<glm::vec2> points;
    registry.view<Selected, Transform, PrevTransform, Unit, Owner>().each(
        [&](Entity e, const Selected&, const Transform& now, const PrevTransform& before, const Unit&,
            const Owner& owner) {
            if (owner.seat != view.localSeat) return;
            points.clear();
            points.push_back(t * glm::vec2(now.x, now.z) + (1.0f - t) * glm::vec2(before.x, before.z));
            glm::vec3 colour{0.0f};
            if (!pathFollow(registry, e, points, colour) || points.size() < 2) return;
            pathDraw(view, points, {colour, fade});
        });
}

}  // namespace bkn
