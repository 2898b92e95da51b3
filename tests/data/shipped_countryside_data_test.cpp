/*
 * Loads a copy of the shipped data once and checks the town, roadside, rail, field and animal
 * parts of the resulting Rules. The fixture keeps the load in static members that the three tests
 * share, and each test reads it without changing it. SetUp stops a test before its body when the
 * load failed, so the bodies use the result directly. Within a test, sizes and pointers are mostly
 * asserted before the entries behind them are read.
 */
#include "data/rules.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bkn {
namespace {

// The shipped data's towns, roadside fixtures, railway, fields and animals:
// every section type present and every id the program relies on defined.
class ShippedCountryside : public ::testing::Test {
protected:
    // Runs once before the first test, so the costly full load is not repeated per test. The
    // outcome is kept in ok and error rather than asserted here, and SetUp reports it for each
    // test.
    static void SetUpTestSuite() {
        dir = new test::TempDir;
        loaded = new Rules;
        ok = Rules::loadAll(*loaded, test::copyShippedData(*dir), *error);
    }
    static void TearDownTestSuite() {
        delete loaded;
        delete dir;
    }
    // A fatal failure in SetUp makes gtest skip the test body, so a failed load shows its message
    // instead of a string of follow-on failures.
    void SetUp() override { ASSERT_TRUE(ok) << *error; }

    static inline test::TempDir* dir    = nullptr;
    static inline Rules*         loaded = nullptr;
    static inline std::string*   error  = new std::string;
    static inline bool           ok     = false;
};

TEST_F(ShippedCountryside, Towns) {
    const TownSettings& t = loaded->town;
    // Fatal, because the next lines index zones 0 to 2; the order of the zones is checked as well
    // as their codes.
    ASSERT_EQ(t.zones.size(), 3u);
    EXPECT_EQ(t.zones[0].Code, 1);
    EXPECT_EQ(t.zones[1].Code, 2);
    EXPECT_EQ(t.zones[2].Code, 3);
    EXPECT_EQ(t.centreZone, 2);
    EXPECT_NE(t.armor, nullptr);
    EXPECT_GE(t.flatRoof, 0);
    EXPECT_NE(t.frontage, 0u);
    EXPECT_GE(t.plots.size(), 7u);
    ASSERT_FALSE(t.facades.empty());
    for (const FacadeDef& f : t.facades) {
        // The town mesh loads normal and surface arrays only when every facade has both.
        EXPECT_FALSE(f.normalMap.empty()) << f.id;
        EXPECT_FALSE(f.surfaceMap.empty()) << f.id;
    }
    // Pointers to the members let one loop check them all. A failure prints the value but not
    // which slot it was, and a new slot is checked only once it is added here.
    const int32_t* slots[] = {&t.Trim, &t.Concrete, &t.Hedge, &t.Fence, &t.Wall, &t.Drive, &t.Path, &t.Asphalt,
                              &t.Bays, &t.Yard, &t.Lawn, &t.Garage, &t.Plant, &t.Signs, &t.FireDoors, &t.MetalRoof,
                              &t.Church, &t.ChurchPlain, &t.CivicWall, &t.CivicPlain, &t.SchoolWall, &t.ChurchRoof};
    for (const int32_t* slot : slots) EXPECT_GE(*slot, 0);
    ModelDef* const models[] = {t.Lamp,    t.PoliceCar, t.Gate,        t.Shed,     t.Swing,      t.WashingLine,
                                t.Greenhouse, t.Bench,  t.Bins,        t.Planter,  t.Barrier,    t.ParkingSign,
                                t.ShopSign, t.TrolleyBay, t.TicketMachine, t.Bollard};
    for (const ModelDef* m : models) EXPECT_NE(m, nullptr);
    for (const char* style : {"Northern", "Eastern"}) {
        const TownStyleDef* s = loaded->findTownStyle(style);
        ASSERT_NE(s, nullptr) << style;
        EXPECT_GE(s->plotStyles.size(), 2u) << style;
    }
}

TEST_F(ShippedCountryside, RoadsideAndRail) {
    for (const char* id : {"Town", "Lantern", "Peitsche"}) {
        const StreetLightDef* light = loaded->findStreetLight(id);
        ASSERT_NE(light, nullptr) << id;
        ASSERT_NE(light->model, nullptr) << id;
        EXPECT_FALSE(light->model->lights.empty()) << id;  // every lamp is lit
    }
    // Lanterns stand closer than town lamps, so a road gets more of them.
    EXPECT_LT(loaded->findStreetLight("Lantern")->Spacing, loaded->findStreetLight("Town")->Spacing);
    const PowerLineDef* wood = loaded->findPowerLine("WoodPole");
    ASSERT_NE(wood, nullptr);
    EXPECT_TRUE(wood->model->lights.empty());
    const PowerLineDef* lattice = loaded->findPowerLine("Lattice");
    ASSERT_NE(lattice, nullptr);
    EXPECT_FALSE(lattice->model->lights.empty());
    EXPECT_FALSE(loaded->prefabs.records.empty());
    for (const char* id : {"Station", "TrainLoco", "TrainCoach", "TrainFlat"})
        EXPECT_NE(loaded->findModel(id), nullptr) << id;
    EXPECT_EQ(loaded->railway.cars.size(), 4u);
    for (const char* colour : {"OliveDrab", "Sand", "Rust", "NavyGrey", "Concrete", "LampGlow"})
        EXPECT_EQ(loaded->palette.count(colour), 1u) << colour;
}

TEST_F(ShippedCountryside, FieldsAndAnimals) {
    ASSERT_EQ(loaded->fieldKinds.size(), 6u);
    EXPECT_GT(loaded->farmland.Coverage, 0.0f);
    EXPECT_FALSE(loaded->farmland.hedges.empty());
    // The movement kind is compared for equality below, so a kind that holds more than the
    // expected value fails too.
    const std::pair<const char*, uint8_t> wild[] = {
        {"Deer", MovesGround}, {"Rook", MovesBird}, {"Duck", MovesSwim}, {"Seal", MovesBask}};
    for (const auto& [id, moves] : wild) {
        // The search runs to the end of the list, so with a repeated id the last entry is the one
        // checked.
        const WildlifeDef* found = nullptr;
        for (const WildlifeDef& w : loaded->wildlife)
            if (w.id == id) found = &w;
        ASSERT_NE(found, nullptr) << id;
        EXPECT_EQ(found->moves, moves) << id;
    }
    ASSERT_EQ(loaded->livestock.size(), 2u);
    EXPECT_NE(loaded->livestock[0].call, nullptr);
    EXPECT_FALSE(loaded->wildlifeRules.WoodsLayers.empty());
}

}  // namespace
}  // namespace bkn
