// Whatever the writer writes, the reader reads back: random maps, hostile
// values among them, written and read again; and the writer's fixed cases.

#include "map_compare.h"
#include "map_test_support.h"
#include "test_support.h"

#include "base/ini.h"
#include "map/map_paths.h"
#include "map/map_writer.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>

namespace bkn {
namespace {

namespace fs = std::filesystem;

using test::Compare;
using test::compareMaps;

// Writes the map under root and reads it back without data; the error of either step.
std::string writeAndRead(const MapDef& map, const std::string& root, MapDef& back) {
    std::string error;
    // The prefix tells which step failed. Callers compare the result with an empty string, so a
    // failed expectation prints the step along with its error.
    if (!writeMapFolder(map, root, error)) return "write: " + error;
    std::vector<IniSection> sections;
    // The folder carries the map's id in lower case, so Fen is read from maps/fen/map.ini.
    const std::string ini = (fs::path(root) / "maps" / toLowerCopy(map.id) / "map.ini").string();
    if (!readIniFile(ini, sections, error)) return "ini: " + error;
    if (sections.size() != 1) return "expected one section";
    // A failure in this last step shows only through error, which is handed back without a prefix;
    // an empty string means that all steps went through.
    readMapDefWithoutIds(sections[0], root, back, error);
    return error;
}

// ---------------------------------------------------------------------------
// Random maps
// ---------------------------------------------------------------------------

struct Random {
    // The standard fixes the sequence mt19937 gives for a seed, so the seed printed with a failure
    // is what you need to run that map again. An added or removed draw shifts all the values drawn
    // after it.
    std::mt19937 engine;
    explicit Random(uint32_t seed) : engine(seed) {}

    // Gives 0 to n - 1. n must be above zero: zero would divide by zero, and a negative n would
    // turn into a huge unsigned one.
    int   below(int n) { return int(engine() % uint32_t(n)); }
    bool  chance(int percent) { return below(100) < percent; }
    // The ends of the range come up often: that is where the rules bite.
    float in(float lo, float hi) {
        // One roll in ten gives exactly lo and one gives exactly hi. The others step through the
        // range in 100000 parts: in(0, 100) with a draw of 25000 gives 25.
        const int roll = below(10);
        if (roll == 0) return lo;
        if (roll == 1) return hi;
        return lo + (hi - lo) * float(engine() % 100000u) / 100000.0f;
    }
    std::string word() {
        static const char* const words[] = {"Fen", "moor", "Dog-1", "Élan", "x_2", "Old", "Mill", "delivery"};
        // The bound is the length of the list above and has to change with it; the same goes for
        // the two hostile lists.
        return words[below(8)];
    }
    std::string words(int most) {
        std::string text = word();
        // Adds 0 to most - 1 further words, so words(3) gives one to three. most must be at least
        // 1, because below can't take zero.
        for (int n = below(most); n > 0; --n) text += " " + word();
        return text;
    }
    std::string hostile() {
        // Characters that mean something in an ini file or a list, line breaks that would start a
        // section of their own, blanks at the ends, an empty text and control characters. "x
        // delivery 5" imitates the tail of a station line.
        static const char* const texts[] = {"Fen; the low one", "north gate", "a\nb\r\n[Map Evil]", "#x comment", "#1a",
                                            "  lead", "trail  ", "", "tab\there", "comma, name", "x delivery 5",
                                            "a;b#c,d e", "\x01\x7f"};
        return texts[below(13)];
    }
    float hostileNumber() {
        // Not a number, both infinities, magnitudes far beyond a map, and values so close to zero
        // that rounding can swallow them or leave only their sign.
        const float values[] = {NAN, INFINITY, -INFINITY, std::numeric_limits<float>::max(), -1.0e30f, 1.0e30f, -1.0f,
                                0.0f, -0.004f, 1.0e-30f};
        return values[below(10)];
    }
};

MapPoint onMap(Random& r, const MapDef& m) {
    // Takes the extent from the map, so the size must be set before any point is drawn. Both edges
    // can come up, as in returns the ends of its range often.
    const auto [w, d] = m.extent();
    return {r.in(0.0f, w), r.in(0.0f, d)};
}

MapPoint nearMap(Random& r, const MapDef& m) {
    const auto [w, d] = m.extent();
    // Like onMap, but up to kMapPointMargin outside each edge. It serves lots, areas, boundaries
    // and field cuts; the other points are drawn on the map itself.
    return {r.in(-kMapPointMargin, w + kMapPointMargin), r.in(-kMapPointMargin, d + kMapPointMargin)};
}

std::vector<MapPoint> pointsOnMap(Random& r, const MapDef& m, int least) {
    std::vector<MapPoint> points;
    // Gives least to least + 2 points. Nothing keeps them apart: two can fall on the same corner,
    // so a path may have no length.
    for (int n = least + r.below(3); n > 0; --n) points.push_back(onMap(r, m));
    return points;
}

// A map whose every value lies in the reader's ranges.
MapDef validMap(Random& r) {
    MapDef m;
    const char* const ids[] = {"Fen", "Moor_2", "Dog#1", "Élan"};
    m.id = ids[r.below(4)];
    m.name = r.words(3);
    if (r.chance(50)) m.description = r.words(5);
    m.seed = uint32_t(r.engine());
    m.stamp = r.chance(20);
    // A stamp may be as small as 4 cells, any other map needs 128. Halving and doubling keeps the
    // size even: with 128 and a draw of 63 the width is 2 * (64 + 63) = 254.
    const int least = m.stamp ? 4 : 128;
    m.widthCells = 2 * (least / 2 + r.below(64));
    if (r.chance(40)) m.depthCells = 2 * (least / 2 + r.below(64));
    // Counted only after both sizes are set, since heights and paint need exactly one value for
    // each vertex of the final grid.
    const size_t vertices = size_t(m.gridColumns()) * size_t(m.gridRows());
    if (r.chance(40))
        for (size_t i = 0; i < vertices; ++i) m.heights.push_back(r.in(-50.0f, 200.0f));
    if (r.chance(30))
        for (size_t i = 0; i < vertices; ++i) m.paint1.push_back(uint32_t(r.engine()));
    if (r.chance(20)) m.paint3.assign(vertices, 0x80402010u);
    if (r.chance(50)) m.sky = r.word();
    if (r.chance(50)) m.weather = r.word();
    if (r.chance(50)) m.townStyle = r.words(2);
    // Enums are cast from a plain number here and below, so each bound has to stay within the
    // values of its enum.
    m.light = MapLight(r.below(3));
    // The elevation keeps to 2 to 89 because the writer clamps to those ends, as the sun cases
    // further down show. The bearing stops short of 360, since bearings come back wrapped into one
    // turn.
    if (r.chance(60)) m.sunElevation = r.in(2.0f, 89.0f), m.sunBearing = r.in(0.0f, 359.99f);
    if (r.chance(50))
        for (float& s : m.shore) s = r.in(0.0f, 10.0f);
    m.hidden = r.chance(50), m.defaultMap = r.chance(50), m.border = r.chance(50), m.districts = r.chance(50);
    for (int n = r.below(5); n > 0; --n) m.teams += char('0' + r.below(5));
    if (r.chance(50)) m.townClearance = r.in(0.0f, 100.0f);
    // 2 to 6 as the least, plus up to 2 more, gives 2 to 8 starts. That is the same range the
    // player count is drawn from when there are none.
    if (r.chance(70)) m.starts = pointsOnMap(r, m, 2 + r.below(5));
    for (int n = r.below(3); n > 0; --n) {
        const MapPoint p = onMap(r, m);
        m.caches.push_back({p.x, p.z, r.below(5000)});
    }
    for (int n = r.below(3); n > 0; --n) {
        const MapPoint p = onMap(r, m);
        m.towns.push_back({r.words(2), p.x, p.z, r.in(kMinTownRadius, kMaxTownRadius), r.below(500)});
    }
    for (int n = r.below(3); n > 0; --n) {
        const MapPoint p = onMap(r, m);
        // "delivery" is one of the words, and the writer rewrites a name that ends in delivery and
        // a number. The fixed last word keeps the name clear of that, so it comes back unchanged.
        m.stations.push_back({r.word() + " End", p.x, p.z, r.below(500), r.chance(50) ? -1 : r.below(100)});
    }
    for (int n = r.below(3); n > 0; --n) {
        RoadPath road;
        road.kind = RoadKind(r.below(9));
        // The kind has to be drawn first, because it decides whether the road may carry a lane
        // count at all.
        if (road.allowsLanes() && r.chance(50)) road.lanes = 1 + r.below(3);
        road.material = BridgeMaterial(r.below(4));
        if (r.chance(50)) road.lights = r.word();
        road.fixed = r.chance(50);
        road.points = pointsOnMap(r, m, 2);
        // Measured once the points are in place, as spans are distances along the road. Above a
        // length of 1, from is at most half of it and from + 0.1 stays below the end: at length 2
        // that is 1.1 at most. A shorter road could turn the range for to around.
        const float length = road.length();
        if (length > 1.0f)
            for (int s = r.below(3); s > 0; --s) {
                const float from = r.in(0.0f, length * 0.5f);
                road.spans.push_back({.from = from, .to = r.in(from + 0.1f, length), .deckFrom = r.in(-5.0f, 30.0f),
                                      .deckTo = r.in(-5.0f, 30.0f), .level = r.chance(50)});
            }
        m.roadPaths.push_back(road);
    }
    for (int n = r.below(3); n > 0; --n) m.farms.push_back({EdgeKind(r.below(4)), pointsOnMap(r, m, 3)});
    for (int n = r.below(3); n > 0; --n) {
        MapField f;
        f.crop = r.word();
        const MapPoint p = onMap(r, m);
        f.x = p.x, f.z = p.z;
        f.halfLength = r.in(1.0f, 500.0f), f.halfWidth = r.in(1.0f, 500.0f), f.angle = r.in(-7.0f, 7.0f);
        f.variation = uint8_t(r.below(256)), f.trackOneSide = r.chance(50), f.trackOtherSide = r.chance(50);
        if (r.chance(50)) {
            const MapPoint a = nearMap(r, m);
            const MapPoint b = nearMap(r, m);
            // The cut is set only if its second x lies more than 0.1 beyond the first; otherwise
            // the field keeps its default. The z values may come in either order.
            if (b.x > a.x + 0.1f) f.cut[0] = a.x, f.cut[1] = a.z, f.cut[2] = b.x, f.cut[3] = b.z;
        }
        if (r.chance(50)) f.shape = pointsOnMap(r, m, 3);
        m.fields.push_back(f);
    }
    for (int n = r.below(3); n > 0; --n) {
        MapCity c;
        c.plot = r.word();
        const MapPoint p = onMap(r, m);
        c.x = p.x, c.z = p.z, c.frontage = r.in(2.0f, 40.0f), c.depth = r.in(2.0f, 40.0f), c.heading = r.in(-7.0f, 7.0f);
        c.eaves = r.in(1.0f, 30.0f), c.roof = r.in(0.0f, 10.0f), c.color = uint8_t(r.below(256));
        c.roofColor = uint8_t(r.below(256)), c.style = r.below(20) - 5;
        m.cities.push_back(c);
    }
    for (int n = r.below(3); n > 0; --n) {
        MapLot lot;
        const MapPoint p = nearMap(r, m);
        lot.x = p.x, lot.z = p.z;
        // The casts need the drawn number to fit int8_t. Each of these starts at -1; garden and
        // props end at 2, the four sides at 3 and parking at 1. Only the low 16 bits of without
        // are used.
        lot.garden = int8_t(r.below(4) - 1), lot.front = int8_t(r.below(5) - 1), lot.right = int8_t(r.below(5) - 1);
        lot.back = int8_t(r.below(5) - 1), lot.left = int8_t(r.below(5) - 1), lot.parking = int8_t(r.below(3) - 1);
        lot.props = int8_t(r.below(4) - 1), lot.without = uint32_t(r.engine()) & 0xFFFFu;
        m.lots.push_back(lot);
    }
    for (int n = r.below(3); n > 0; --n) {
        MapArea a;
        a.kind = AreaKind(r.below(4));
        for (int k = 3 + r.below(3); k > 0; --k) a.points.push_back(nearMap(r, m));
        // The number of edges is drawn apart from the number of points, so the list may be shorter
        // or longer than the outline, or empty.
        for (int k = r.below(5); k > 0; --k) a.edges.push_back(EdgeKind(r.below(4)));
        // Gives -1 or the index of a point: with 3 points the draws 0 to 3 become -1 to 2. The
        // points must be complete before this line.
        a.gate = r.below(int(a.points.size()) + 1) - 1, a.gateWidth = r.in(0.5f, 20.0f);
        a.props = int8_t(r.below(3)), a.without = uint32_t(r.engine()) & 0xFFFFu;
        m.areas.push_back(a);
    }
    for (int n = r.below(3); n > 0; --n) {
        MapBoundary b;
        b.kind = BoundaryKind(r.below(5)), b.height = r.in(0.2f, 6.0f);
        for (int k = 2 + r.below(3); k > 0; --k) b.points.push_back(nearMap(r, m));
        m.boundaries.push_back(b);
    }
    for (int n = r.below(3); n > 0; --n) {
        RiverDef river;
        river.width = r.in(0.5f, 80.0f);
        // The level is stored before it is lowered, so the first point has the level drawn here
        // and each later one lies at the same height or below. A river that rose along its way
        // would leave the valid range.
        float level = r.in(-5.0f, 50.0f);
        for (int k = 2 + r.below(3); k > 0; --k) {
            const MapPoint p = onMap(r, m);
            river.points.push_back({p.x, level, p.z});
            level -= r.in(0.0f, 2.0f);
        }
        m.rivers.push_back(river);
    }
    for (int n = r.below(3); n > 0; --n) {
        const MapPoint p = onMap(r, m);
        m.ambiences.push_back({r.word(), p.x, p.z, r.in(1.0f, 300.0f)});
    }
    for (int n = r.below(3); n > 0; --n) {
        const MapPoint p = onMap(r, m);
        m.lakes.push_back({p.x, p.z, r.in(-10.0f, 50.0f)});
    }
    for (int n = r.below(3); n > 0; --n) m.powerLines.push_back({r.word(), pointsOnMap(r, m, 2)});
    // Shared by buildings, decor and roads. Only buildings ask for a tag: a tag on decor is
    // dropped on the way through the file, so the map would not compare equal.
    const auto object = [&](bool tagged) {
        const MapPoint p = onMap(r, m);
        MapObject o{r.word(), p.x, p.z, r.in(-7.0f, 7.0f)};
        if (r.chance(50)) o.pitch = r.in(-1.0f, 1.0f);
        if (r.chance(50)) o.lift = r.in(-5.0f, 5.0f), o.scale = r.in(0.1f, 5.0f);
        if (tagged && r.chance(50)) o.tag = r.word();
        return o;
    };
    for (int n = r.below(3); n > 0; --n) m.buildings.push_back(object(true));
    for (int n = r.below(3); n > 0; --n) m.decor.push_back(object(false));
    for (int n = r.below(3); n > 0; --n) m.roads.push_back(object(false));
    for (int n = r.below(5); n > 0; --n) {
        MapUnit u;
        // Drawn first because it picks the flag at the end: immobile for a unit, nopower for a
        // structure. The other combination is cleaned away, as a fixed case below shows, and would
        // break the comparison.
        u.isUnit = r.chance(50);
        u.player = r.below(9) - 1, u.id = r.word();
        const MapPoint p = onMap(r, m);
        u.x = p.x, u.z = p.z, u.heading = r.in(-7.0f, 7.0f);
        if (r.chance(50)) u.tag = r.word();
        if (r.chance(50)) u.hp = r.in(1.0f, 5000.0f);
        (u.isUnit ? u.immobile : u.nopower) = r.chance(50);
        m.units.push_back(u);
    }
    // The reader gives all units before all structures.
    std::stable_partition(m.units.begin(), m.units.end(), [](const MapUnit& u) { return u.isUnit; });
    // Start lines set the player count; without them it is a header value of its own.
    m.players = m.starts.empty() ? 2 + r.below(7) : int32_t(m.starts.size());
    m.islands = r.chance(50);
    if (r.chance(50)) m.aerialCover = r.in(1.0f, 40.0f);
    return m;
}

// Random maps of valid values come back equal within the rounding.
TEST(MapRoundTrip, RandomValidMapsReadBackEqual) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        // A fresh folder for each seed. The ids come from a list of four and repeat, so in a
        // shared folder one map could meet the files of another.
        const test::TempDir dir;
        Random r(seed);
        const MapDef m = validMap(r);
        MapDef back;
        // Stops the whole test, as back holds nothing worth comparing after an error. The
        // differences below are added one by one instead, so a single run lists them all for the
        // seed.
        ASSERT_EQ(writeAndRead(m, dir.str(), back), "") << "seed " << seed;
        Compare c;
        compareMaps(back, m, c);
        for (const std::string& fault : c.faults) ADD_FAILURE() << "seed " << seed << ": " << fault;
    }
}

// Hostile values and texts: the written map still reads, texts come back by the
// safe-value rule, and writing what was read gives the same file again.
TEST(MapRoundTrip, RandomHostileMapsReadBackAndSettle) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        const test::TempDir dir;
        Random r(seed);
        // Starts from a valid map and leaves id and size alone: the id names the folder read
        // below, and the writer refuses a bad size outright. Everything spoiled here is something
        // it has to clean and still save.
        MapDef m = validMap(r);
        m.name = r.hostile(), m.description = r.hostile(), m.sky = r.hostile(), m.townStyle = r.hostile();
        // The digits at the end make sure there is something valid to find behind the junk.
        m.teams = r.hostile() + "12";
        m.sunElevation = r.chance(50) ? r.hostileNumber() : r.in(0.0f, 120.0f);
        m.sunBearing = r.hostileNumber();
        m.shore[0] = r.in(0.0f, 1.0f), m.shore[r.below(4)] = r.hostileNumber();
        m.townClearance = r.hostileNumber(), m.aerialCover = r.hostileNumber();
        for (float& h : m.heights)
            if (r.chance(5)) h = r.hostileNumber();
        // 1 and 9 lie just outside the 2 to 8 starts of a valid map. The hostile point only fills
        // up a list that grows; when the list shrinks, the starts that remain are valid and only
        // their number is wrong.
        if (r.chance(30)) m.starts.resize(r.chance(50) ? 1 : 9, MapPoint{r.hostileNumber(), 3.0f});
        for (MapTown& t : m.towns) t.name = r.hostile(), t.radius = r.hostileNumber(), t.x = r.hostileNumber();
        for (MapStation& s : m.stations) s.name = r.hostile();
        for (RoadPath& road : m.roadPaths) {
            // Gives -2 to 6 lanes, on both sides of the valid 1 to 3, and for any kind of road.
            road.lights = r.hostile(), road.lanes = r.below(9) - 2;
            // Spoils one end of each span and leaves the other valid, then adds a span that runs
            // backwards, which even a road without spans gets.
            for (SpanProfile& s : road.spans) (r.chance(50) ? s.from : s.to) = r.hostileNumber();
            road.spans.push_back({.from = 50.0f, .to = 10.0f});
        }
        for (MapField& f : m.fields) {
            f.crop = r.hostile(), f.halfLength = r.hostileNumber(), f.angle = r.hostileNumber();
            f.cut[0] = r.hostileNumber(), f.cut[2] = r.hostileNumber();
        }
        for (MapCity& c : m.cities) c.plot = r.hostile(), c.eaves = r.hostileNumber(), c.heading = r.hostileNumber();
        for (MapLot& lot : m.lots) lot.x = r.hostileNumber(), lot.garden = int8_t(r.below(20) - 10);
        // The first point can be used without a check because validMap gives each area at least
        // three, and each river further down at least two. The gate runs from -10 to 29, past both
        // ends of the outline.
        for (MapArea& a : m.areas) a.gate = r.below(40) - 10, a.gateWidth = r.hostileNumber(), a.points[0].z = r.hostileNumber();
        // Kinds 5 to 8 lie beyond the 0 to 4 that validMap draws, so the writer also meets enum
        // values outside the valid set.
        for (MapBoundary& b : m.boundaries) b.height = r.hostileNumber(), b.kind = BoundaryKind(r.below(9));
        for (RiverDef& river : m.rivers) river.width = r.hostileNumber(), river.points[0].level = r.hostileNumber();
        for (MapAmbience& a : m.ambiences) a.sound = r.hostile(), a.radius = r.hostileNumber();
        for (MapObject& o : m.decor) o.tag = r.hostile(), o.scale = r.hostileNumber();
        for (MapObject& o : m.buildings) o.tag = r.hostile(), o.yaw = r.hostileNumber();
        for (MapUnit& u : m.units) {
            u.tag = r.hostile(), u.hp = r.hostileNumber(), u.player = r.below(40) - 20;
            // Both flags are drawn for units and structures alike, unlike in validMap, so the flag
            // that doesn't belong turns up too.
            u.immobile = r.chance(50), u.nopower = r.chance(50);
        }
        MapDef back;
        ASSERT_EQ(writeAndRead(m, dir.str(), back), "") << "seed " << seed;
        // The expected text comes from the writer's own rule applied to the original, so this
        // proves that the file adds no change beyond safeMapText. What the rule does to a text is
        // pinned by the fixed cases below.
        EXPECT_EQ(back.name, safeMapText(m.name)) << "seed " << seed;
        EXPECT_EQ(back.description, safeMapText(m.description)) << "seed " << seed;
        EXPECT_EQ(back.sky, safeMapText(m.sky)) << "seed " << seed;
        // A tag is a single word, so it follows mapWord instead of safeMapText. The loop ends with
        // the shorter list.
        for (size_t i = 0; i < back.buildings.size() && i < m.buildings.size(); ++i)
            EXPECT_EQ(back.buildings[i].tag, mapWord(m.buildings[i].tag)) << "seed " << seed;
        for (const MapObject& o : back.decor) EXPECT_EQ(o.tag, "") << "seed " << seed;

        // Keeps the first file's bytes for the comparison. The second pass writes into a folder of
        // its own, so it can't pick up anything from the first.
        const std::string first = test::fileBytes(dir.path() / "maps" / toLowerCopy(m.id) / "map.ini");
        const test::TempDir again;
        MapDef settled;
        ASSERT_EQ(writeAndRead(back, again.str(), settled), "") << "seed " << seed;
        // Compares bytes, not values: one pass must clean everything. A value that was rounded or
        // clamped a little further on each save would show up here.
        EXPECT_EQ(test::fileBytes(again.path() / "maps" / toLowerCopy(m.id) / "map.ini"), first) << "seed " << seed;
    }
}

// The writer's own cases: each value the reader would refuse or change, and what comes back.
TEST(MapRoundTrip, WriterCleansWhatTheReaderRefuses) {
    struct Case {
        // Names the case in a failure. change works on a default map with the id Fen, and check
        // sees only what was read back.
        const char*                          what;
        std::function<void(MapDef&)>         change;
        std::function<bool(const MapDef&)>   check;
    };
    // Most results are compared exactly, so they pin the limits themselves. A bearing of -90
    // becomes -90 + 360 = 270, field halves of 1e30 and 4600 both end at 4500, and a radius of -5
    // becomes 1. The bridge to 500 on a road 100 long ends at 100.04, slightly past the road. A
    // height that is not a number becomes 0 while its neighbour keeps 4.
    const Case cases[] = {
        {"sun 95", [](MapDef& m) { m.sunElevation = 95.0f, m.sunBearing = -90.0f; },
         [](const MapDef& m) { return m.sunElevation == 89.0f && m.sunBearing == 270.0f; }},
        {"sun 1", [](MapDef& m) { m.sunElevation = 1.0f, m.sunBearing = 10.0f; },
         [](const MapDef& m) { return m.sunElevation == 2.0f; }},
        {"immobile structure, nopower unit",
         [](MapDef& m) { m.units = {{0, "Tank", true, 10, 10, 0, "", false, 0, true}, {1, "Depot", false, 10, 10, 0, "", true, 0, false}}; },
         [](const MapDef& m) { return m.units.size() == 2 && !m.units[0].nopower && !m.units[1].immobile; }},
        {"tag with a blank", [](MapDef& m) { m.units = {{0, "Tank", true, 10, 10, 0, "north gate"}}; },
         [](const MapDef& m) { return m.units.size() == 1 && m.units[0].tag == "northgate"; }},
        {"decor tag", [](MapDef& m) { m.decor = {{"TreeOak", 10, 10, 0, 0, 0, 1, "grove"}}; },
         [](const MapDef& m) { return m.decor.size() == 1 && m.decor[0].tag.empty(); }},
        {"empty town name", [](MapDef& m) { m.towns = {{"", 10, 10, 50, 120}}; },
         [](const MapDef& m) { return m.towns.size() == 1 && m.towns[0].name == "Town"; }},
        {"crop with a blank", [](MapDef& m) { m.fields.push_back({.crop = "Winter wheat", .x = 10, .z = 10}); },
         [](const MapDef& m) { return m.fields.size() == 1 && m.fields[0].crop == "Winterwheat"; }},
        {"field longer than a map", [](MapDef& m) { m.fields.push_back({.crop = "Wheat", .x = 10, .z = 10, .halfLength = 1e30f, .halfWidth = 4600.0f}); },
         [](const MapDef& m) { return m.fields.size() == 1 && m.fields[0].halfLength == 4500.0f && m.fields[0].halfWidth == 4500.0f; }},
        {"name with a semicolon", [](MapDef& m) { m.name = "Fen; the low one"; },
         [](const MapDef& m) { return m.name == "Fen, the low one"; }},
        {"station named like a delivery", [](MapDef& m) { m.stations = {{"X delivery 5", 10, 10, 100, -1}}; },
         [](const MapDef& m) { return m.stations.size() == 1 && m.stations[0].name == "X delivery-5" && m.stations[0].delivery == -1; }},
        {"bridge beyond its road", [](MapDef& m) { m.roadPaths = {{.points = {{0, 0}, {100, 0}}, .spans = {{.from = -5, .to = 500}}}}; },
         [](const MapDef& m) { return m.roadPaths[0].spans.size() == 1 && m.roadPaths[0].spans[0].from == 0.0f && m.roadPaths[0].spans[0].to == 100.04f; }},
        {"reversed bridge", [](MapDef& m) { m.roadPaths = {{.points = {{0, 0}, {100, 0}}, .spans = {{.from = 50, .to = 10}}}}; },
         [](const MapDef& m) { return m.roadPaths[0].spans.empty(); }},
        {"nan height", [](MapDef& m) { m.heights.assign(257 * 257, 4.0f), m.heights[7] = NAN; },
         [](const MapDef& m) { return m.heights.size() == 257 * 257 && std::fabs(m.heights[7]) < 0.01f && std::fabs(m.heights[8] - 4.0f) < 0.01f; }},
        {"one start", [](MapDef& m) { m.starts = {{10, 10}}; }, [](const MapDef& m) { return m.starts.empty(); }},
        {"town radius", [](MapDef& m) { m.towns = {{"A", 10, 10, -5, 120}}; },
         [](const MapDef& m) { return m.towns[0].radius == 1.0f; }},
    };
    for (const Case& c : cases) {
        const test::TempDir dir;
        MapDef m;
        // Set before the change, so a case could replace it. All else stays at the defaults, which
        // must form a map that can be saved, as most cases touch a single value.
        m.id = "Fen";
        c.change(m);
        MapDef back;
        ASSERT_EQ(writeAndRead(m, dir.str(), back), "") << c.what;
        EXPECT_TRUE(c.check(back)) << c.what;
    }

    // The outskirts file goes along with the map, under its own name.
    const test::TempDir dir;
    MapDef m;
    m.id = "Fen";
    // The source lies outside maps and has another file name, so the checks below can only pass if
    // the writer copied it to outer.ini in the map's folder and the reader points to the copy.
    m.outer = dir.write("elsewhere/country.ini", "[Outer]\nSea = yes\n");
    MapDef back;
    ASSERT_EQ(writeAndRead(m, dir.str(), back), "");
    EXPECT_EQ(back.outer, (dir.path() / "maps/fen/outer.ini").string());
    EXPECT_EQ(test::fileBytes(back.outer), "[Outer]\nSea = yes\n");

    // An odd size or a depth too small for a map can't be saved.
    for (const auto& [width, depth] : {std::pair{129, 0}, std::pair{128, 64}}) {
        MapDef odd;
        odd.id = "Odd";
        // The first pair fails by its odd width, with the depth left at 0. In the second the width
        // is fine and the depth of 64 is under the 128 that a map which is no stamp needs. The
        // message shows both numbers as they were set.
        odd.widthCells = width, odd.depthCells = depth;
        std::string error;
        EXPECT_FALSE(writeMapFolder(odd, dir.str(), error));
        EXPECT_EQ(error, "can't save the map Odd: " + std::to_string(width) + " x " + std::to_string(depth) +
                             " cells is not a map size");
    }
}

}  // namespace
}  // namespace bkn
