/*
 * Loads small [Model] sections through loadArmyText and checks the ModelDef they produce or the
 * exact error, from plain numbers and file paths to nodes, parts and animations. A load carries
 * ok, error and the rules, and pointers from findModel lead into those rules, so the load has to
 * outlive them. The table tests compare the error first and look at the model just for rows that
 * loaded. In rows with an error the remaining columns are therefore fillers that nothing compares.
 */
#include "army_load_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <glm/vec4.hpp>

namespace bkn {
namespace {

using test::loadArmyText;

// Loads "[Model A]" with one key line (line 2) and returns the error.
std::string modelLineError(const std::string& line) {
    return loadArmyText("[Model A]\n" + line + "\n").error;
}

TEST(ModelDefTest, EmptySectionIsValidAndDrawsNothing) {
    auto load = loadArmyText("[Model A]\n");
    ASSERT_TRUE(load.ok) << load.error;
    const ModelDef* m = load.rules->findModel("A");
    EXPECT_TRUE(m->file.empty());
    EXPECT_TRUE(m->parts.empty());
    // These are the values a model has when its section sets no keys, and other tests here rely on
    // them, such as the scale of 1 in rows that set another key.
    EXPECT_FLOAT_EQ(m->farDistance, 250.0f);
    EXPECT_FLOAT_EQ(m->scale, 1.0f);
    EXPECT_FLOAT_EQ(m->recoil, 0.4f);
    EXPECT_FLOAT_EQ(m->raiseAngle, 80.0f);
}

TEST(ModelDefTest, FilesJoinTheDataFolderAndMustExist) {
    test::TempDir dir;
    const std::string data = dir.str();
    // Four bytes are far from a whole model, so this load would fail if it parsed the file. It
    // checks that the file exists and leaves its contents for later.
    dir.write("models/a.glb", "glTF");
    dir.write("models/far.glb", "glTF");
    auto good = loadArmyText("[Model A]\nFile = models/a.glb\nFar = models/far.glb\n", data);
    ASSERT_TRUE(good.ok) << good.error;
    EXPECT_EQ(good.rules->findModel("A")->file, data + "/models/a.glb");
    EXPECT_EQ(good.rules->findModel("A")->farFile, data + "/models/far.glb");

    auto missing = loadArmyText("[Model A]\nFile = models/none.glb\n", data);
    // The message shows the joined path, data folder included, rather than the text of the line.
    // Variant goes through the same check as File.
    EXPECT_EQ(missing.error, "test.ini:2 [Model A] File: file not found: " + data + "/models/none.glb");
    auto variant = loadArmyText("[Model A]\nVariant = models/b.glb\n", data);
    EXPECT_EQ(variant.error, "test.ini:2 [Model A] Variant: file not found: " + data + "/models/b.glb");
}

TEST(ModelDefTest, ScalarKeysAreClampedOrRefused) {
    struct Case {
        const char* line;
        float       teamTint;
        float       scale;
        const char* error;
    };
    // A row that sets one key expects the default of the other: 0 for TeamTint, 1 for Scale.
    // TeamTint is clamped to 0 to 1 without an error, so 1.5 becomes 1. Light takes seven numbers,
    // of which the fourth is the radius, so "0 2 0 5 1 1" is one short and "0 2 0 0 1 1 1" has a
    // radius of 0.
    const Case cases[] = {
        {"TeamTint = 1.5", 1.0f, 1.0f, ""},
        {"TeamTint = -1", 0.0f, 1.0f, ""},
        {"TeamTint = 0.25", 0.25f, 1.0f, ""},
        {"Scale = 3", 0.0f, 3.0f, ""},
        // The scale sizes and divides: zero or below is refused.
        {"Scale = 0", 0.0f, 1.0f, "test.ini:2 [Model A] Scale: must be above 0"},
        {"Scale = -2", 0.0f, 1.0f, "test.ini:2 [Model A] Scale: must be above 0"},
        {"Rotate = 0 90", 0.0f, 1.0f, "test.ini:2 [Model A] Rotate: expected three numbers"},
        {"Light = 0 2 0 5 1 1", 0.0f, 1.0f, "test.ini:2 [Model A] Light: expected 'x y z radius r g b'"},
        {"Light = 0 2 0 0 1 1 1", 0.0f, 1.0f, "test.ini:2 [Model A] Light: the radius must be above 0"},
        {"Colour = red", 0.0f, 1.0f, "test.ini:2 [Model A] Colour: unknown key"},
    };
    for (const Case& c : cases) {
        auto load = loadArmyText(std::string("[Model A]\n") + c.line + "\n");
        EXPECT_EQ(load.error, c.error) << c.line;
        if (!load.ok) continue;
        EXPECT_FLOAT_EQ(load.rules->findModel("A")->teamTint, c.teamTint) << c.line;
        EXPECT_FLOAT_EQ(load.rules->findModel("A")->scale, c.scale) << c.line;
    }
}

TEST(ModelDefTest, FitAndScaleAreBothKept) {
    auto load = loadArmyText("[Model A]\nFit = 6\nScale = 3\nLight = 0 2 0 5 1 0.5 0\n");
    ASSERT_TRUE(load.ok) << load.error;
    const ModelDef* m = load.rules->findModel("A");
    // Both values are stored as written. Neither replaces the other at load, so code that uses the
    // model has to take both into account.
    EXPECT_FLOAT_EQ(m->fit, 6.0f);
    EXPECT_FLOAT_EQ(m->scale, 3.0f);
    ASSERT_EQ(m->lights.size(), 1u);
    // The light's first three numbers are its position and 5 is the radius, which leaves 1 0.5 0
    // as the colour.
    EXPECT_EQ(m->lights[0].colour, glm::vec3(1.0f, 0.5f, 0.0f));
}

TEST(ModelDefTest, AnimateLines) {
    struct Case {
        const char* value;
        const char* error;  // after "test.ini:2 [Model A] Animate: "
        AnimKind    kind;
        float       amount;
        float       period;
        glm::vec3   axis;
        bool        working;
    };
    // The y axis is what an animation gets when its line names none.
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // What the numbers mean depends on the kind. Swing and gate take an amount and a period, so
    // "swing 30 4" gives 30 and 4, and "swing 30" fails for want of a period. Blink takes the
    // period first and has an amount of 0.5 by default, so "blink 2" gives 0.5 and 2. "Dish spin"
    // is too short, but "Dish spin working" passes with an amount of 0. An option left without its
    // value, like a final "phase", is refused as an unexpected word.
    const Case cases[] = {
        {"Dish spin", "expected '<node> spin|deploy|swing|lift|gate|blink <values>'", AnimKind::Spin, 0, 0, up, false},
        {"Dish spin working", "", AnimKind::Spin, 0.0f, 1.0f, up, true},
        {"Dish SPIN 90 axis -Z", "", AnimKind::Spin, 90.0f, 1.0f, glm::vec3(0, 0, -1), false},
        {"Dish spin 90 axis fooy", "", AnimKind::Spin, 90.0f, 1.0f, up, false},
        {"Mast swing 30 4 axis x", "", AnimKind::Swing, 30.0f, 4.0f, glm::vec3(1, 0, 0), false},
        {"Mast swing 30", "period must be > 0", AnimKind::Swing, 0, 0, up, false},
        {"Beacon blink 2", "", AnimKind::Blink, 0.5f, 2.0f, up, false},
        {"Door gate 80 6 phase 0.5 working", "", AnimKind::Gate, 80.0f, 6.0f, up, true},
        {"Hatch deploy 45 working", "", AnimKind::Deploy, 45.0f, 1.0f, up, true},
        {"Dish roll 3", "kind must be spin, deploy, swing, lift, gate or blink", AnimKind::Spin, 0, 0, up, false},
        {"Dish spin 9 axis q", "axis must be x, y or z (optionally with -)", AnimKind::Spin, 0, 0, up, false},
        {"Dish spin 9 phase", "unexpected 'phase' (axis / phase / working)", AnimKind::Spin, 0, 0, up, false},
        {"Dish spin 9 fast", "unexpected 'fast' (axis / phase / working)", AnimKind::Spin, 0, 0, up, false},
        {"Dish spin -", "'-' is not a number", AnimKind::Spin, 0, 0, up, false},
    };
    for (const Case& c : cases) {
        auto load = loadArmyText(std::string("[Model A]\nAnimate = ") + c.value + "\n");
        // An empty error column means the load must succeed, so the prefix is added just to rows
        // that expect a message.
        const std::string expected = *c.error ? std::string("test.ini:2 [Model A] Animate: ") + c.error : "";
        EXPECT_EQ(load.error, expected) << c.value;
        if (!load.ok) continue;
        const ModelDef* m = load.rules->findModel("A");
        // The checks below index animations[0], so a wrong count has to end the test here.
        ASSERT_EQ(m->animations.size(), 1u) << c.value;
        const ModelAnim& a = m->animations[0];
        EXPECT_EQ(a.kind, c.kind) << c.value;
        EXPECT_FLOAT_EQ(a.amount, c.amount) << c.value;
        EXPECT_FLOAT_EQ(a.period, c.period) << c.value;
        EXPECT_EQ(a.axis, c.axis) << c.value;
        EXPECT_EQ(a.working, c.working) << c.value;
    }
}

TEST(ModelDefTest, NodeParentsMustComeFirstButPartsMayNameAnyNode) {
    // Requiring the parent first gives it a lower index than its child, so a pass over the nodes
    // in order meets each parent before its children, and no node can become its own ancestor.
    auto later = loadArmyText("[Model A]\nNode = Turret parent Hull\nNode = Hull\n");
    EXPECT_EQ(later.error, "test.ini:2 [Model A] Node: parent 'Hull' must be declared before this node");

    auto load = loadArmyText(
        "[Model A]\n"
        "Part = box size 2 1 4 node Gun\n"
        "Node = Turret pivot 0 1.5 0 drive turret\n"
        "Node = Gun parent turret pivot 0 0.3 1 drive recoil 0.5\n");
    ASSERT_TRUE(load.ok) << load.error;
    const ModelDef* m = load.rules->findModel("A");
    ASSERT_EQ(m->nodes.size(), 2u);
    EXPECT_EQ(m->nodes[0].drive, NodeDrive::Turret);
    // A parent is an index into nodes, with -1 for a node that has none. Gun names its parent as
    // "turret" and still finds Turret at index 0, whatever the case.
    EXPECT_EQ(m->nodes[0].parent, -1);
    EXPECT_EQ(m->nodes[1].parent, 0);
    EXPECT_EQ(m->nodes[1].drive, NodeDrive::Recoil);
    EXPECT_FLOAT_EQ(m->nodes[1].recoilDistance, 0.5f);
    EXPECT_EQ(m->nodes[1].pivot, glm::vec3(0.0f, 0.3f, 1.0f));
    ASSERT_EQ(m->parts.size(), 1u);
    // The Part line stands above both nodes, so its node name is resolved after the whole section
    // is read. Gun is the second Node line and gets index 1.
    EXPECT_EQ(m->parts[0].node, 1);

    EXPECT_EQ(modelLineError("Node = Gun drive wobble"),
              "test.ini:2 [Model A] Node: drive must be 'turret' or 'recoil <distance>'");
    EXPECT_EQ(modelLineError("Node ="), "test.ini:2 [Model A] Node: expected a node name");
    EXPECT_EQ(modelLineError("Node = Gun pivot 1 2"), "test.ini:2 [Model A] Node: 'pivot' needs 3 numbers");
}

TEST(ModelDefTest, PartColoursAndOptions) {
    struct Case {
        const char* value;
        const char* error;  // after "test.ini:3 [Model A] Part: "
        glm::vec4   colour;
        PartColour  mode;
        PartWhen    when;
    };
    // A part that takes its colour from a mode such as Team or Glow, or names none, keeps white in
    // its own colour field.
    const glm::vec4 white(1.0f);
    // Hex pairs become fractions of 255: in #ff8000 the 80 is 128, so green is 128/255. A name
    // that is no mode is looked up in [Palette] whatever its case, so olivedrab finds #408000,
    // while Crimson has no entry there and fails.
    const Case cases[] = {
        {"box color #ff8000", "", glm::vec4(1.0f, 128.0f / 255.0f, 0.0f, 1.0f), PartColour::Own, PartWhen::Always},
        {"wedge color Team", "", white, PartColour::Team, PartWhen::Always},
        {"cylinder color teamdark when loaded", "", white, PartColour::TeamDark, PartWhen::Loaded},
        {"box color glow when complete", "", white, PartColour::Glow, PartWhen::Complete},
        {"box color olivedrab", "", glm::vec4(64.0f / 255.0f, 128.0f / 255.0f, 0.0f, 1.0f), PartColour::Own, PartWhen::Always},
        {"box color Crimson", "unknown colour 'Crimson' (add it to [Palette])", white, PartColour::Own, PartWhen::Always},
        {"box at 1 2", "'at' needs 3 numbers", white, PartColour::Own, PartWhen::Always},
        {"box when later", "when must be 'loaded' or 'complete'", white, PartColour::Own, PartWhen::Always},
        {"box color", "unexpected 'color' (at / size / rot / color / node / when)", white, PartColour::Own,
         PartWhen::Always},
        {"box node Nope", "no node 'Nope'", white, PartColour::Own, PartWhen::Always},
        {"sphere", "shape must be box, cylinder or wedge", white, PartColour::Own, PartWhen::Always},
        {"", "expected a shape", white, PartColour::Own, PartWhen::Always},
    };
    for (const Case& c : cases) {
        auto load = loadArmyText(std::string("[Palette]\nOliveDrab = #408000\n[Model A]\nPart = ") + c.value + "\n");
        const std::string expected = *c.error ? std::string("test.ini:4 [Model A] Part: ") + c.error : "";
        EXPECT_EQ(load.error, expected) << c.value;
        if (!load.ok) continue;
        const ModelPart& p = load.rules->findModel("A")->parts.at(0);
        EXPECT_NEAR(p.colour.r, c.colour.r, 1e-6f) << c.value;
        EXPECT_NEAR(p.colour.g, c.colour.g, 1e-6f) << c.value;
        EXPECT_NEAR(p.colour.b, c.colour.b, 1e-6f) << c.value;
        EXPECT_EQ(p.colourMode, c.mode) << c.value;
        EXPECT_EQ(p.when, c.when) << c.value;
    }
}

// Scale, then the turns about z, x and y in that order, then the move: with
// three quarter turns every other order sends some axis elsewhere.
TEST(ModelDefTest, PartTransformScalesTurnsAboutZThenXThenYAndMoves) {
    struct Case {
        const char* rot;
        glm::vec3   corner;
        glm::vec3   expected;
    };
    // The rot numbers are degrees about x, y and z. Take the last row: size makes (0, 0, 1) into
    // (0, 0, 3), the turn about z leaves it, the turn about x gives (0, -3, 0), the turn about y
    // leaves that, and the move by (10, 20, 30) gives (10, 17, 30). The three different sizes show
    // which axis a corner started on.
    const Case cases[] = {
        {"0 90 0", {1, 0, 0}, {10, 20, 29}},
        {"90 0 0", {0, 1, 0}, {10, 20, 32}},
        {"0 0 90", {1, 0, 0}, {10, 21, 30}},
        {"90 90 90", {1, 0, 0}, {11, 20, 30}},
        {"90 90 90", {0, 1, 0}, {10, 20, 32}},
        {"90 90 90", {0, 0, 1}, {10, 17, 30}},
    };
    for (const Case& c : cases) {
        auto load = loadArmyText(std::string("[Model A]\nPart = box at 10 20 30 size 1 2 3 rot ") + c.rot + "\n");
        ASSERT_TRUE(load.ok) << load.error;
        // A w of 1 makes the corner a point, so the move applies to it as well as the scale and
        // the turns.
        const glm::vec4 p = load.rules->findModel("A")->parts.at(0).transform * glm::vec4(c.corner, 1.0f);
        // The cosine of a quarter turn is not exactly 0 in floats, hence the tolerance.
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.rot;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.rot;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.rot;
    }
}

TEST(ModelDefTest, ASecondSectionReplacesTheFirst) {
    auto load = loadArmyText("[Model Tank]\nName = Old\nPart = box\nPart = box\n[Model Tank]\nPart = wedge\n");
    ASSERT_TRUE(load.ok) << load.error;
    const ModelDef* m = load.rules->findModel("Tank");
    // Keys absent from the second section go back to their defaults. Were the sections merged, the
    // model would still be called Old and have three parts.
    EXPECT_EQ(m->name, "");
    ASSERT_EQ(m->parts.size(), 1u);
    EXPECT_EQ(m->parts[0].shape, PartShape::Wedge);
}

}  // namespace
}  // namespace bkn
