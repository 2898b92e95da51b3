#pragma once
// The farm animals in the fields: adopted from the field furniture, grazing,
// walking, lying, fleeing from units and run over by vehicles.

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "terrain/clutter_instance.h"
#include "world/animal_instance.h"

namespace bkn {

struct LivestockDef;

enum class Activity : uint8_t { Graze = 0, Walk = 1, Stand = 2, Lie = 3, Run = 4 };

struct LivestockAnimal {
    const LivestockDef* def = nullptr;
    float               x = 0.0f;
    float               z = 0.0f;
    float               targetX = 0.0f;
    float               targetZ = 0.0f;
    float               heading = 0.0f;  // faces (sin, cos) in (x, z)
    float               scale = 1.0f;
    float               y = 0.0f;  // ground under it
    float               timer = 0.0f;
    float               fleeTimer = 0.0f;
    float               stride = 0.0f;
    float               gait = 0.0f;  // 0..1.6
    float               fleeX = 0.0f;
    float               fleeZ = 0.0f;
    Activity            activity = Activity::Graze;
    uint8_t             dead = 0;
};

// One ground unit that is neither an aircraft nor a ship, as the frame hands it in.
struct LivestockMover {
    float   x = 0.0f;
    float   z = 0.0f;
    float   headingX = 0.0f;  // unit vector
    float   headingZ = 0.0f;
    float   speed = 0.0f;  // m/s
    float   radius = 0.0f;
    uint8_t onFoot = 0;  // infantry
};

class LivestockHerds {
public:
    using FieldTest = std::function<bool(float x, float z)>;
    using GroundHeight = std::function<float(float x, float z)>;
    using HitCallback = std::function<void(const glm::vec3& point, const LivestockDef& def)>;

    // Empties the herds and adopts every instance whose model is an animal's;
    // those leave the list, the rest close up in order.
    void setUp(std::vector<ClutterInstance>& instances, const std::deque<LivestockDef>& table, FieldTest inField,
               uint32_t seed);
    void adoptAnimals(std::vector<ClutterInstance>& instances, const std::deque<LivestockDef>& table);
    // One frame (dt held to 0.1 s); ground and hit are required once an animal needs them.
    void update(float dt, std::span<const LivestockMover> movers, const GroundHeight& ground, const HitCallback& hit);
    // Startles every living animal within strength x Startle of the point.
    void scareFrom(glm::vec2 point, float strength);
    // Every living animal within range of the point.
    void emitInstances(glm::vec2 point, float range, const AnimalInstanceCallback& sink) const;
    // Graze, walk to a spot nearby, stand or lie, by one to five draws.
    void chooseNextActivity(LivestockAnimal& animal);
    // The angle within -pi..pi; one that is not finite becomes 0.
    static float wrapHeading(float angle);

    std::vector<LivestockAnimal> animals;
    FieldTest                    inField;  // may be empty: then every point is in
    uint32_t                     state = 1;

private:
    float nextDraw();  // 0 <= u < 1
    void  runFrom(LivestockAnimal& animal, float dt);
    void  walkOn(LivestockAnimal& animal, float dt);
    bool  accepts(float x, float z) const { return !inField || inField(x, z); }
};

}  // namespace bkn
