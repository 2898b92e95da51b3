#pragma once
// Wild animals and birds: where they live on the map, their groups, and how
// they graze, flee, fly, swim and bask.

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "data/record_list.h"
#include "terrain/clutter_instance.h"
#include "world/animal_instance.h"

namespace bkn {

struct Terrain;
struct WildlifeDef;
struct WildlifeSettings;
struct ClutterDef;

// Bits of a habitat cell; a definition's habitat uses the same values.
enum HabitatCell : uint8_t {
    kHabitatFields = 1,
    kHabitatMeadow = 2,
    kHabitatWoodsEdge = 4,
    kHabitatWater = 8,
    kHabitatShore = 16,
    kHabitatCoast = 32,
    kHabitatWet = 128,
};

// What the build reads of the world.
struct WildlifeInputs {
    const Terrain*                         terrain = nullptr;
    std::function<float(float x, float z)> surfaceHeight;
    std::function<float(float x, float z)> waterLevel;
    std::function<bool(float x, float z)>  inField;
    std::function<bool(float x, float z)>  blocked;
    std::vector<ClutterInstance>           clutter;
    const RecordList<ClutterDef>*          clutterKinds = nullptr;
    std::vector<glm::vec2>                 starts;  // at most eight
};

struct WildGroup {
    const WildlifeDef* def = nullptr;
    glm::vec2          home{0.0f};
    glm::vec2          centre{0.0f};
    glm::vec2          landing{0.0f};
    float              altitude = 0.0f;
    float              circleRadius = 0.0f;
    float              circleAngle = 0.0f;
    float              turnSign = 1.0f;
    float              timer = 0.0f;
    bool               airborne = false;
    bool               landingNow = false;
};

struct WildAnimal {
    const WildlifeDef* def = nullptr;
    int32_t            group = 0;
    glm::vec3          position{0.0f};  // y is the drawn height
    glm::vec3          velocity{0.0f};
    glm::vec2          target{0.0f};
    glm::vec2          flee{0.0f};
    float              phase = 0.0f;
    float              size = 1.0f;  // 0.6..1.2
    float              heading = 0.0f;
    float              bank = 0.0f;
    float              pitch = 0.0f;
    float              scale = 1.0f;
    float              timer = 0.0f;
    float              fleeTimer = 0.0f;
    float              cycle = 0.0f;
    float              gait = 0.0f;
    float              hop = 0.0f;
    uint8_t            state = 0;
    uint8_t            hidden = 0;
};

// One moving unit as the frame hands it in.
struct WildlifeMover {
    float   x = 0.0f;
    float   height = 0.0f;  // above the ground
    float   z = 0.0f;
    float   headingX = 0.0f;
    float   headingZ = 0.0f;
    float   speed = 0.0f;
    float   radius = 2.0f;
    uint8_t infantry = 0;
    uint8_t air = 0;
};

// The states of a wild animal; which of them a kind uses depends on how it moves.
enum WildState : uint8_t {
    kWildGrazing = 0,    // grazing, pecking, floating or basking
    kWildWalking = 1,    // walking, hopping or paddling to the walk target
    kWildStanding = 2,   // standing or alert; also the startle pause
    kWildFleeing = 3,    // fleeing, or a basking animal making for the water
    kWildFlying = 4,
    kWildSubmerged = 6,  // a basking animal under water: not drawn
};

class WildlifeGroups {
public:
    using HitCallback = std::function<void(const glm::vec3& point)>;
    using GroupCallback = std::function<void(const WildlifeDef& def, glm::vec2 home, int32_t count)>;

    // ---- the build (wildlife.cpp)
    void build(WildlifeInputs inputs, const std::deque<WildlifeDef>& definitions, const WildlifeSettings& rules,
               uint32_t seed);
    void forEachGroup(const GroupCallback& callback) const;
    bool isDryLand(glm::vec2 p) const;
    bool isWater(glm::vec2 p) const;
    // isWater for a swimmer, isDryLand for every other kind.
    bool suitsKind(const WildlifeDef& def, glm::vec2 p) const;
    // The habitat byte of the cell under the point (indices held to the grid); 0 without a grid.
    uint8_t habitatAt(glm::vec2 p) const;
    // One draw of the random state: a value in [0, 1).
    float nextDraw();

    // ---- each frame (wildlife_behaviour.cpp)
    void update(float dt, glm::vec2 viewPoint, std::span<const WildlifeMover> movers, const HitCallback& hit);
    void scareFrom(glm::vec2 point, float strength, glm::vec2 viewPoint);
    void emitInstances(glm::vec2 viewPoint, const AnimalInstanceCallback& callback) const;

    // ---- the steps of a frame
    void startle(WildAnimal& animal, glm::vec2 from, float strength);
    void takeOff(size_t group, glm::vec2 from, bool startled);
    void updateFlock(size_t group, float dt);
    void updateGroundAnimal(WildAnimal& animal, float dt);
    void updateBird(WildAnimal& animal, WildGroup& group, float dt);
    void updateSwimmer(WildAnimal& animal, WildGroup& group, float dt);
    void updateBasker(WildAnimal& animal, float dt);

    WildlifeInputs          inputs;
    std::vector<uint8_t>    habitat;  // N x N cells of 8 m, row = z / 8
    int32_t                 cells = 0;
    float                   width = 0.0f;
    float                   depth = 0.0f;
    float                   activeRange = 450.0f;
    std::vector<WildAnimal> animals;
    std::vector<WildGroup>  groups;
    uint32_t                state = 1;
};

// Writes 0 into the distances of every cell of the class, then rings 1..8 outward (4-neighbour).
void ringDistanceGrid(std::span<const uint8_t> classGrid, int32_t n, std::span<uint8_t> distances, uint8_t cls);

}  // namespace bkn
