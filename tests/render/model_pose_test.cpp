// Posing a loaded model made in code: node matrices, hidden nodes, colours
// and parameters of the queued mesh parts.

#include "render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

#include "data/model_def.h"
#include "render/model_fixtures.h"

namespace bkn {
namespace {

using test::addModelNode;
using test::assignModelRoles;
using test::coloursNear;
using test::matricesNear;
using test::partOf;
using test::queuedFor;

// Unit axes shared by the expected matrices. Rotations follow the right-hand rule, so a positive
// yaw about kY carries +z towards +x, and a positive pitch about kX carries +y towards +z.
constexpr glm::vec3 kX{1.0f, 0.0f, 0.0f};
constexpr glm::vec3 kY{0.0f, 1.0f, 0.0f};
constexpr glm::vec3 kZ{0.0f, 0.0f, 1.0f};

// Angles are in radians; cases that hold degrees convert with glm::radians first. In the products
// below the rightmost matrix acts first, so shift * rotation turns a node about its own origin and
// then puts it in its parent's space.
glm::mat4 rotation(float radians, const glm::vec3& axis) { return glm::rotate(glm::mat4(1.0f), radians, axis); }
glm::mat4 shift(float x, float y, float z) { return glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)); }

// Poses with the identity placement and a white team in normal mode.
void poseAlone(Renderer& renderer, const ModelDef& def, const GpuModel& model, const ModelPose& pose,
               int32_t mode = kDrawNormal, const glm::vec4& team = glm::vec4(1.0f)) {
    // The last argument is the flat colour, which the callers here don't depend on as they all
    // draw in normal mode. With the identity as placement, the queued matrices are in the space of
    // the definition, its scale included.
    poseModelNodes(renderer, def, model, glm::mat4(1.0f), team, pose, mode, glm::vec4(1.0f, 0.0f, 1.0f, 0.5f));
}

// The matrix of a node's one opaque instance; none when it was not queued.
std::optional<glm::mat4> posedMatrix(const Renderer& renderer, const GpuModel& model, int32_t node) {
    // Looks in the opaque category alone, so a glowing or flat-drawn part would count as absent
    // here. A part queued twice also gives none, which is why the tests pose each case into a
    // fresh Renderer.
    const std::vector<MeshInstance> queued = queuedFor(renderer, kCategoryOpaque, partOf(model, node));
    if (queued.size() != 1) return std::nullopt;
    return test::matrixOf(queued[0].model);
}

// Each field is first moved away from the value expected after the reset. Two of those values are
// not zero: a pose starts out complete and with its stock at 1, so a plain zero fill would pose an
// unfinished, empty building.
TEST(ModelPose, ResetLeavesCompleteAndFullStock) {
    ModelPose pose;
    pose.yaw = 1.0f;
    pose.turretCount = 3;
    pose.turrets[0].nodeName = "turret";
    pose.complete = false;
    pose.stock = 0.2f;
    pose.far = true;
    pose.variantSeed = 9;
    pose.reset();
    EXPECT_EQ(pose.yaw, 0.0f);
    EXPECT_EQ(pose.turretCount, 0);
    EXPECT_EQ(pose.turrets[0].nodeName, nullptr);
    EXPECT_TRUE(pose.complete);
    EXPECT_EQ(pose.stock, 1.0f);
    EXPECT_FALSE(pose.far);
    EXPECT_EQ(pose.variantSeed, 0u);
}

// The hips are what make prone act. On a vehicle without that node the prone pose must give the
// same matrices as the resting one, while the sway at rest still moves the turret.
TEST(ModelPose, ProneNeedsHipsWhileTheTurretSwaysAtRest) {
    GpuModel vehicle;
    addModelNode(vehicle, "hull", -1);
    const int32_t turret = addModelNode(vehicle, "turret", 0, shift(0.0f, 1.0f, 0.0f));
    const int32_t gun = addModelNode(vehicle, "gun", turret, shift(0.0f, 0.0f, 1.5f));
    assignModelRoles(vehicle);
    ModelDef def;

    // The three poses share yaw 0.4 and idle clock 3, so a differs from b by prone alone and from
    // c by rest alone. Any difference found below therefore has a single cause.
    ModelPose resting;
    resting.yaw = 0.4f;
    resting.rest = 1.0f;
    resting.idleClock = 3.0f;
    ModelPose prone = resting;
    prone.prone = 1.0f;
    ModelPose still = resting;
    still.rest = 0.0f;

    // One renderer per pose: posing twice into the same one would queue two instances of a part,
    // and posedMatrix would then return none.
    Renderer a, b, c;
    poseAlone(a, def, vehicle, resting);
    poseAlone(b, def, vehicle, prone);
    poseAlone(c, def, vehicle, still);
    for (const int32_t node : {turret, gun}) {
        // The optionals are checked before they are dereferenced in the two expectations that
        // follow.
        ASSERT_TRUE(posedMatrix(a, vehicle, node) && posedMatrix(b, vehicle, node) && posedMatrix(c, vehicle, node));
        EXPECT_TRUE(matricesNear(*posedMatrix(b, vehicle, node), *posedMatrix(a, vehicle, node))) << node;
        // The amount of the sway is left open; it has to move the matrix by more than 1e-3. The
        // gun is checked as well because it hangs below the turret and must carry the same sway.
        EXPECT_FALSE(matricesNear(*posedMatrix(c, vehicle, node), *posedMatrix(a, vehicle, node), 1e-3f)) << node;
    }

    // The same turret on a soldier's hips goes down with it.
    GpuModel soldier;
    addModelNode(soldier, "hips", -1);
    const int32_t rifle = addModelNode(soldier, "turret", 0);
    assignModelRoles(soldier);
    Renderer d, e;
    poseAlone(d, def, soldier, resting);
    poseAlone(e, def, soldier, prone);
    EXPECT_FALSE(matricesNear(*posedMatrix(e, soldier, rifle), *posedMatrix(d, soldier, rifle), 1e-2f));
}

// Checks two full poses joint by joint. The expected matrices are built by hand down the chain of
// hips, leg and shin, so an error in a parent also shows up in its children.
TEST(ModelPose, SoldierWalksAndGoesProne) {
    GpuModel soldier;
    const int32_t hips = addModelNode(soldier, "hips", -1, shift(0.0f, 1.0f, 0.0f));
    const int32_t legL = addModelNode(soldier, "leg_l", hips, shift(0.2f, 0.0f, 0.0f));
    const int32_t legR = addModelNode(soldier, "leg_r", hips, shift(-0.2f, 0.0f, 0.0f));
    const int32_t shinL = addModelNode(soldier, "shin_l", legL, shift(0.0f, -0.5f, 0.0f));
    const int32_t chest = addModelNode(soldier, "turret", hips);
    assignModelRoles(soldier);
    ModelDef def;
    // A quarter of the stride cycle, where the expected legs stand 0.5 rad to either side of the
    // hips: the left at -0.5 about x, the right at +0.5.
    const float halfPi = 1.5707964f;

    // The inputs come first, then the expected matrix of each node in the soldier's space, with
    // the parents' turns already multiplied in.
    struct Case {
        const char* name;
        float       walk, phase, prone, yaw;
        glm::mat4   hips, legL, legR, shinL, chest;
    };
    // Mid-stride: the hips bob down, the legs swing apart, the shin is straight.
    const glm::mat4 bobbed = shift(0.0f, -0.035f, 0.0f) * shift(0.0f, 1.0f, 0.0f);
    // Prone: turned to the weapon, lowered, pitched forward; the chest dips.
    const glm::mat4 down = rotation(0.6f, kY) * shift(0.0f, 0.16f, -0.85f) * rotation(1.5f, kX) *
                           shift(0.0f, 1.0f, 0.0f);
    // The prone case keeps walk at 1 and the same phase, yet its legs have just their rest
    // offsets: fully prone, neither stride nor bob is left. The hips joint shows the order of the
    // steps: from (0, 1, 0) the pitch of 1.5 takes it to about (0, 0.07, 1.00), the shift to (0,
    // 0.23, 0.15), and the yaw then turns it about the soldier's own upright axis. The chest gets
    // no yaw of its own, as the hips have already turned.
    const Case cases[] = {
        {"walking", 1.0f, halfPi, 0.0f, 0.0f, bobbed, bobbed * shift(0.2f, 0, 0) * rotation(-0.5f, kX),
         bobbed * shift(-0.2f, 0, 0) * rotation(0.5f, kX),
         bobbed * shift(0.2f, 0, 0) * rotation(-0.5f, kX) * shift(0, -0.5f, 0), bobbed},
        {"prone", 1.0f, halfPi, 1.0f, 0.6f, down, down * shift(0.2f, 0, 0), down * shift(-0.2f, 0, 0),
         down * shift(0.2f, 0, 0) * shift(0, -0.5f, 0), down * rotation(-0.4f, kX)},
    };
    for (const Case& c : cases) {
        ModelPose pose;
        pose.walk = c.walk;
        pose.walkPhase = c.phase;
        pose.prone = c.prone;
        pose.yaw = c.yaw;
        Renderer renderer;
        poseAlone(renderer, def, soldier, pose);
        EXPECT_TRUE(matricesNear(*posedMatrix(renderer, soldier, hips), c.hips)) << c.name;
        EXPECT_TRUE(matricesNear(*posedMatrix(renderer, soldier, legL), c.legL)) << c.name;
        EXPECT_TRUE(matricesNear(*posedMatrix(renderer, soldier, legR), c.legR)) << c.name;
        EXPECT_TRUE(matricesNear(*posedMatrix(renderer, soldier, shinL), c.shinL)) << c.name;
        EXPECT_TRUE(matricesNear(*posedMatrix(renderer, soldier, chest), c.chest)) << c.name;
    }
}

// The shown count is the share times the number of slots, rounded up and held between none and
// all. Slots fill in the order of the node names, not in the order the nodes were added.
TEST(ModelPose, StockShownByShareHeldToWhole) {
    GpuModel depot;
    addModelNode(depot, "base", -1);
    // Out of name order: the slots follow the names.
    const int32_t c = addModelNode(depot, "stock_c", 0);
    const int32_t a = addModelNode(depot, "stock_a", 0);
    const int32_t d = addModelNode(depot, "stock_d", 0);
    const int32_t b = addModelNode(depot, "stock_b", 0);
    assignModelRoles(depot);
    // The slot loop and the expected counts below assume four slots, so the test stops here if the
    // roles were not found.
    ASSERT_EQ(depot.stockCount, 4);
    ModelDef def;

    struct Case {
        float   stock;
        int32_t shown;  // the first that many of a, b, c, d
    };
    // With four slots 0.3 gives 1.2 and so 2 shown, 0.25 gives exactly 1, and 0.26 gives 1.04 and
    // so 2. Shares above 1 show all four; negative shares and NaN show none.
    const Case cases[] = {{0.3f, 2}, {0.0f, 0}, {1.5f, 4}, {1.0f, 4}, {0.25f, 1}, {0.26f, 2},
                          {-1.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& k : cases) {
        ModelPose pose;
        pose.stock = k.stock;
        Renderer renderer;
        poseAlone(renderer, def, depot, pose);
        // Node indices by slot. The index of stock_c is the lowest of the four, but its slot is
        // the third.
        const int32_t order[] = {a, b, c, d};
        for (int32_t slot = 0; slot < 4; ++slot) {
            EXPECT_EQ(posedMatrix(renderer, depot, order[slot]).has_value(), slot < k.shown)
                << "stock " << k.stock << " slot " << slot;
        }
        // The stock level acts on the stock nodes alone; the base they hang from is drawn even
        // when every slot is empty.
        EXPECT_TRUE(posedMatrix(renderer, depot, 0).has_value());
    }
}

// Entries find their turret by node name and move the gun below it too. The way the gun slides
// back grows with the square of the entry's recoil: 1.0 gives the full 0.4, and 0.5 gives 0.4 *
// 0.25 = 0.1.
TEST(ModelPose, TurretEntriesTurnTheirTurretsAndRecoilTheirGuns) {
    GpuModel ship;
    addModelNode(ship, "hull", -1);
    const int32_t turret2 = addModelNode(ship, "turret2", 0, shift(0.0f, 1.0f, 0.0f));
    const int32_t gun2 = addModelNode(ship, "gun2", turret2, shift(0.0f, 0.0f, 1.0f));
    const int32_t main = addModelNode(ship, "mainturret", 0, shift(0.0f, 1.0f, 4.0f));
    const int32_t mainGun = addModelNode(ship, "mainturret_gun", main);
    assignModelRoles(ship);
    ModelDef def;  // Recoil 0.4

    ModelPose pose;
    pose.yaw = 2.0f;  // the main turret's: unused while the entries hold both turrets
    // The pose's own recoil and raise are set so that they would show if they leaked into guns
    // driven by entries. No expected matrix below holds a pitch.
    pose.recoil = 1.0f;
    pose.raise = 0.5f;
    pose.turretCount = 3;
    pose.turrets[0] = {"turret2", 0.1f, 1.0f};
    pose.turrets[1] = {"mainturret", -0.3f, 0.5f};
    pose.turrets[2] = {"turret2", 0.5f, 1.0f};  // a later entry for the same node wins
    Renderer renderer;
    poseAlone(renderer, def, ship, pose);

    // Uses the yaw 0.5 of the last entry for turret2, not the 0.1 of the first. The turn stands to
    // the right of the shift, so the turret spins about its own pivot.
    const glm::mat4 turned = shift(0.0f, 1.0f, 0.0f) * rotation(0.5f, kY);
    const glm::mat4 mainTurned = shift(0.0f, 1.0f, 4.0f) * rotation(-0.3f, kY);
    EXPECT_TRUE(matricesNear(*posedMatrix(renderer, ship, turret2), turned));
    // The gun rests 1 in front of the pivot and slides back to 0.6 along the turned turret's z
    // axis. The two entries for turret2 recoil it once; added up they would give 0.2.
    EXPECT_TRUE(matricesNear(*posedMatrix(renderer, ship, gun2), turned * shift(0.0f, 0.0f, 1.0f - 0.4f)));
    EXPECT_TRUE(matricesNear(*posedMatrix(renderer, ship, main), mainTurned));
    // This gun has no offset of its own, so its matrix is the turret's plus the recoil of 0.1 that
    // an entry value of 0.5 gives.
    EXPECT_TRUE(matricesNear(*posedMatrix(renderer, ship, mainGun), mainTurned * shift(0.0f, 0.0f, -0.1f)));
}

// The same gun can be driven by an entry or by the pose's own yaw, recoil and raise, but not by
// both at once. The node is named "Gun" with a capital and must still be taken as the turret's
// gun.
TEST(ModelPose, GunRecoilsOnceEitherByItsEntryOrAsTheMainGun) {
    GpuModel tank;
    const int32_t turret = addModelNode(tank, "turret", -1);
    const int32_t gun = addModelNode(tank, "Gun", turret, shift(0.0f, 0.5f, 1.0f));
    assignModelRoles(tank);
    ModelDef def;
    def.scale = 2.0f;  // the recoil is in metres of the definition, so model units are halved

    struct Case {
        const char* name;
        bool        entry;
        glm::mat4   expected;
    };
    // The recoil of 0.4 divided by the scale of 2 is 0.2 model units, which the outer scale brings
    // back to 0.4. As the main gun it also pitches: a raise of 0.5 comes out as 40 degrees. That
    // pitch stands to the right of the recoil, so the gun slides along the turret's z axis and not
    // along the raised barrel.
    const Case cases[] = {
        {"entry's gun", true, glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)) * rotation(0.2f, kY) *
                                  shift(0.0f, 0.5f, 1.0f) * shift(0.0f, 0.0f, -0.2f)},
        {"main gun", false, glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)) * rotation(0.7f, kY) *
                                shift(0.0f, 0.5f, 1.0f) * shift(0.0f, 0.0f, -0.2f) *
                                rotation(glm::radians(40.0f), kX)},
    };
    for (const Case& c : cases) {
        ModelPose pose;
        pose.yaw = 0.7f;
        pose.recoil = 1.0f;
        pose.raise = 0.5f;
        if (c.entry) {
            pose.turretCount = 1;
            // Entry and pose both ask for full recoil. If both were applied, the gun would move by
            // 0.4 model units instead of the expected 0.2. The entry's yaw of 0.2 also replaces
            // the pose's 0.7, and the raise drops out.
            pose.turrets[0] = {"turret", 0.2f, 1.0f};
        }
        Renderer renderer;
        poseAlone(renderer, def, tank, pose);
        EXPECT_TRUE(matricesNear(*posedMatrix(renderer, tank, gun), c.expected)) << c.name;
    }
}

// Runs one animation entry at a time on the same small model. An incomplete building must stand
// still with its parts shown, even at a clock or work level that would hide them.
TEST(ModelPose, AnimationsTurnAndHideOnlyWhileComplete) {
    struct Case {
        const char* name;
        AnimKind    kind;
        float       amount, period, phase;
        bool        working;
        float       clock, work;
        bool        complete;
        bool        shown;
        float       degrees;  // about the entry's axis (x)
    };
    // Blink shows a node while the fraction of the period is below the amount: 0.1 / 2 = 0.05
    // shows, 0.5 / 2 = 0.25 already hides, and 2.2 wraps round to 0.1. Swing peaks at a quarter of
    // its period, and a working one is scaled by the work level, 30 * 0.8 = 24. A phase of 0.25
    // reaches the same peak at clock 0. Spin is degrees per second, 90 * 5 = 450, which is the
    // same turn as 90.
    const Case cases[] = {
        {"blink early", AnimKind::Blink, 0.25f, 2.0f, 0.0f, false, 0.1f, 0.0f, true, true, 0.0f},
        {"blink at a quarter", AnimKind::Blink, 0.25f, 2.0f, 0.0f, false, 0.5f, 0.0f, true, false, 0.0f},
        {"blink late", AnimKind::Blink, 0.25f, 2.0f, 0.0f, false, 1.9f, 0.0f, true, false, 0.0f},
        {"blink next period", AnimKind::Blink, 0.25f, 2.0f, 0.0f, false, 2.2f, 0.0f, true, true, 0.0f},
        {"blink not complete", AnimKind::Blink, 0.25f, 2.0f, 0.0f, false, 1.0f, 0.0f, false, true, 0.0f},
        {"working swing, little work", AnimKind::Swing, 30.0f, 4.0f, 0.0f, true, 1.0f, 0.4f, true, false, 0.0f},
        {"working swing", AnimKind::Swing, 30.0f, 4.0f, 0.0f, true, 1.0f, 0.8f, true, true, 24.0f},
        {"working swing not complete", AnimKind::Swing, 30.0f, 4.0f, 0.0f, true, 1.0f, 0.4f, false, true, 0.0f},
        {"swing by phase", AnimKind::Swing, 30.0f, 4.0f, 0.25f, false, 0.0f, 0.0f, true, true, 30.0f},
        {"spin", AnimKind::Spin, 90.0f, 0.0f, 0.0f, false, 5.0f, 0.0f, true, true, 90.0f},
        {"working spin ignores the work level", AnimKind::Spin, 90.0f, 0.0f, 0.0f, true, 5.0f, 0.6f, true, true,
         90.0f},
        {"spin not complete", AnimKind::Spin, 90.0f, 0.0f, 0.0f, false, 5.0f, 0.0f, false, true, 0.0f},
        {"lift", AnimKind::Lift, 20.0f, 4.0f, 0.0f, false, 2.0f, 0.0f, true, true, 20.0f},
        {"deploy", AnimKind::Deploy, 45.0f, 0.0f, 0.0f, false, 7.0f, 0.0f, true, true, 45.0f},
        {"gate opening", AnimKind::Gate, 60.0f, 10.0f, 0.0f, false, 0.3f, 0.0f, true, true, 30.0f},
        {"gate open", AnimKind::Gate, 60.0f, 10.0f, 0.0f, false, 1.0f, 0.0f, true, true, 60.0f},
        {"gate closing", AnimKind::Gate, 60.0f, 10.0f, 0.0f, false, 2.5f, 0.0f, true, true, 30.0f},
        {"gate shut", AnimKind::Gate, 60.0f, 10.0f, 0.0f, false, 5.0f, 0.0f, true, true, 0.0f},
    };
    // The entry names "arm" while the node is called "arm_left", so matching has to accept a
    // longer node name. The tip hangs below the arm to show that hiding passes on to children.
    GpuModel mill;
    addModelNode(mill, "base", -1);
    const int32_t arm = addModelNode(mill, "arm_left", 0);
    const int32_t tip = addModelNode(mill, "tip", arm);
    assignModelRoles(mill);
    for (const Case& c : cases) {
        ModelDef def;
        ModelAnim anim;
        anim.node = "arm";
        anim.kind = c.kind;
        anim.amount = c.amount;
        anim.period = c.period;
        anim.phase = c.phase;
        anim.axis = kX;
        anim.working = c.working;
        def.animations.push_back(anim);
        ModelPose pose;
        pose.complete = c.complete;
        // A working entry runs on workClock and the others on clock. The line below sets just the
        // one its case reads, so reading the wrong clock gives a different angle or visibility.
        pose.work = c.work;
        (c.working ? pose.workClock : pose.clock) = c.clock;
        Renderer renderer;
        poseAlone(renderer, def, mill, pose);
        const std::optional<glm::mat4> posed = posedMatrix(renderer, mill, arm);
        // A mismatch ends the test here, because the matrix is dereferenced below when the node
        // should be shown.
        ASSERT_EQ(posed.has_value(), c.shown) << c.name;
        EXPECT_EQ(posedMatrix(renderer, mill, tip).has_value(), c.shown) << c.name;
        if (c.shown) {
            // The arm and the base have no offset, so the posed matrix is nothing but the
            // animation's turn.
            EXPECT_TRUE(matricesNear(*posed, rotation(glm::radians(c.degrees), kX), 1e-4f)) << c.name;
        }
    }
}

// The cargo is drawn only when loaded, the gear only when it is not raised. Each takes its child
// along, and neither may affect the hull or the other.
TEST(ModelPose, CargoAndGearHideTheirChildren) {
    GpuModel truck;
    const int32_t hull = addModelNode(truck, "hull", -1);
    const int32_t cargo = addModelNode(truck, "cargo", hull);
    const int32_t crate = addModelNode(truck, "crate", cargo);
    const int32_t gear = addModelNode(truck, "gear", hull);
    const int32_t strut = addModelNode(truck, "strut", gear);
    assignModelRoles(truck);
    ModelDef def;

    struct Case {
        bool loaded, gearUp;
    };
    // All four combinations are posed, so a switch that also moved the other branch would be
    // caught.
    for (const Case& c : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        ModelPose pose;
        pose.loaded = c.loaded;
        pose.gearUp = c.gearUp;
        Renderer renderer;
        poseAlone(renderer, def, truck, pose);
        EXPECT_TRUE(posedMatrix(renderer, truck, hull).has_value());
        EXPECT_EQ(posedMatrix(renderer, truck, cargo).has_value(), c.loaded);
        EXPECT_EQ(posedMatrix(renderer, truck, crate).has_value(), c.loaded);
        EXPECT_EQ(posedMatrix(renderer, truck, gear).has_value(), !c.gearUp);
        EXPECT_EQ(posedMatrix(renderer, truck, strut).has_value(), !c.gearUp);
    }
}

// Follows a part's colour from its stored tint to the queued instance. The tint is raised to 1 /
// 2.2 first, and the team colour, tinting and charring work on the result.
TEST(ModelPose, PartColoursByMaterialTeamAndMode) {
    const glm::vec4 team{0.5f, 0.25f, 1.0f, 1.0f};
    const glm::vec4 flat{1.0f, 0.0f, 1.0f, 0.5f};
    // (0.25, 0.5, 1) raised to 1 / 2.2
    const glm::vec3 base{0.53252f, 0.72974f, 1.0f};
    struct Case {
        const char* name;
        bool        teamPart, glow;
        float       teamTint;
        int32_t     mode;
        bool        complete;
        int32_t     category;  // -1: not drawn
        glm::vec4   colour;
    };
    // With a tint share of 0.5 the factor is team * 0.8 + 0.5, here (0.9, 0.7, 1.3), so blue may
    // pass 1 and is not cut off. Charring scales the team-coloured part by 0.15 and lifts it by
    // 0.04, which takes blue from 1 to 0.19. Glowing parts vanish when charred or when the
    // building is incomplete, but the flat mode draws them all the same.
    const Case cases[] = {
        {"plain", false, false, 0.0f, kDrawNormal, true, kCategoryOpaque, {base, 1.0f}},
        {"team part", true, false, 0.0f, kDrawNormal, true, kCategoryOpaque, {base * glm::vec3(team), 1.0f}},
        {"tinted", false, false, 0.5f, kDrawNormal, true, kCategoryOpaque,
         {base * (glm::vec3(team) * 0.8f + 0.5f), 1.0f}},
        {"team part charred", true, false, 0.0f, kDrawCharred, true, kCategoryOpaque,
         {base * glm::vec3(team) * 0.15f + 0.04f, 1.0f}},
        {"flat", true, false, 0.0f, kDrawFlat, true, kCategoryBlended, flat},
        {"glow", false, true, 0.0f, kDrawNormal, true, kCategoryAdditive, {base, 0.9f}},
        {"glow not complete", false, true, 0.0f, kDrawNormal, false, -1, {}},
        {"glow flat", false, true, 0.0f, kDrawFlat, false, kCategoryBlended, flat},
        {"glow charred", false, true, 0.0f, kDrawCharred, true, -1, {}},
    };
    for (const Case& c : cases) {
        GpuModel model;
        const int32_t node = addModelNode(model, "body", -1);
        GpuPrimitive* part = partOf(model, node);
        part->tint[0] = 0.25f;
        part->tint[1] = 0.5f;
        part->tint[2] = 1.0f;
        part->team = c.teamPart;
        part->glow = c.glow;
        ModelDef def;
        def.teamTint = c.teamTint;
        ModelPose pose;
        pose.complete = c.complete;
        Renderer renderer;
        poseModelNodes(renderer, def, model, glm::mat4(1.0f), team, pose, c.mode, flat);
        // Going through all three categories also catches a part queued in the wrong one or in two
        // at once; -1 matches none of them.
        for (int32_t category = 0; category < 3; ++category) {
            const std::vector<MeshInstance> queued = queuedFor(renderer, category, part);
            ASSERT_EQ(queued.size(), category == c.category ? 1u : 0u) << c.name;
            if (category == c.category) {
                EXPECT_TRUE(coloursNear(queued[0].color, c.colour, 1e-4f)) << c.name;
            }
        }
    }
}

// Checks the four parameters that go with each queued part: tread offset, steering, distance
// rolled in model units, and turn. Only the two track nodes get a tread offset; the hull's stays
// 0.
TEST(ModelPose, TreadsAndWheelsReadTheirParameters) {
    GpuModel tank;
    const int32_t hull = addModelNode(tank, "hull", -1);
    const int32_t left = addModelNode(tank, "track_l", hull);
    const int32_t right = addModelNode(tank, "track_r", hull);
    assignModelRoles(tank);
    // The test sets the track nodes and their sideways positions itself. The positions act as
    // levers for the turn, so 1 and -1 push the two treads in opposite directions.
    tank.trackLNode = left;
    tank.trackRNode = right;
    tank.trackLX = 1.0f;
    tank.trackRX = -1.0f;
    ModelDef def;
    def.scale = 2.0f;

    struct Case {
        const char* name;
        float       rolled, turn;
        float       left, right;  // tread offsets
    };
    // The offset is turn * x - rolled / scale, wrapped so that it lies above -1 and at most at 0.
    // A metre rolled at scale 2 gives -0.5. Backing gives +0.5, which wraps to -0.5 as well.
    // Turning by 0.25 gives the left tread +0.25, wrapped to -0.75, and the right one -0.25.
    const Case cases[] = {
        {"rolled a metre", 1.0f, 0.0f, -0.5f, -0.5f},
        {"turning on the spot", 0.0f, 0.25f, -0.75f, -0.25f},
        {"backing", -1.0f, 0.0f, -0.5f, -0.5f},
        {"standing", 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ModelPose pose;
        pose.rolled = c.rolled;
        pose.turn = c.turn;
        pose.steer = 0.3f;
        Renderer renderer;
        poseAlone(renderer, def, tank, pose);
        // Indexed by node: hull, left and right were added in this order and so have the indices
        // 0, 1 and 2.
        const glm::vec4 expected[] = {{0.0f, 0.3f, c.rolled / 2.0f, c.turn},
                                      {c.left, 0.3f, c.rolled / 2.0f, c.turn},
                                      {c.right, 0.3f, c.rolled / 2.0f, c.turn}};
        for (const int32_t node : {hull, left, right}) {
            const std::vector<MeshInstance> queued = queuedFor(renderer, kCategoryOpaque, partOf(tank, node));
            ASSERT_EQ(queued.size(), 1u);
            EXPECT_TRUE(coloursNear(queued[0].extra, expected[node])) << c.name << " node " << node;
        }
    }
}

// While captureList is set, the parts go into that list and the draw queues stay empty. The
// captured category, matrix and parameters are those the queues would have received.
TEST(ModelPose, CaptureListTakesThePartsInstead) {
    GpuModel model;
    const int32_t hull = addModelNode(model, "hull", -1);
    const int32_t lamp = addModelNode(model, "lamp", hull, shift(0.0f, 2.0f, 0.0f));
    partOf(model, lamp)->glow = true;
    ModelDef def;
    ModelPose pose;
    pose.rolled = 3.0f;
    Renderer renderer;
    std::vector<CapturedInstance> captured;
    renderer.captureList = &captured;
    const glm::mat4 m = shift(5.0f, 0.0f, 5.0f);
    poseModelNodes(renderer, def, model, m, glm::vec4(1.0f), pose, kDrawNormal, glm::vec4(1.0f));
    // The renderer holds a plain pointer to a local vector, and that vector is destroyed before
    // the renderer is, so the pointer is taken back as soon as the posing is done.
    renderer.captureList = nullptr;

    for (const InstanceMap& map : renderer.meshInstances) EXPECT_TRUE(map.empty());
    // Two parts are expected in node order, the parent first. The size is asserted because both
    // entries are indexed below.
    ASSERT_EQ(captured.size(), 2u);
    EXPECT_EQ(captured[0].part, partOf(model, hull));
    EXPECT_EQ(captured[0].primitive, 0);
    EXPECT_EQ(captured[0].category, kCategoryOpaque);
    EXPECT_TRUE(matricesNear(captured[0].matrix, m));
    // The rolled distance arrives unchanged, as the definition keeps its default scale here.
    EXPECT_EQ(captured[0].params[2], 3.0f);
    EXPECT_EQ(captured[1].part, partOf(model, lamp));
    EXPECT_EQ(captured[1].category, kCategoryAdditive);
    // The lamp's matrix is the placement times its own offset, so it ends at (5, 2, 5). Its glow
    // puts it in the additive category.
    EXPECT_TRUE(matricesNear(captured[1].matrix, m * shift(0.0f, 2.0f, 0.0f)));
}

}  // namespace
}  // namespace bkn
