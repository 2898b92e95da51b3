// Town districts: weighted k-means over a grid seeding, travel distances from
// every start, contested and home towns, and incomes balanced between starts.
//
// Index of this file:
// [SECTION] Weights and shares
// [SECTION] Districts
// [SECTION] Travel
// [SECTION] Candidates and homes
// [SECTION] Incomes
// [SECTION] clusterTownDistricts

#include "town/town_districts.h"

#include "base/numbers.h"
#include "data/town_defs.h"
#include "terrain/nav_grid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace bkn {

namespace {

// Turns weighted buildings and the map's starts into towns with a centre, radius and income.
// clusterTownDistricts runs the chain: findDistricts groups the buildings, measureTravel adds each
// district's travel from the starts, findCandidates decides which starts a district belongs to,
// and assignIncomes sets what each town pays. Candidates refer to districts by index and the
// district list stays unchanged after measureTravel, so candidates can be erased freely. The
// number of starts in a candidate gives its role: one makes it a home, more make it contested.
constexpr float kInfinite = std::numeric_limits<float>::infinity();
// The k-means settles well within this many rounds on any map.
constexpr int32_t kClusterRounds   = 6;
constexpr int32_t kBalanceRounds   = 200;
// A district's radius reaches past its 80th-percentile member by this, metres.
constexpr float   kRadiusMargin    = 10.0f;
// A travel cost counts tenths of a cell.
constexpr float   kCostToCells     = 0.1f;

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Weights and shares
// ---------------------------------------------------------------------------

float townBuildingWeight(const TownBuilding& building) {
    const float worth = building.plot ? building.plot->Worth : 1.0f;
    // A 10 by 20 building on a plot of Worth 1.5 weighs 3.
    return building.depth * (building.width * worth) / 100.0f;
}

// Repeats a proportional split until no share passes the cap: entries above it are fixed at the
// cap, and the others divide what is left. For weights 6, 3, 1 with total 10 and cap 4, the first
// pass fixes the 6, the second finds 6 * 3 / 4 = 4.5 and fixes the 3, and the third gives the last
// entry 2, so the result is 4, 4, 2. When the cap times the count is below the total, the shares
// add up to less than the total.
std::vector<float> cappedShares(const std::vector<float>& weights, float total, float cap) {
    std::vector<float>   shares(weights.size(), 0.0f);
    std::vector<uint8_t> capped(weights.size(), 0);
    float                remaining = total;
    for (size_t pass = 0; pass < weights.size(); ++pass) {
        float sum = 0.0f;
        for (size_t i = 0; i < weights.size(); ++i)
            if (!capped[i]) sum += weights[i];
        // Stops once every entry is capped or the open weights add up to zero, which would
        // otherwise divide by zero below.
        if (!(sum > 0.0f)) break;
        bool anyCapped = false;
        // The sum and the remaining amount stay fixed during the pass, so the order of the weights
        // does not decide which of them get capped.
        for (size_t i = 0; i < weights.size(); ++i)
            if (!capped[i] && remaining * weights[i] / sum > cap) {
                capped[i] = 1;
                shares[i] = cap;
                anyCapped = true;
            }
        if (!anyCapped) {
            for (size_t i = 0; i < weights.size(); ++i)
                if (!capped[i]) shares[i] = remaining * weights[i] / sum;
            break;
        }
        size_t cappedCount = 0;
        for (const uint8_t c : capped) cappedCount += c;
        remaining = total - cap * static_cast<float>(cappedCount);
    }
    return shares;
}

namespace {

// Ground points are held as vec2 in this file, with the map's z in y.
float distance(glm::vec2 a, glm::vec2 b) {
    const glm::vec2 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

// The element at `index` of the values in ascending order.
float orderedAt(std::vector<float> values, size_t index) {
    // The vector is a copy, so this partial sort leaves the caller's order alone. The index must
    // be below the size; the callers pass at least one value.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

// ---------------------------------------------------------------------------
// [SECTION] Districts
// ---------------------------------------------------------------------------

struct District {
    // Indices into the building list, ascending because they are gathered in that order.
    std::vector<int32_t> members;
    glm::vec2            centre = glm::vec2(0.0f);
    float                weight = 0.0f;
    float                radius = 0.0f;
    std::vector<float>   median;  // per start, metres; infinite when none is reachable
};

// Per building the nearest centre closer than `size`, the earlier on ties; -1 none.
std::vector<int32_t> assignToNearestCentre(const std::vector<TownBuilding>& buildings,
                                           const std::vector<glm::vec2>& centres, float size) {
    std::vector<int32_t> assigned(buildings.size(), -1);
    for (size_t i = 0; i < buildings.size(); ++i) {
        // Starting from the squared limit lets one comparison test both the limit and the best so
        // far. With size 100 the limit is 10000, so a building 60 by 80 m away, exactly 100 m,
        // stays unassigned.
        float best = size * size;
        for (size_t c = 0; c < centres.size(); ++c) {
            const float dx = buildings[i].x - centres[c].x, dz = buildings[i].z - centres[c].y;
            const float d2 = dx * dx + dz * dz;
            if (d2 < best) {
                best        = d2;
                assigned[i] = static_cast<int32_t>(c);
            }
        }
    }
    return assigned;
}

// Seeds one centre per grid cell that holds enough weight, moves the centres to the weighted mean
// of their buildings for a fixed number of rounds, then keeps the clusters that reach minWorth.
// Buildings too far from every centre end up in no district.
std::vector<District> findDistricts(const std::vector<TownBuilding>& buildings, const std::vector<float>& weights,
                                    float size, float minWorth, float mapSide, const TownSettings& settings) {
    // A map side of 1000 m with size 300 gives 4 cells per side, the last one reaching past the
    // edge.
    const int32_t g = std::max(1, static_cast<int32_t>(std::ceil(mapSide / size)));
    // Each seed sums x times weight, z times weight and the weight itself, so dividing the first
    // two by the third gives the weighted mean.
    std::vector<glm::vec3> seeds(static_cast<size_t>(g) * g, glm::vec3(0.0f));
    for (size_t i = 0; i < buildings.size(); ++i) {
        // The clamp puts buildings on or beyond the map's edge into the border cells, which keeps
        // the seed index in range.
        const int32_t cx = std::clamp(truncateToInt(buildings[i].x / size), 0, g - 1);
        const int32_t cz = std::clamp(truncateToInt(buildings[i].z / size), 0, g - 1);
        seeds[cx + cz * static_cast<size_t>(g)] += glm::vec3(buildings[i].x * weights[i], buildings[i].z * weights[i], weights[i]);
    }
    std::vector<glm::vec2> centres;
    // Half of minWorth is enough to seed, because the rounds below also gather buildings from
    // across the cell borders. The test against zero keeps the division valid when minWorth is 0.
    for (const glm::vec3& s : seeds)
        if (s.z >= minWorth * 0.5f && s.z > 0.0f) centres.push_back({s.x / s.z, s.y / s.z});

    std::vector<int32_t> assigned;
    for (int32_t round = 0; round < kClusterRounds; ++round) {
        assigned = assignToNearestCentre(buildings, centres, size);
        std::vector<glm::vec3> sums(centres.size(), glm::vec3(0.0f));
        for (size_t i = 0; i < buildings.size(); ++i)
            if (assigned[i] >= 0)
                sums[assigned[i]] += glm::vec3(buildings[i].x * weights[i], buildings[i].z * weights[i], weights[i]);
        std::vector<glm::vec2> kept;
        // A centre that drew no weight is dropped here. That shifts the indices of those behind
        // it, so this round's assignment no longer matches the centres.
        for (const glm::vec3& s : sums)
            if (s.z > 0.0f) kept.push_back({s.x / s.z, s.y / s.z});
        centres = std::move(kept);
    }
    // Assigns once more, since the last round moved the centres and may have renumbered them.
    assigned = assignToNearestCentre(buildings, centres, size);

    std::vector<float> totals(centres.size(), 0.0f);
    for (size_t i = 0; i < buildings.size(); ++i)
        if (assigned[i] >= 0) totals[assigned[i]] += weights[i];
    std::vector<District> districts;
    for (size_t c = 0; c < centres.size(); ++c) {
        // A district needs weight to have a centre at all.
        if (!(totals[c] >= minWorth) || !(totals[c] > 0.0f)) continue;
        District d;
        glm::vec3 sum(0.0f);
        for (size_t i = 0; i < buildings.size(); ++i)
            if (assigned[i] == static_cast<int32_t>(c)) {
                d.members.push_back(static_cast<int32_t>(i));
                sum += glm::vec3(buildings[i].x * weights[i], buildings[i].z * weights[i], weights[i]);
            }
        // The centre is taken again from the final members, which can differ from those that set
        // it in the last round.
        d.centre = {sum.x / sum.z, sum.y / sum.z};
        d.weight = sum.z;
        std::vector<float> reach;
        for (const int32_t m : d.members) reach.push_back(distance({buildings[m].x, buildings[m].z}, d.centre));
        const size_t count = reach.size();
        // With 10 members this picks index 8, the ninth closest; a single member gives index 0. A
        // few far outliers therefore do not stretch the radius.
        const size_t at    = std::min((4 * count) / 5, count - 1);
        // The limits are shares of the cluster size and apply after the margin: with size 200 and
        // a Radius range of 0.5 to 1, the radius stays between 100 and 200 m.
        d.radius = std::clamp(orderedAt(reach, at) + kRadiusMargin, size * settings.Radius.min, size * settings.Radius.max);
        districts.push_back(std::move(d));
    }
    return districts;
}

// ---------------------------------------------------------------------------
// [SECTION] Travel
// ---------------------------------------------------------------------------

// Fills each district's medians and returns the start-to-start travel table.
std::vector<std::vector<float>> measureTravel(const NavGrid& navGrid, const std::vector<TownBuilding>& buildings,
                                              const std::vector<glm::vec2>& starts, std::vector<District>& districts) {
    // Moves a point to passable ground before taking its cell, as the ground under a building may
    // be blocked and have no travel cost. The index runs row by row in the nav grid's width, like
    // the cost table it is used on.
    const auto cellIndex = [&](glm::vec2 point) {
        const NavCell cell = navGrid.cellOf(navGrid.nearestPassable(point, MoveGround));
        return static_cast<size_t>(cell.row) * navGrid.width + cell.col;
    };
    // Worked out once here instead of once per start. Buildings outside the districts keep 0,
    // which is not read.
    std::vector<size_t> buildingCell(buildings.size(), 0);
    for (const District& d : districts)
        for (const int32_t m : d.members) buildingCell[m] = cellIndex({buildings[m].x, buildings[m].z});
    std::vector<size_t> startCell(starts.size());
    for (size_t s = 0; s < starts.size(); ++s) startCell[s] = cellIndex(starts[s]);

    // With cells of 2 m, a cost of 150 is 15 cells or 30 m.
    const float metresPerCost = navGrid.cellSize * kCostToCells;
    const auto  metres = [&](const std::vector<int32_t>& costs, size_t cell) {
        // A negative cost or a cell outside the table counts as unreachable.
        return cell < costs.size() && costs[cell] >= 0 ? static_cast<float>(costs[cell]) * metresPerCost : kInfinite;
    };
    std::vector<std::vector<float>> table(starts.size(), std::vector<float>(starts.size(), kInfinite));
    std::vector<int32_t> costs;
    for (District& d : districts) d.median.assign(starts.size(), kInfinite);
    for (size_t l = 0; l < starts.size(); ++l) {
        // One cost field per start serves both its row of the start table and its median for each
        // district; the buffer is filled again for the next start.
        navGrid.travelCostsFrom(costs, starts[l], MoveGround);
        for (size_t m = 0; m < starts.size(); ++m) table[l][m] = metres(costs, startCell[m]);
        for (District& d : districts) {
            std::vector<float> finite;
            for (const int32_t member : d.members) {
                const float t = metres(costs, buildingCell[member]);
                if (t < kInfinite) finite.push_back(t);
            }
            // The median covers the reachable members only and takes the upper of two middle
            // values, so 4 times give the third. With none reachable the entry stays infinite.
            if (!finite.empty()) d.median[l] = orderedAt(finite, finite.size() / 2);
        }
    }
    return table;
}

// ---------------------------------------------------------------------------
// [SECTION] Candidates and homes
// ---------------------------------------------------------------------------

struct Candidate {
    int32_t              district = 0;
    // One entry marks a home of that start, two or more a contested town.
    std::vector<int32_t> starts;  // ascending
    float                income   = 0.0f;
};

// The two directions are measured separately and may differ, so the shorter counts; the result is
// infinite only if neither direction has a route.
float pairTravel(const std::vector<std::vector<float>>& table, size_t a, size_t b) {
    return std::min(table[a][b], table[b][a]);
}

std::vector<Candidate> findCandidates(const std::vector<District>& districts, const std::vector<glm::vec2>& starts,
                                      const std::vector<std::vector<float>>& table, const TownSettings& settings) {
    const size_t n = starts.size();
    std::vector<float> nearestTravel(n);
    for (size_t a = 0; a < n; ++a) {
        float best = kInfinite;
        for (size_t b = 0; b < n; ++b)
            if (b != a) best = std::min(best, pairTravel(table, a, b));
        // A start with no route to another falls back on the straight distance to the next one in
        // the list. With at least 2 starts, the wrapped index is never the start itself.
        nearestTravel[a] = best < kInfinite ? best : distance(starts[a], starts[(a + 1) % n]);
    }
    const float typical = orderedAt(nearestTravel, n / 2);

    std::vector<Candidate> candidates;
    for (size_t k = 0; k < districts.size(); ++k) {
        const District& d = districts[k];
        // The start with the shortest median travel leads the district; on a tie the lower index
        // stays.
        size_t a = 0;
        for (size_t s = 1; s < n; ++s)
            if (d.median[s] < d.median[a]) a = s;
        // Drops districts that no start can reach and those far from their closest start: with a
        // typical travel of 400 m and a FarRatio of 1.5, anything over 600 m goes.
        if (!(d.median[a] < kInfinite) || d.median[a] > typical * settings.FarRatio) continue;
        Candidate c;
        c.district = static_cast<int32_t>(k);
        c.starts.push_back(static_cast<int32_t>(a));
        // Another start joins when its extra travel is a small part of the way between the two
        // starts. With 500 m between them and a band of 0.2, medians of 200 and 290 contest the
        // district, while 200 and 310 do not. An infinite median for the other start fails the
        // test.
        for (size_t b = 0; b < n; ++b)
            if (b != a && d.median[b] - d.median[a] < pairTravel(table, a, b) * settings.ContestedBand)
                c.starts.push_back(static_cast<int32_t>(b));
        // The closest start was pushed first, so the list has to be sorted to keep its ascending
        // order.
        std::sort(c.starts.begin(), c.starts.end());
        candidates.push_back(std::move(c));
    }

    // Every start gets a home: the contested district nearest to it, when it has none.
    for (size_t m = 0; m < n; ++m) {
        const int32_t seat = static_cast<int32_t>(m);
        bool hasHome = false;
        for (const Candidate& c : candidates)
            if (c.starts.size() == 1 && c.starts[0] == seat) hasHome = true;
        if (hasHome) continue;
        Candidate* best = nullptr;
        for (Candidate& c : candidates) {
            // Only a contested district that already lists this start can become its home.
            if (c.starts.size() < 2 || std::find(c.starts.begin(), c.starts.end(), seat) == c.starts.end()) continue;
            if (!best || districts[c.district].median[m] < districts[best->district].median[m]) best = &c;
        }
        // The other starts lose their claim to this district, so starts later in the loop can no
        // longer pick it. If no contested district is left for a start, it stays without a home.
        if (best) best->starts.assign(1, seat);
    }
    return candidates;
}

// ---------------------------------------------------------------------------
// [SECTION] Incomes
// ---------------------------------------------------------------------------

float roundToStep(float value, float step) { return static_cast<float>(roundToInt(value / step)) * step; }

// Sets incomes so that the starts with homes each end at the same sum. Contested towns are
// balanced first, then scaled down if some start's homes could not make up its lag, and the homes
// fill the rest up to a common target.
void assignIncomes(std::vector<Candidate>& candidates, const std::vector<District>& districts, size_t startCount,
                   const TownSettings& settings) {
    const float step = static_cast<float>(settings.IncomeStep);
    std::vector<int32_t> homeCount(startCount, 0);
    std::vector<float>   value(candidates.size(), 0.0f);
    bool                 anyContested = false;
    for (size_t c = 0; c < candidates.size(); ++c) {
        if (candidates[c].starts.size() == 1) {
            ++homeCount[candidates[c].starts[0]];
        } else {
            value[c]     = districts[candidates[c].district].weight;
            anyContested = true;
        }
    }
    // Each contested town's value is shared equally between its starts.
    const auto sumsOf = [&](const std::vector<float>& values) {
        std::vector<float> sums(startCount, 0.0f);
        for (size_t c = 0; c < candidates.size(); ++c) {
            if (candidates[c].starts.size() < 2) continue;
            const float share = values[c] / static_cast<float>(candidates[c].starts.size());
            for (const int32_t s : candidates[c].starts) sums[s] += share;
        }
        return sums;
    };
    if (anyContested) {
        for (int32_t round = 0; round < kBalanceRounds; ++round) {
            // Taken once per round, so each town in the round is adjusted against the same sums.
            const std::vector<float> sums = sumsOf(value);
            for (size_t c = 0; c < candidates.size(); ++c) {
                if (candidates[c].starts.size() < 2) continue;
                float pull = 0.0f;
                for (const int32_t s : candidates[c].starts) pull += settings.ContestedIncome / std::max(0.001f, sums[s]);
                // The value is multiplied by the average of its starts' ratios. With a
                // ContestedIncome of 100 and start sums of 50 and 200, the ratios 2 and 0.5
                // average 1.25, so a value of 40 becomes 50. The limit leaves each side of a
                // two-start town at most MaxIncome.
                value[c] = std::min(2.0f * settings.MaxIncome,
                                    pull * value[c] / static_cast<float>(candidates[c].starts.size()));
            }
        }
    }
    // The last round changed the values after its sums were taken.
    std::vector<float> sums = sumsOf(value);
    const float        most = startCount ? *std::max_element(sums.begin(), sums.end()) : 0.0f;
    float              home = settings.HomeIncome;
    // The base is held to what the start with the fewest homes can earn: with a HomeIncome of 250,
    // a MaxIncome of 100 and 2 homes, it is 200. A start with no home brings it to 0.
    for (size_t s = 0; s < startCount; ++s) home = std::min(home, static_cast<float>(homeCount[s]) * settings.MaxIncome);
    float w = std::floor(home / step) * step;

    float k = 1.0f;
    // Finds the largest scale at which each lagging start can still catch up with twice MaxIncome
    // per home. With w 100, one home, MaxIncome 100, most 300 and a sum of 100, the scale is (200
    // - 100) / 200 = 0.5. Starts level with the highest sum are left out, as their lag of zero
    // would be the divisor.
    for (size_t j = 0; j < startCount; ++j)
        if (sums[j] < most)
            k = std::min(k, (static_cast<float>(homeCount[j]) * settings.MaxIncome * 2.0f - w) / (most - sums[j]));
    std::vector<float> incomes(candidates.size(), 0.0f);
    for (size_t c = 0; c < candidates.size(); ++c)
        if (candidates[c].starts.size() >= 2) incomes[c] = roundToStep(std::max(0.0f, k) * value[c], step);
    // The sums are taken again from the rounded incomes, so the homes make up for what the
    // contested towns really pay.
    sums = sumsOf(incomes);
    w += startCount ? *std::max_element(sums.begin(), sums.end()) : 0.0f;

    // Each start's homes make up the rest, split by weight; the largest absorbs the rounding.
    for (size_t s = 0; s < startCount; ++s) {
        if (homeCount[s] == 0) continue;
        const float target = static_cast<float>(roundToInt(w - sums[s]));
        std::vector<size_t> homes;
        std::vector<float>  homeWeights;
        for (size_t c = 0; c < candidates.size(); ++c)
            if (candidates[c].starts.size() == 1 && candidates[c].starts[0] == static_cast<int32_t>(s)) {
                homes.push_back(c);
                homeWeights.push_back(districts[candidates[c].district].weight);
            }
        // The cap doubles when the homes cannot reach the target at MaxIncome each: 2 homes at 100
        // earn 200, so a target of 250 raises the cap to 200 each.
        const float cap = target > static_cast<float>(homeCount[s]) * settings.MaxIncome ? 2.0f * settings.MaxIncome
                                                                                         : settings.MaxIncome;
        const std::vector<float> shares = cappedShares(homeWeights, target, cap);
        float  given   = 0.0f;
        size_t largest = 0;
        for (size_t h = 0; h < homes.size(); ++h) {
            incomes[homes[h]] = roundToStep(shares[h], step);
            given += incomes[homes[h]];
            if (shares[h] > shares[largest]) largest = h;
        }
        // With step 10, shares of 74 and 51 round to 70 and 50, and the missing 5 goes to the
        // first. Anything the cap held back also lands here, so this home may end off the step or
        // above the cap.
        incomes[homes[largest]] += target - given;
    }
    for (size_t c = 0; c < candidates.size(); ++c) candidates[c].income = incomes[c];
}

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] clusterTownDistricts
// ---------------------------------------------------------------------------

TownDistricts clusterTownDistricts(const NavGrid& navGrid, const std::vector<TownBuilding>& buildings,
                                   const std::vector<glm::vec2>& starts, const TownSettings& settings) {
    TownDistricts result;
    // Filled before the first return, so the caller gets one entry per building even when there
    // are no towns.
    result.buildingTown.assign(buildings.size(), -1);
    if (buildings.empty() || starts.size() < 2 || navGrid.width <= 0 || navGrid.depth <= 0) return result;
    // The loader holds these above 0; a zero would divide below.
    if (!(settings.Size.min > 0.0f) || settings.IncomeStep <= 0) return result;

    std::vector<float> weights(buildings.size());
    for (size_t i = 0; i < buildings.size(); ++i) weights[i] = townBuildingWeight(buildings[i]);

    const size_t n = starts.size();
    std::vector<float> nearest(n, kInfinite);
    for (size_t a = 0; a < n; ++a)
        for (size_t b = 0; b < n; ++b)
            if (b != a) nearest[a] = std::min(nearest[a], distance(starts[a], starts[b]));
    // The cluster size follows the typical straight distance between neighbouring starts: 600 m
    // with a SizeShare of 0.25 gives 150 m, held within the Size range.
    const float size     = std::clamp(orderedAt(nearest, n / 2) * settings.SizeShare, settings.Size.min, settings.Size.max);
    const float sizeRate = size / settings.Size.max;
    // The needed worth shrinks with the district's area, so half the largest size asks for a
    // quarter of MinWorth.
    const float minWorth = settings.MinWorth * sizeRate * sizeRate;
    const float mapSide  = static_cast<float>(std::max(navGrid.width, navGrid.depth)) * navGrid.cellSize;

    std::vector<District> districts = findDistricts(buildings, weights, size, minWorth, mapSide, settings);
    if (districts.empty()) return result;
    const std::vector<std::vector<float>> table = measureTravel(navGrid, buildings, starts, districts);
    std::vector<Candidate> candidates = findCandidates(districts, starts, table, settings);

    // Towns too poor to matter go one at a time, the poorest (then the lightest) first.
    for (;;) {
        // Each removal changes the home counts and the contested sums, so a town that was too poor
        // may pay enough in the next turn. The start lists themselves are not revised.
        assignIncomes(candidates, districts, n, settings);
        int32_t drop = -1;
        for (size_t c = 0; c < candidates.size(); ++c) {
            if (!(candidates[c].income < settings.MinIncome)) continue;
            if (drop < 0 || candidates[c].income < candidates[drop].income ||
                (candidates[c].income == candidates[drop].income &&
                 districts[candidates[c].district].weight < districts[candidates[drop].district].weight))
                drop = static_cast<int32_t>(c);
        }
        if (drop < 0) break;
        candidates.erase(candidates.begin() + drop);
    }

    for (const Candidate& c : candidates) {
        const District& d = districts[c.district];
        Town town;
        town.centre       = d.centre;
        town.radius       = d.radius;
        town.income       = roundToInt(c.income);
        town.baseIncome   = town.income;
        town.fromDistrict = true;
        town.homeSeat     = c.starts.size() == 1 ? c.starts[0] : -1;
        // The mask has 32 bits, so a start of index 32 or more gets none; shifting that far would
        // be undefined.
        for (const int32_t s : c.starts)
            if (s < 32) town.seatMask |= 1u << s;
        town.startWorth     = d.weight;
        town.remainingWorth = d.weight;
        // Taken before the push, so it is the index this town is about to get. Buildings of
        // districts without a town keep their -1.
        const int32_t index = static_cast<int32_t>(result.towns.size());
        for (const int32_t m : d.members) result.buildingTown[m] = index;
        result.towns.push_back(std::move(town));
    }
    return result;
}

}  // namespace bkn
