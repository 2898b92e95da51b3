/*
 * Collects the differences between a map that was read back and the map that was written, and goes
 * on after a difference so that one run shows as many as it can. The header comes first, then the
 * height and paint grids, then each list of records, with every pair of values passed to a
 * Compare. Its place text is shared state: each fault starts with it, so it must be set before
 * fields are compared. Faults only pile up, so a caller starts with a fresh Compare and takes an
 * empty list as agreement.
 */
#pragma once
// Two maps compared field by field within the rounding of the map writer: what
// differs is listed, one line a fault. Every field of MapDef and of its records
// is looked at; the files a map names (aerial, picture, outer) only for being
// there, since a saved copy lies elsewhere: the caller compares their bytes.

#include "defs/map_def.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace bkn::test {

struct Compare {
    // Names the record being compared, such as "town[2]". An inner list overwrites it and doesn't
    // put it back, so a record with an inner list compares its own fields first.
    std::string where;
    std::vector<std::string> faults;

    // The test is written as "not within" so that NaN on either side counts as a fault, since
    // every comparison with NaN is false. The allowance grows with the size of the value because
    // floats get coarser: for 1000 and a tolerance of 0.0051 it is 0.0061.
    void near(float read, float written, float tolerance, const char* what) {
        if (!(std::fabs(read - written) <= tolerance + std::fabs(written) * 1e-6f))
            faults.push_back(where + " " + what + ": wrote " + std::to_string(written) + ", read " + std::to_string(read));
    }
    // Rounding to two decimals moves a value by at most 0.005; the remaining 0.0001 is room for
    // float error. For angle the same rounding is 0.005 of a degree, about 0.000087 radian, which
    // fits within its 1e-4.
    void pos(float read, float written, const char* what) { near(read, written, 0.0051f, what); }
    // Written in degrees with two decimals.
    void angle(float read, float written, const char* what) { near(read, written, 1e-4f, what); }
    void point(MapPoint read, MapPoint written) { pos(read.x, written.x, "x"), pos(read.z, written.z, "z"); }
    // Different counts give one fault and no pairs are compared, as the index would run past the
    // shorter list.
    void points(const std::vector<MapPoint>& read, const std::vector<MapPoint>& written) {
        if (read.size() != written.size()) return same(read.size(), written.size(), "point count");
        for (size_t i = 0; i < read.size(); ++i) point(read[i], written[i]);
    }
    // Exact comparison for whatever has an operator==. The fault gives no values because a type
    // such as a record list has no general text form.
    template <class T>
    void same(const T& read, const T& written, const char* what) {
        if (!(read == written)) faults.push_back(where + " " + what + " differs");
    }
    // Calls each with the read and the written record at the same index, so order matters: two
    // equal records that swapped places are faults. The place text is rebuilt before every call,
    // which also repairs it after an inner list.
    template <class T, class F>
    void list(const std::vector<T>& read, const std::vector<T>& written, const char* what, F each) {
        if (read.size() != written.size()) return same(read.size(), written.size(), what);
        for (size_t i = 0; i < read.size(); ++i) {
            where = std::string(what) + "[" + std::to_string(i) + "]";
            each(read[i], written[i]);
        }
    }
};

// The read map comes first and the written one second. Swapping them would turn the fault texts
// round and take the tolerances from the wrong map.
inline void compareMaps(const MapDef& r, const MapDef& w, Compare& c) {
    c.where = "header";
    c.same(r.id, w.id, "id"), c.same(r.name, w.name, "name"), c.same(r.description, w.description, "description");
    c.same(r.seed, w.seed, "seed"), c.same(r.extent(), w.extent(), "extent"), c.same(r.stamp, w.stamp, "stamp");
    // A depth equal to the width reads back as 0 (square): the rows tell them apart.
    c.same(r.widthCells, w.widthCells, "width cells"), c.same(r.gridRows(), w.gridRows(), "depth cells");
    c.same(r.fromUserFolder, w.fromUserFolder, "from the user folder");
    c.same(r.players, w.players, "players"), c.same(r.islands, w.islands, "islands");
    c.same(r.aerial.empty(), w.aerial.empty(), "aerial"), c.same(r.picture.empty(), w.picture.empty(), "picture");
    c.same(r.outer.empty(), w.outer.empty(), "outer");
    c.pos(r.aerialCover, w.aerialCover, "aerial cover");
    c.same(r.sky, w.sky, "sky"), c.same(r.weather, w.weather, "weather"), c.same(r.townStyle, w.townStyle, "style");
    c.same(r.light, w.light, "light"), c.same(r.teams, w.teams, "teams");
    c.same(r.hidden, w.hidden, "hidden"), c.same(r.defaultMap, w.defaultMap, "default");
    c.same(r.border, w.border, "border"), c.same(r.districts, w.districts, "districts");
    c.pos(r.sunElevation, w.sunElevation, "sun elevation");
    // Bearings are compared round the circle. Written 359.996 and read 0 differ by -359.996;
    // adding 900 gives 540.004, the remainder by 360 is 180.004, and less 180 that leaves 0.004,
    // which passes. The 720 keeps the sum positive, because fmod keeps the sign of its first
    // argument.
    c.pos(std::fmod(r.sunBearing - w.sunBearing + 720.0f + 180.0f, 360.0f) - 180.0f, 0.0f, "sun bearing");
    for (int i = 0; i < 4; ++i) c.pos(r.shore[i], w.shore[i], "shore");
    c.pos(r.townClearance, w.townClearance, "town clearance");
    c.same(r.heights.size(), w.heights.size(), "height count");
    // The sizes must agree before the heights are paired, and an empty grid has no lowest or
    // highest element to read.
    if (r.heights.size() == w.heights.size() && !w.heights.empty()) {
        const auto [lo, hi] = std::minmax_element(w.heights.begin(), w.heights.end());
        // Heights are stored as 16-bit samples over the map's own range, so the tolerance is one
        // sample step. A span of 100 m gives 100.2 / 65535, about 0.0015 m. The added 0.2 also
        // keeps the step above zero on flat ground.
        const float step = (*hi - *lo + 0.2f) / 65535.0f;
        for (size_t i = 0; i < w.heights.size(); ++i) c.near(r.heights[i], w.heights[i], step, "height");
    }
    // Paint has to come back exactly, with no rounding allowed.
    c.same(r.paint1, w.paint1, "paint1"), c.same(r.paint2, w.paint2, "paint2"), c.same(r.paint3, w.paint3, "paint3");
    c.points(r.starts, w.starts);
    c.list(r.caches, w.caches, "cache", [&](auto& a, auto& b) { c.point({a.x, a.z}, {b.x, b.z}), c.same(a.amount, b.amount, "amount"); });
    c.list(r.towns, w.towns, "town", [&](auto& a, auto& b) {
        c.point({a.x, a.z}, {b.x, b.z}), c.pos(a.radius, b.radius, "radius"), c.same(a.income, b.income, "income");
        c.same(a.name, b.name, "name");
    });
    c.list(r.stations, w.stations, "station", [&](auto& a, auto& b) {
        c.point({a.x, a.z}, {b.x, b.z}), c.same(a.income, b.income, "income"), c.same(a.name, b.name, "name");
        c.same(a.delivery, b.delivery, "delivery");
    });
    // The spans come last because their list replaces the road's place text with its own.
    c.list(r.roadPaths, w.roadPaths, "road", [&](auto& a, auto& b) {
        c.same(a.kind, b.kind, "kind"), c.same(a.lanes, b.lanes, "lanes"), c.same(a.material, b.material, "material");
        c.same(a.lights, b.lights, "lights"), c.same(a.fixed, b.fixed, "fixed"), c.points(a.points, b.points);
        c.list(a.spans, b.spans, "span", [&](auto& s, auto& t) {
            c.pos(s.from, t.from, "from"), c.pos(s.to, t.to, "to"), c.pos(s.deckFrom, t.deckFrom, "deckFrom");
            c.pos(s.deckTo, t.deckTo, "deckTo"), c.same(s.level, t.level, "level");
            // Worked out by the road builder, never in the file.
            c.same(s.boatRaise, t.boatRaise, "boatRaise"), c.same(s.boatRaiseLength, t.boatRaiseLength, "boatRaiseLength");
            c.same(s.extended, t.extended, "extended"), c.same(s.authoredFrom, t.authoredFrom, "authoredFrom");
            c.same(s.authoredTo, t.authoredTo, "authoredTo"), c.same(s.authoredDeckFrom, t.authoredDeckFrom, "authoredDeckFrom");
            c.same(s.authoredDeckTo, t.authoredDeckTo, "authoredDeckTo"), c.same(s.down, t.down, "down");
        });
    });
    c.list(r.farms, w.farms, "farm", [&](auto& a, auto& b) { c.same(a.edge, b.edge, "edge"), c.points(a.outline, b.outline); });
    c.list(r.fields, w.fields, "field", [&](auto& a, auto& b) {
        c.same(a.crop, b.crop, "crop"), c.point({a.x, a.z}, {b.x, b.z}), c.pos(a.halfLength, b.halfLength, "length");
        // Unlike the sun bearing, an angle isn't wrapped, so two values a full turn apart are a
        // fault.
        c.pos(a.halfWidth, b.halfWidth, "width"), c.angle(a.angle, b.angle, "angle");
        // Both track sides report under the same word, so a track fault doesn't tell which side
        // differs.
        c.same(a.variation, b.variation, "variation"), c.same(a.trackOneSide, b.trackOneSide, "track");
        c.same(a.trackOtherSide, b.trackOtherSide, "track");
        for (int i = 0; i < 4; ++i) c.pos(a.cut[i], b.cut[i], "cut");
        c.points(a.shape, b.shape);
    });
    c.list(r.cities, w.cities, "city", [&](auto& a, auto& b) {
        c.same(a.plot, b.plot, "plot"), c.point({a.x, a.z}, {b.x, b.z}), c.pos(a.frontage, b.frontage, "frontage");
        c.pos(a.depth, b.depth, "depth"), c.angle(a.heading, b.heading, "heading"), c.pos(a.eaves, b.eaves, "eaves");
        c.pos(a.roof, b.roof, "roof"), c.same(a.color, b.color, "color"), c.same(a.roofColor, b.roofColor, "roof colour");
        c.same(a.style, b.style, "style");
    });
    c.list(r.lots, w.lots, "lot", [&](auto& a, auto& b) {
        c.point({a.x, a.z}, {b.x, b.z});
        // The position has been compared with its tolerance already. The copy takes over the
        // written position so that equals judges only the options, and a moved lot isn't reported
        // a second time as a change of options.
        MapLot same = a;
        same.x = b.x, same.z = b.z;
        c.same(same.equals(b), true, "options");
    });
    // Areas are compared field by field rather than through equals, so a fault names the field
    // that differs.
    c.list(r.areas, w.areas, "area", [&](auto& a, auto& b) {
        c.same(a.kind, b.kind, "kind"), c.points(a.points, b.points), c.same(a.edges, b.edges, "edges");
        c.same(a.gate, b.gate, "gate"), c.pos(a.gateWidth, b.gateWidth, "gate width"), c.same(a.props, b.props, "props");
        c.same(a.without, b.without, "without");
    });
    c.list(r.boundaries, w.boundaries, "boundary", [&](auto& a, auto& b) {
        c.same(a.kind, b.kind, "kind"), c.pos(a.height, b.height, "height"), c.points(a.points, b.points);
        c.same(a.skip, b.skip, "skip");
    });
    // The width is compared before the points, whose list changes the place text.
    c.list(r.rivers, w.rivers, "river", [&](auto& a, auto& b) {
        c.pos(a.width, b.width, "width");
        c.list(a.points, b.points, "river point", [&](auto& p, auto& q) {
            c.point({p.x, p.z}, {q.x, q.z}), c.pos(p.level, q.level, "level");
        });
    });
    c.list(r.ambiences, w.ambiences, "ambience", [&](auto& a, auto& b) {
        c.same(a.sound, b.sound, "sound"), c.point({a.x, a.z}, {b.x, b.z}), c.pos(a.radius, b.radius, "radius");
    });
    c.list(r.lakes, w.lakes, "lake", [&](auto& a, auto& b) { c.point({a.x, a.z}, {b.x, b.z}), c.pos(a.level, b.level, "level"); });
    c.list(r.powerLines, w.powerLines, "power line", [&](auto& a, auto& b) { c.same(a.kind, b.kind, "kind"), c.points(a.points, b.points); });
    // Buildings, decor and road objects are lists of the same record type, so one comparison
    // serves all three; the name passed in tells them apart in the faults.
    const auto objects = [&](const std::vector<MapObject>& a, const std::vector<MapObject>& b, const char* what) {
        c.list(a, b, what, [&](auto& o, auto& p) {
            c.same(o.id, p.id, "id"), c.point({o.x, o.z}, {p.x, p.z}), c.angle(o.yaw, p.yaw, "yaw");
            c.angle(o.pitch, p.pitch, "pitch"), c.pos(o.lift, p.lift, "lift"), c.pos(o.scale, p.scale, "scale");
            c.same(o.tag, p.tag, "tag");
        });
    };
    // The name "road object" keeps these faults apart from those of the road paths, which are
    // listed as "road".
    objects(r.buildings, w.buildings, "building"), objects(r.decor, w.decor, "decor"), objects(r.roads, w.roads, "road object");
    c.list(r.units, w.units, "unit", [&](auto& a, auto& b) {
        c.same(a.isUnit, b.isUnit, "kind"), c.same(a.player, b.player, "player"), c.same(a.id, b.id, "id");
        c.point({a.x, a.z}, {b.x, b.z}), c.angle(a.heading, b.heading, "heading"), c.same(a.tag, b.tag, "tag");
        // Hit points are allowed the rounding of two decimals like a position, while the two flags
        // must match exactly.
        c.pos(a.hp, b.hp, "hp"), c.same(a.immobile, b.immobile, "immobile"), c.same(a.nopower, b.nopower, "nopower");
    });
}

}  // namespace bkn::test
