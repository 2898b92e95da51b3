/*
 * Tests the power totals of the seats and the sale of structures in a MatchWorld. updatePower adds
 * up what the structures in the registry make and use and writes the totals to their seats. For
 * sales, sellValue quotes a price and sellStructure carries the sale out: it pays that price to
 * the seat, removes the entity, frees its cells, drops the paths of units and posts one event.
 * Each case builds its own PowerScene, and what the sale destroys, or is later compared with, is
 * read before the sale.
 */
#include "sim/match_world.h"

#include "base/numbers.h"
#include "data/faction_def.h"
#include "sim/footprint.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace bkn {
namespace {

// Totals, prices and money are 32-bit and must stop at this value instead of wrapping round.
constexpr int32_t kPowerIntMax = std::numeric_limits<int32_t>::max();
// Has no positive counterpart in 32 bits: its negation is one more than kPowerIntMax, so a plain
// minus would overflow.
constexpr int32_t kPowerIntMin = std::numeric_limits<int32_t>::min();

// A world with a plant, a works (10 x 10, Cost 1000) and an 8 x 4 m hall.
struct PowerScene {
    test::SimWorld s;
    // Refers into s, as the members below do. Members are initialised in the order they are
    // declared, so s has to stay first.
    MatchWorld&    w = *s.world;
    Registry&      r = w.registry;
    BuildingDef&   works;
    BuildingDef&   hall;
    UnitDef&       tank;
    FactionDef&    east;

    PowerScene()
        : works(test::addBuilding(s.rules, "Works", 10.0f, 10.0f)),
          hall(test::addBuilding(s.rules, "Hall", 8.0f, 4.0f)),
          tank(test::addUnit(s.rules, "Tank")),
          east(s.rules.factions.findOrAdd("East")) {
        works.Cost          = 1000;
        works.MaxHealth     = 1000.0f;
        // The sale cases push tanks into the ProductionQueue of a works, so it must be a structure
        // that has one.
        works.producesUnits = true;
        hall.Cost           = 400;
        hall.MaxHealth      = 500.0f;
        tank.Cost           = 300;
        // The sale event is expected to carry the faction of the selling seat, which is seat 0.
        w.seats[0].faction  = &east;
    }
};

// ---------------------------------------------------------------------------
// Power
// ---------------------------------------------------------------------------

TEST(Power, FinishedOwnedStructuresMakeAndUsePowerUnlessSelfPowered) {
    // One structure of a case. Positive power is made and negative power is used, with the sign
    // dropped in the total.
    struct Structure {
        int32_t power;
        int32_t seat;  // -1: a civilian building without Owner
        bool    complete;
        bool    selfPowered;
    };
    struct Case {
        std::string            name;
        std::vector<Structure> structures;
        // Expected totals of seats 0 and 1; the seats after them must come out at 0.
        int32_t                made0, used0, made1, used1;
        bool                   short0;
    };
    const Structure plant{100, 0, true, false}, factory{-60, 0, true, false};
    // Being self-powered lifts only the use: the consumer adds nothing to the 60 used, while the
    // self-powered plant still makes its 100. An unfinished structure counts on neither side, and
    // neither does one whose seat is past the last, which must not be used as an index. Two plants
    // of the largest power stay at kPowerIntMax, and the most negative consumer uses kPowerIntMax.
    const std::vector<Case> cases = {
        {"nothing", {}, 0, 0, 0, 0, false},
        {"a plant and a factory", {plant, factory}, 100, 60, 0, 0, false},
        {"a plant and two factories", {plant, factory, factory}, 100, 120, 0, 0, true},
        {"a self-powered consumer", {plant, factory, {-60, 0, true, true}}, 100, 60, 0, 0, false},
        {"a self-powered plant still makes power", {{100, 0, true, true}}, 100, 0, 0, 0, false},
        {"an unfinished plant", {{100, 0, false, false}, factory}, 0, 60, 0, 0, true},
        {"an unfinished factory", {plant, {-60, 0, false, false}}, 100, 0, 0, 0, false},
        {"a civilian plant", {{100, -1, true, false}, factory}, 0, 60, 0, 0, true},
        {"each seat its own", {plant, {-60, 1, true, false}, {40, 1, true, false}}, 100, 0, 40, 60, false},
        {"a structure of no power", {{0, 0, true, false}}, 0, 0, 0, 0, false},
        {"a seat past the last", {{100, 8, true, false}, {-60, 9, true, false}}, 0, 0, 0, 0, false},
        {"huge plants hold at the top", {{kPowerIntMax, 0, true, false}, {kPowerIntMax, 0, true, false}},
         kPowerIntMax, 0, 0, 0, false},
        {"the most negative power", {{kPowerIntMin, 0, true, false}}, 0, kPowerIntMax, 0, 0, true},
    };
    for (const Case& c : cases) {
        PowerScene sc;
        // Stale totals on every seat show that updatePower starts from 0 rather than adding to the
        // previous tick, even for a seat that owns nothing.
        for (SeatState& seat : sc.w.seats) seat.powerMade = seat.powerUsed = 555;  // last tick's
        std::vector<BuildingDef*> defs;
        int32_t                   n = 0;
        for (const Structure& st : c.structures) {
            // A separate name gives each structure a def of its own, so setting Power does not
            // change the others.
            BuildingDef& def = test::addBuilding(sc.s.rules, "B" + std::to_string(n++), 4.0f, 4.0f);
            def.Power        = st.power;
            const Entity e   = sc.r.create();
            sc.r.emplace<Transform>(e);
            sc.r.emplace<Building>(e, Building{.def = &def});
            // The absence of Owner is what makes a building civilian; the presence of
            // Construction, below, is what makes it unfinished.
            if (st.seat >= 0) sc.r.emplace<Owner>(e, st.seat);
            if (!st.complete) sc.r.emplace<Construction>(e);
            if (st.selfPowered) sc.r.emplace<SelfPowered>(e);
        }
        sc.w.updatePower();
        EXPECT_EQ(sc.w.seats[0].powerMade, c.made0) << c.name;
        EXPECT_EQ(sc.w.seats[0].powerUsed, c.used0) << c.name;
        EXPECT_EQ(sc.w.seats[1].powerMade, c.made1) << c.name;
        EXPECT_EQ(sc.w.seats[1].powerUsed, c.used1) << c.name;
        // Short means using strictly more than is made, so a seat with 0 and 0 is not short.
        EXPECT_EQ(sc.w.seats[0].powerUsed > sc.w.seats[0].powerMade, c.short0) << c.name;
        for (size_t s = 2; s < sc.w.seats.size(); ++s) {
            EXPECT_EQ(sc.w.seats[s].powerMade, 0) << c.name << ", seat " << s;
            EXPECT_EQ(sc.w.seats[s].powerUsed, 0) << c.name << ", seat " << s;
        }
    }
}

// ---------------------------------------------------------------------------
// What a sale pays
// ---------------------------------------------------------------------------

TEST(Selling, ASitePaysItsCostAFinishedStructureItsShareAndQueuedUnitsInFull) {
    // A site pays its full cost whatever its health or the refund. A finished structure pays cost
    // times refund times its share of health, at most full. Queued units are added at full cost in
    // both cases.
    struct Case {
        std::string name;
        int32_t     cost;
        float       refund;  // the rules' SellRefund
        float       hp;      // of a maxHp of 1000
        bool        site;
        int32_t     queued;  // tanks of Cost 300
        int32_t     money;   // before the sale
        int32_t     value;
    };
    // At 70 % health the pay is 1000 * 0.5 * 0.7 = 350. The ratio 0.7 is slightly low as a 32-bit
    // float; widened to double before the product it would give 349.99999, which truncates to 349.
    // At 0.1 % the half unit left over pays nothing. Two tanks add 600, so 500 becomes 1100 and a
    // site's 1000 becomes 1600. kPowerIntMax rounds up to 2147483648 as a float, which no longer
    // fits an int32_t, so the price has to be limited before it is converted.
    const std::vector<Case> cases = {
        {"a site at low health pays its whole cost", 1000, 0.5f, 10.0f, true, 0, 0, 1000},
        {"a site at full health", 1000, 0.5f, 1000.0f, true, 0, 0, 1000},
        {"finished at 70 % in 32-bit floats", 1000, 0.5f, 700.0f, false, 0, 0, 350},
        {"finished at 0.1 %", 1000, 0.5f, 1.0f, false, 0, 0, 0},
        {"finished at full health", 1000, 0.5f, 1000.0f, false, 0, 0, 500},
        {"health above its maximum counts as full", 1000, 0.5f, 1500.0f, false, 0, 0, 500},
        {"no refund", 1000, 0.0f, 1000.0f, false, 0, 0, 0},
        {"two queued units add their cost", 1000, 0.5f, 1000.0f, false, 2, 0, 1100},
        {"a site with a queue", 1000, 0.5f, 100.0f, true, 2, 0, 1600},
        {"a negative cost pays nothing", -1000, 0.5f, 1000.0f, false, 0, 0, 0},
        {"a negative cost site pays nothing", -1000, 0.5f, 1000.0f, true, 0, 0, 0},
        {"the largest cost holds at the top", kPowerIntMax, 1.0f, 1000.0f, false, 0, 0, kPowerIntMax},
        {"the largest site with a queue", kPowerIntMax, 1.0f, 1000.0f, true, 3, 0, kPowerIntMax},
        {"money near the top saturates", 1000, 0.5f, 1000.0f, false, 0, kPowerIntMax - 100, 500},
    };
    for (const Case& c : cases) {
        PowerScene sc;
        sc.s.rules.game.SellRefund = c.refund;
        sc.works.Cost              = c.cost;
        sc.w.seats[0].money        = c.money;
        // The fourth argument says whether the structure is finished, hence the negated site flag.
        const Entity e             = sc.w.createStructure(0, sc.works, {40.0f, 40.0f}, !c.site, 0);
        // Set after creation, so the maximum stays the 1000 of the def. The case with 1500 goes
        // above it on purpose.
        sc.r.get<Health>(e).hp     = c.hp;
        for (int32_t i = 0; i < c.queued; ++i) sc.r.get<ProductionQueue>(e).queue.push_back(&sc.tank);

        // The price has to be asked first, since the sale removes the entity. A price of 0 does
        // not stop a sale: a structure with 1 health left, or of negative cost, is still sold.
        EXPECT_EQ(sc.w.sellValue(0, e), c.value) << c.name;
        EXPECT_TRUE(sc.w.sellStructure(0, e)) << c.name;
        EXPECT_FALSE(sc.r.valid(e)) << c.name;
        // Added in 64 bits so that the expected value cannot overflow itself. With kPowerIntMax -
        // 100 in hand and 500 paid, the money stops at kPowerIntMax.
        const int64_t sum = static_cast<int64_t>(c.money) + c.value;
        EXPECT_EQ(sc.w.seats[0].money, sum > kPowerIntMax ? kPowerIntMax : static_cast<int32_t>(sum)) << c.name;
    }
}

// A refusal must change nothing: the entity, the money, the events and the occupancy stay as they
// were. sellValue says -1 for what the seat may not sell, but 0 for its own structure at zero or
// NaN health. As a price of 0 can also belong to a valid sale, the price alone does not tell
// whether sellStructure will agree.
TEST(Selling, RefusedForWhatTheSeatMayNotSell) {
    enum Target { EnemyStructure, CivilianBuilding, OwnUnit, DestroyedStructure, NoEntity, NoHealth, SeatPastLast,
                  NoSeat, ZeroHealth, NanHealth };
    struct Case {
        std::string name;
        Target      target;
        int32_t     seat;   // the seller
        int32_t     value;  // what sellValue says
    };
    const std::vector<Case> cases = {
        {"an enemy's structure", EnemyStructure, 0, -1},
        {"a civilian building", CivilianBuilding, 0, -1},
        {"a unit", OwnUnit, 0, -1},
        {"a structure already gone", DestroyedStructure, 0, -1},
        {"the invalid entity", NoEntity, 0, -1},
        {"a structure without health", NoHealth, 0, -1},
        {"a seat past the last selling its own", SeatPastLast, 8, -1},
        {"no seat selling its own", NoSeat, -1, -1},
        {"a structure at no health", ZeroHealth, 0, 0},
        {"a structure at NaN health", NanHealth, 0, 0},
    };
    for (const Case& c : cases) {
        PowerScene sc;
        sc.w.seats[0].money = 50;
        Entity e            = kNullEntity;
        const glm::vec2 at(40.0f, 40.0f);
        switch (c.target) {
        case EnemyStructure: e = sc.w.createStructure(1, sc.works, at, true, 0); break;
        case CivilianBuilding: e = sc.w.placeCivilianBuilding(sc.hall, at, 0.0f); break;
        case OwnUnit: e = sc.w.createUnit(sc.tank, 0, at, 0.0f); break;
        case DestroyedStructure:
            e = sc.w.createStructure(0, sc.works, at, true, 0);
            // The handle in e is kept although its entity is gone. A check by index alone would
            // take the newcomer for the old structure, so the version has to be compared too.
            sc.r.destroy(e);
            sc.r.create();  // the index comes back with a new version
            break;
        case NoEntity: break;
        case NoHealth:
            e = sc.w.createStructure(0, sc.works, at, true, 0);
            sc.r.remove<Health>(e);
            break;
        case SeatPastLast:
        case NoSeat:
            e = sc.w.createStructure(0, sc.works, at, true, 0);
            // The owner is made equal to the seller, so the two match and only the range of the
            // seat, -1 or 8, is left as the reason to refuse. Comparing owner and seller is not
            // enough; the seat must be checked before it is used as an index.
            sc.r.get<Owner>(e).seat = c.seat;
            break;
        case ZeroHealth:
        case NanHealth:
            e = sc.w.createStructure(0, sc.works, at, true, 0);
            // NaN compares false with everything, so a test for hp <= 0 alone would let it
            // through.
            sc.r.get<Health>(e).hp = c.target == ZeroHealth ? 0.0f : std::numeric_limits<float>::quiet_NaN();
            break;
        }
        // Taken after the setup, so it includes the cells of the structure that must stay.
        const std::vector<int16_t> occupancy = sc.w.navGrid.occupancy;
        // Some targets are invalid from the start, so validity is compared with its earlier state
        // instead of being expected true.
        const bool                 wasValid  = sc.r.valid(e);

        EXPECT_EQ(sc.w.sellValue(c.seat, e), c.value) << c.name;
        EXPECT_FALSE(sc.w.sellStructure(c.seat, e)) << c.name;
        EXPECT_EQ(sc.r.valid(e), wasValid) << c.name;
        EXPECT_EQ(sc.w.seats[0].money, 50) << c.name;
        EXPECT_TRUE(sc.w.events.empty()) << c.name;
        EXPECT_EQ(sc.w.navGrid.occupancy, occupancy) << c.name;
    }
}

// ---------------------------------------------------------------------------
// What a sale leaves behind
// ---------------------------------------------------------------------------

// Each way a side's structure comes into the world, at headings that tell a
// swapped footprint from an unswapped one.
TEST(Selling, ASaleLeavesTheGroundAsItWasAndEveryPathGone) {
    // Created goes through createStructure, FromMapLine through spawnMapObjects with a line of a
    // map. A structure from either must be sold with the footprint it was laid with.
    enum Made { Created, FromMapLine };
    struct Case {
        std::string name;
        Made        made;
        bool        freeTurn;
        // For Created this is a count of quarter turns, or whole degrees if the structure turns
        // freely.
        float       degrees;  // rotation for Created, heading for a map line
        bool        site;
        glm::vec2   size;     // as laid on the ground
    };
    const glm::vec2 unswapped(8.0f, 4.0f), swapped(4.0f, 8.0f);
    // The hall is 8 x 4, so a swap shows. An odd number of quarter turns swaps it to 4 x 8. A
    // fixed structure from a map counts by its nearest quarter turn: 40 degrees goes to 0 and 140
    // to 180, both unswapped, while 100 goes to 90 and is swapped. A free-turning one keeps 8 x 4
    // along its own axes at 30 and 60 degrees, and its heading tells the rest.
    const std::vector<Case> cases = {
        {"structure at no turn", Created, false, 0.0f, false, unswapped},
        {"structure at a quarter turn", Created, false, 1.0f, false, swapped},
        {"structure at three quarter turns", Created, false, 3.0f, false, swapped},
        {"site at a quarter turn", Created, false, 1.0f, true, swapped},
        {"free-turning structure at 30 degrees", Created, true, 30.0f, false, unswapped},
        {"free-turning structure at 60 degrees", Created, true, 60.0f, false, unswapped},
        {"free-turning structure at 90 degrees", Created, true, 90.0f, false, swapped},
        {"map structure drawn at 40 degrees", FromMapLine, false, 40.0f, false, unswapped},
        {"map structure drawn at 140 degrees", FromMapLine, false, 140.0f, false, unswapped},
        {"map structure drawn at -140 degrees", FromMapLine, false, -140.0f, false, unswapped},
        {"map structure drawn at 100 degrees", FromMapLine, false, 100.0f, false, swapped},
        {"free-turning map structure at 30 degrees", FromMapLine, true, 30.0f, false, unswapped},
    };
    for (const Case& c : cases) {
        PowerScene sc;
        sc.hall.FreeTurn = c.freeTurn;
        UnitDef& walker  = test::addUnit(sc.s.rules, "Walker");
        std::vector<Entity> walkers;
        for (int i = 0; i < 3; ++i) {
            const Entity u = sc.w.createUnit(walker, 0, {10.0f + 10.0f * static_cast<float>(i), 100.0f}, 0.0f);
            walkers.push_back(u);
        }
        // Both snapshots are taken after the walkers and before the structure, so after the sale
        // they must match exactly.
        const std::vector<int16_t> occupancy = sc.w.navGrid.occupancy;
        const std::vector<uint8_t> blocked   = sc.w.navGrid.classes[0].blocked;

        // Unswapped, the hall spans 37 to 45 by 35 to 39 m here; swapped, 39 to 43 by 33 to 41 m.
        // Freeing the wrong one of the two would leave some cells marked and take others below
        // their former count.
        const glm::vec2 at(41.0f, 37.0f);
        const Entity    e = c.made == Created
                                ? sc.w.createStructure(0, sc.hall, at, !c.site, static_cast<int32_t>(c.degrees))
                                : sc.w.spawnMapObjects(test::mapLine(0, "Hall", false, at.x, at.y,
                                                                     degreesToRadians(c.degrees)));
        ASSERT_NE(e, kNullEntity) << c.name;
        // Without this the comparison after the sale would also pass for a structure that never
        // marked the grid.
        ASSERT_NE(sc.w.navGrid.occupancy, occupancy) << c.name;
        // Added once the structure stands, so it is the sale that has to drop them. They lead to a
        // point far from the hall, which shows that paths go wherever they run.
        for (const Entity u : walkers) sc.r.emplace<Path>(u, Path{.points = {{100.0f, 100.0f}}});
        // A copy, because the sale destroys the entity together with its Transform.
        const Transform t = sc.r.get<Transform>(e);

        ASSERT_TRUE(sc.w.sellStructure(0, e)) << c.name;
        EXPECT_FALSE(sc.r.valid(e)) << c.name;
        EXPECT_EQ(sc.w.navGrid.occupancy, occupancy) << c.name;
        EXPECT_EQ(sc.w.navGrid.classes[0].blocked, blocked) << c.name;
        // The whole storage is empty, while the walkers that held the paths live on.
        EXPECT_EQ(sc.r.storage<Path>().size(), 0u) << c.name;
        for (const Entity u : walkers) EXPECT_TRUE(sc.r.valid(u)) << c.name;
        ASSERT_EQ(sc.w.events.size(), 1u) << c.name;
        EXPECT_EQ(sc.w.events[0].size, c.size) << c.name;
        EXPECT_FLOAT_EQ(sc.w.events[0].heading, t.yaw) << c.name;
    }
}

// factor is progress divided by build time, kept between 0 and 1: 4 s of 10 s give 0.4, and 15 s
// of 10 s give 1. A finished structure gives 1. A build time that is zero, negative or NaN cannot
// be divided by and counts as fully built, while NaN progress counts as 0.
TEST(Selling, TheSaleEventTellsWhatWasSoldAndHowFarItWasBuilt) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        std::string name;
        bool        site;
        float       progress;   // seconds built
        float       buildTime;
        float       factor;
    };
    const std::vector<Case> cases = {
        {"a finished structure", false, 0.0f, 10.0f, 1.0f},
        {"a site 4 s into 10 s", true, 4.0f, 10.0f, 0.4f},
        {"a fresh site", true, 0.0f, 10.0f, 0.0f},
        {"a site past its build time", true, 15.0f, 10.0f, 1.0f},
        {"a site of build time 0", true, 0.0f, 0.0f, 1.0f},
        {"a site of negative build time", true, 2.0f, -5.0f, 1.0f},
        {"a site of NaN build time", true, 2.0f, nan, 1.0f},
        {"a site of NaN progress", true, nan, 10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        PowerScene sc;
        sc.works.BuildTime = c.buildTime;
        // Starting from nothing lets the money afterwards be compared directly with the price in
        // the event.
        sc.w.seats[0].money = 0;
        const Entity e = sc.w.createStructure(0, sc.works, {40.0f, 50.0f}, !c.site, 1);
        // Only a site has a Construction to write to; a finished structure has none.
        if (c.site) sc.r.get<Construction>(e).progress = c.progress;
        const Transform t     = sc.r.get<Transform>(e);
        // Position and price are taken while the entity exists, to be compared with what the event
        // reports after it is gone.
        const int32_t   value = sc.w.sellValue(0, e);

        ASSERT_TRUE(sc.w.sellStructure(0, e)) << c.name;
        ASSERT_EQ(sc.w.events.size(), 1u) << c.name;
        const MatchEvent& ev = sc.w.events[0];
        EXPECT_EQ(ev.kind, EventStructureSold) << c.name;
        EXPECT_EQ(ev.position, glm::vec3(t.x, t.y, t.z)) << c.name;
        EXPECT_FLOAT_EQ(ev.heading, t.yaw) << c.name;
        EXPECT_EQ(ev.size, glm::vec2(10.0f, 10.0f)) << c.name;
        // By now the number only identifies the sold structure; it no longer leads to a live
        // entity.
        EXPECT_EQ(ev.subject, static_cast<int32_t>(entityBits(e))) << c.name;
        EXPECT_EQ(ev.buildingDef, &sc.works) << c.name;
        EXPECT_EQ(ev.value, value) << c.name;
        // The site pays its cost of 1000 even with no progress. The finished structure pays 1000 *
        // 0.5, which relies on the fixture's own SellRefund, as it is not set here.
        EXPECT_EQ(ev.value, c.site ? 1000 : 500) << c.name;
        EXPECT_EQ(sc.w.seats[0].money, ev.value) << c.name;
        EXPECT_FLOAT_EQ(ev.factor, c.factor) << c.name;
        EXPECT_EQ(ev.faction, &sc.east) << c.name;
        // The rest keep their defaults.
        const MatchEvent blank;
        // Compared with a default event, so the test holds no copy of the defaults. A sale that
        // starts to fill one of these fields will fail here.
        EXPECT_EQ(ev.owner, blank.owner) << c.name;
        EXPECT_EQ(ev.direction, blank.direction) << c.name;
        EXPECT_EQ(ev.turretYaw, blank.turretYaw) << c.name;
        EXPECT_EQ(ev.model, blank.model) << c.name;
        EXPECT_EQ(ev.weapon, blank.weapon) << c.name;
        EXPECT_EQ(ev.unitDef, blank.unitDef) << c.name;
        EXPECT_EQ(ev.superweapon, blank.superweapon) << c.name;
        EXPECT_EQ(ev.index, blank.index) << c.name;
        EXPECT_EQ(ev.infantry, blank.infantry) << c.name;
        EXPECT_EQ(ev.airborne, blank.airborne) << c.name;
        EXPECT_EQ(ev.spot, blank.spot) << c.name;
    }
}

}  // namespace
}  // namespace bkn
