// What the ground overlays of a frame read of the Game.

#include "game/game.h"

#include <algorithm>

#include "sim/air_picture.h"

namespace bkn {

OverlayView Game::overlayView() {
    OverlayView view;
    view.renderer = &renderer;
    view.camera = &camera;
    view.world = world.get();
    // Null without a world, and also when the registry's context holds no AirPicture.
    view.airPicture = world != nullptr ? world->registry.ctx().find<AirPicture>() : nullptr;
    view.localSeat = localSeat;
    // A size of 0 pixels becomes 1, so neither side of the view is ever zero.
    view.screenWidth = static_cast<float>(std::max(input.pixelWidth, 1));
    view.screenHeight = static_cast<float>(std::max(input.pixelHeight, 1));
    view.barTop = hudBarTop();
    // This callback and the next capture the Game itself, so the view must not outlive it.
    view.overHud = [this](glm::vec2 point) { return mouseOverHud(point); };
    view.seen = [this](Entity entity) { return isSeenByLocalPlayer(entity); };
    view.placing = placing;
    view.hover = hoverEntity;
    float x = 0.0f, z = 0.0f;
    // Over the HUD the ground is not looked up at all, and hasGroundPoint is not set.
    if (!mouseOverHud({input.mouseX, input.mouseY}) && groundUnderCursor(x, z)) {
        view.hasGroundPoint = true;
        view.groundPoint = {x, z};
    }
    return view;
}

}  // namespace bkn
