#pragma once
// One static scenery model placed on the map: the woods, the fields' and the
// town's props.

#include <cstdint>

namespace bkn {

struct ModelDef;

// One static scenery model of the woods, field or town prop lists.
struct ClutterInstance {
    const ModelDef* model = nullptr;
    float           x     = 0.0f;
    float           y     = 0.0f;  // the drawn ground's height
    float           z     = 0.0f;
    float           yaw   = 0.0f;  // radians
    float           scale = 1.0f;
    float           tilt  = 0.0f;
    float           range = 160.0f;  // draw range, metres
    uint16_t        kind  = 0;       // index in the [Clutter] list
};

}  // namespace bkn
