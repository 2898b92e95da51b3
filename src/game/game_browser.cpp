// The game browser: the lists of open games with their selection, and the
// made-up rows of BKN_FAKE_GAMES.
//
// Index of this file:
// [SECTION] Made-up rows
// [SECTION] List buttons
// [SECTION] Table
// [SECTION] Joining a row

#include "game/game.h"

#include "data/rules.h"
#include "defs/map_def.h"
#include "frontend/widget_kit.h"
#include "game/game_browser_local.h"
#include "net/udp_link.h"
#include "render/font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bkn {

namespace game_browser {

// Hosts of the made-up rows: one name has a letter outside ASCII, one is too
// long for its column.
constexpr std::array<const char*, 12> kFakeHosts = {
    "Marsh Harrier", "Bj\xC3\xB6rn", "Quartermaster", "Hollowell",
    "Ferryman",      "Colonel Fitzwilliam-Beauchamp of the Eastern Fens and Levels",
    "Kestrel",       "Old Moss",       "Tollgate",      "Brackenridge",
    "Dunlin",        "Wren",
};

constexpr int32_t kMostFakeGames = 200;
// Distance from one row's top to the next. The row band gives up 2 at each end, so 42 remain,
// which hold the 34 high thumbnail and its frame.
constexpr float   kRowPitch = 46.0f;
constexpr float   kRowsBelowHeader = 24.0f;  // the column headers' line
constexpr float   kJoinWithin = 0.45f;       // seconds between the clicks of a double-click

// The columns' left edges: host, map, players, build.
struct Columns {
    // Screen positions, not offsets: columnsOf has already added the table's left edge.
    float host, map, players, build;
};

// The 64 on the left leave room for the thumbnail, which spans 14 to 48. With left 0 and width 770
// the spread is 700, so the columns start at 64, 288, 526 and 624.
Columns columnsOf(float left, float width) {
    const float x0 = left + 64.0f, spread = width - 70.0f;
    return {x0, x0 + 0.32f * spread, x0 + 0.66f * spread, x0 + 0.80f * spread};
}

// The row's BUILD text and colour against this program's build.
const glm::vec4& buildText(const std::string& hostBuild, std::string& text) {
    // The whole id is compared first, because an equal id may also start with kBuildLabel and
    // would then be reported as another build.
    if (hostBuild == cachedBuildId()) {
        text = "This build";
        return browser_look::kThisBuild;
    }
    // An id that starts with the label but failed the comparison above differs only further on, so
    // a version number would not tell the two apart. Otherwise the part before '+' is shown:
    // "0.05+12345678" becomes "Version 0.05". Without a '+' find gives npos and substr keeps the
    // whole string.
    if (hostBuild.starts_with(kBuildLabel))
        text = "Other build";
    else
        text = "Version " + hostBuild.substr(0, hostBuild.find('+'));
    return browser_look::kOtherBuild;
}

// The map's preview fitted into the square keeping its width to depth, or a faint square.
void drawThumbnail(Game& game, const std::string& mapName, glm::vec2 topLeft, float side) {
    const glm::vec2 bottomRight = topLeft + side;
    const MapDef*   map = findMapByName(mapName);
    // 0 stands for an unknown map as well as for one without a preview, so a non-zero texture
    // below also proves that map is not null.
    const uint32_t  texture = map != nullptr ? game.mapPreviewTexture(map) : 0u;
    if (texture != 0) {
        const float width = float(std::max(map->widthCells, 1));
        // A map without a depth counts as square. Both sides end up at least 1, which keeps the
        // division below away from zero.
        const float depth = float(map->depthCells > 0 ? map->depthCells : std::max(map->widthCells, 1));
        // The longer side fills the square: 200 by 100 cells in a side of 34 give a scale of 0.17
        // and a picture of 34 by 17, centred.
        const float scale = side / std::max(width, depth);
        const glm::vec2 half = 0.5f * glm::vec2(width * scale, depth * scale);
        const glm::vec2 centre = topLeft + 0.5f * side;
        const float     white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        game.renderer.drawImage(texture, centre - half, centre + half, white, {0.0f, 0.0f}, {1.0f, 1.0f});
    } else {
        game.renderer.fillRect(topLeft, bottomRight, &browser_look::kNoMap.r);
    }
    // A fully transparent fill, so that the box adds just its frame and leaves the picture
    // visible.
    const float     none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const glm::vec4 frame = accentAt(0.35f);
    game.renderer.drawBox(topLeft - 1.0f, bottomRight + 1.0f, none, &frame.r);
}

// "Looking" under the empty list's text: a marker running along a track once every 2 s.
void drawSearchingBar(Game& game, float centreX, float y, float tableWidth) {
    const float length = std::min(tableWidth - 40.0f, 300.0f);
    const float left = centreX - 0.5f * length;
    game.renderer.fillRect({left, y}, {left + length, y + 1.0f}, &browser_look::kTrack.r);
    // The fraction of half the elapsed seconds runs from 0 to 1 every 2 s: at 5.0 s half is 2.5
    // and the marker stands mid-track. The whole part is removed in double, so the motion stays
    // smooth after long running times.
    const double    half = 0.5 * game.elapsed;
    const float     at = left + length * float(half - std::floor(half));
    const glm::vec4 marker = accentAt(0.7f);
    game.renderer.fillRect({at - 20.0f, y - 1.0f}, {at + 20.0f, y + 2.0f}, &marker.r);
}

}  // namespace game_browser

//-----------------------------------------------------------------------------
// [SECTION] Made-up rows
//-----------------------------------------------------------------------------

int32_t parseFakeGamesCount(const char* value) {
    // getenv gives null when the variable is not set, which means no made-up rows.
    if (value == nullptr) return 0;
    // This word is the one way to get -1: numbers below zero are clamped to 0 further down, and
    // text without digits reads as 0.
    if (std::strcmp(value, "nosteam") == 0) return -1;
    // strtoll reads past white space and a sign and stops at the first other
    // character; out of range it gives its limits, which the clamp then holds.
    const long long count = std::strtoll(value, nullptr, 10);
    return int32_t(std::clamp<long long>(count, 0, game_browser::kMostFakeGames));
}

// The environment is read on the first call and the result kept, so changing the variable later in
// the run has no effect.
int32_t fakeGamesCount() {
    static const int32_t count = parseFakeGamesCount(std::getenv("BKN_FAKE_GAMES"));
    return count;
}

// Everything in a row follows from its index, so the same arguments and map list give the same
// rows on each call. steamRows decides whether a row carries a lobby or an address, the same split
// that joinListedGame makes. A negative count gives an empty list.
std::vector<GameListing> makeFakeGames(int32_t count, bool steamRows, const std::string& build) {
    const std::vector<MapDef*>& maps = rules().mapOrder;
    std::vector<GameListing>    rows;
    rows.reserve(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        GameListing row;
        row.hostName = game_browser::kFakeHosts[size_t(i) % game_browser::kFakeHosts.size()];
        row.mapName = maps.empty() ? "Somewhere" : maps[size_t(i) % maps.size()]->name;
        // The limits cycle through 2, 3 and 4.
        row.seatLimit = i % 3 + 2;
        // The remainder plus one stays between 1 and the seat limit, so no row is empty or
        // overfull. Row 2 has 14 % 4 + 1 = 3 of 4 players, and row 3 has 21 % 2 + 1 = 2 of 2, a
        // full game.
        row.playerCount = (7 * i) % row.seatLimit + 1;
        // The mix gives buildText each of its cases. The first test wins where both match, as in
        // row 33.
        if (i % 5 == 3)
            row.hostBuild = std::string(kBuildLabel) + "+0badf00d";  // this version, another build
        else if (i % 7 == 5)
            row.hostBuild = "0.05+12345678";
        else
            row.hostBuild = build;
        if (steamRows) {
            // The offset keeps the made-up lobby ids distinct and away from 0.
            row.lobby = uint64_t(i) + 1000u;
        } else {
            UdpAddress address;
            // If the address does not resolve, the row is still listed, with ip and port left as
            // GameListing sets them.
            if (resolveAddress("192.168.1." + std::to_string(i + 20), kDefaultGamePort, address)) {
                row.ip = address.ip;
                row.port = address.port;
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Exact, case-sensitive match; the first map in the rules' order wins. The result points at the
// rules' own map and is null for a name they lack, such as one that a host with other maps sends.
const MapDef* findMapByName(const std::string& name) {
    for (const MapDef* map : rules().mapOrder)
        if (map->name == name) return map;
    return nullptr;
}

//-----------------------------------------------------------------------------
// [SECTION] List buttons
//-----------------------------------------------------------------------------

bool Game::drawBrowserButtons(glm::vec2 minCorner, glm::vec2 maxCorner, const std::vector<GameListing>& games,
                              BrowseSelection& selection, bool steamList) {
    const float     joinRight = maxCorner.x - 12.0f, joinLeft = joinRight - 118.0f;
    const float     top = minCorner.y + 6.0f, bottom = minCorner.y + 34.0f;
    // A selection of -1, or one beyond a list that has since shrunk, counts as no choice. The sign
    // is tested first because the cast would turn -1 into a huge index.
    const bool      chosen = selection.selected >= 0 && size_t(selection.selected) < games.size();
    if (drawButton({joinLeft, top}, {joinRight, bottom}, "Join", chosen, false)) {
        joinListedGame(games[size_t(selection.selected)], steamList);
        // Leaves at once, because the join may have replaced the list that games refers to.
        return true;
    }
    const float refreshRight = joinLeft - 12.0f;
    // Refresh sends nothing itself: it puts browseRefresh back to its default value, and the
    // function still returns false because nothing was joined.
    if (drawButton({refreshRight - 128.0f, top}, {refreshRight, bottom}, "Refresh", true, false))
        multiplayer.browseRefresh = {};
    return false;
}

//-----------------------------------------------------------------------------
// [SECTION] Table
//-----------------------------------------------------------------------------

void Game::drawGameBrowser(glm::vec2 minCorner, glm::vec2 maxCorner, const std::vector<GameListing>& games,
                           BrowseSelection& selection, bool steamList, const std::string& emptyText) {
    namespace look = browser_look;
    const float   L = minCorner.x, T = minCorner.y, w = maxCorner.x - minCorner.x;
    const game_browser::Columns columns = game_browser::columnsOf(L, w);
    constexpr float kHeaderSize = 1.3f, kHeaderSpacing = 2.5f;
    drawSpacedText(renderer, {columns.host, T}, "HOST", kHeaderSize, kHeaderSpacing, look::kHeader);
    drawSpacedText(renderer, {columns.map, T}, "MAP", kHeaderSize, kHeaderSpacing, look::kHeader);
    drawSpacedText(renderer, {columns.players, T}, "PLAYERS", kHeaderSize, kHeaderSpacing, look::kHeader);
    drawSpacedText(renderer, {columns.build, T}, "BUILD", kHeaderSize, kHeaderSpacing, look::kHeader);

    using game_browser::kRowPitch;
    const float   rowsTop = T + game_browser::kRowsBelowHeader;
    // Rows are numbered with int32_t in the selection, so the size is capped before the cast.
    const int32_t count = int32_t(std::min<size_t>(games.size(), INT32_MAX));
    // Whole rows that fit, so a height of 250 gives 5. At least one is kept even when the box is
    // too small, which also keeps the scrollbar's track from having no height.
    const int32_t visible = std::max(1, int32_t(std::floor((maxCorner.y - rowsTop) / kRowPitch)));
    // Must come before the rows are drawn, so that a list that became shorter does not keep a
    // selection beyond its end.
    if (selection.selected >= count) selection.selected = -1;
    // Scroll is counted in rows, not pixels, and the clamp below must follow this step to hold it
    // between 0 and the number of hidden rows.
    if (mouseIn(minCorner, maxCorner)) selection.scroll -= input.wheel;
    const int32_t hidden = std::max(0, count - visible);
    selection.scroll = std::clamp(selection.scroll, 0.0f, float(hidden));

    if (count == 0) {
        constexpr float kSize = 1.8f;
        const float     centreX = L + 0.5f * w;
        const float     textY = 0.5f * (T + maxCorner.y) - 7.0f * kSize;
        renderer.drawText({centreX - 0.5f * textWidth(emptyText.c_str(), kSize), textY}, emptyText.c_str(), kSize,
                          &look::kDim.r);
        game_browser::drawSearchingBar(*this, centreX, textY + 7.0f * kSize + 16.0f, w);
        return;
    }

    // The whole part of the scroll picks the first row and the fraction shifts the rows up: at 2.5
    // the loop starts with row 2, its top 23 above rowsTop.
    const int32_t first = int32_t(selection.scroll);
    const int32_t end = std::min(count, first + visible);
    constexpr float kSize = 2.0f, kBuildSize = 1.7f;
    for (int32_t i = first; i < end; ++i) {
        const GameListing& row = games[size_t(i)];
        const float        top = rowsTop + (float(i) - selection.scroll) * kRowPitch;
        const float        middle = top + 0.5f * kRowPitch;
        const glm::vec2    bandMin(L, top + 2.0f), bandMax(maxCorner.x, top + kRowPitch - 2.0f);
        // The second test matters where a row reaches past the table's box, from a partial scroll
        // or a box lower than one row: that part must not react to the mouse.
        const bool         hovered = mouseIn(bandMin, bandMax) && mouseIn(minCorner, maxCorner);
        const bool         selected = selection.selected == i;
        if (i % 2 == 0) renderer.fillRect(bandMin, bandMax, &look::kRowBand.r);
        drawRowHighlight(bandMin, bandMax, hovered, selected);

        constexpr float kThumb = 34.0f;
        game_browser::drawThumbnail(*this, row.mapName, {L + 14.0f, middle - 0.5f * kThumb}, kThumb);

        const float       textY = middle - 3.5f * kSize;
        const std::string host = fitTextWithEllipsis(row.hostName, kSize, columns.map - 16.0f - columns.host);
        renderer.drawText({columns.host, textY}, host.c_str(), kSize,
                          hovered || selected ? &look::kHighlight.r : &look::kText.r);
        const std::string map = fitTextWithEllipsis(row.mapName, kSize, columns.players - 16.0f - columns.map);
        renderer.drawText({columns.map, textY}, map.c_str(), kSize, &look::kText.r);

        char players[32];
        std::snprintf(players, sizeof players, "%d / %d", row.playerCount, row.seatLimit);
        // Also true when a host reports more players than seats.
        const bool full = row.seatLimit <= row.playerCount;
        renderer.drawText({columns.players, textY}, players, kSize, full ? &look::kDim.r : &look::kText.r);
        const float pipsLeft = columns.players + textWidth(players, kSize) + 14.0f;
        // At most 8 marks are drawn, whatever limit a host reports; the text beside them still
        // gives the full numbers.
        for (int32_t seat = 0; seat < std::min(row.seatLimit, 8); ++seat) {
            const float      x = pipsLeft + 10.0f * float(seat);
            const glm::vec4& pip = seat < row.playerCount ? look::kAccent : look::kFreeSeat;
            renderer.fillRect({x, middle - 4.0f}, {x + 6.0f, middle + 4.0f}, &pip.r);
        }

        std::string      buildLine;
        const glm::vec4& buildColour = game_browser::buildText(row.hostBuild, buildLine);
        buildLine = fitTextWithEllipsis(buildLine, kBuildSize, maxCorner.x - 12.0f - columns.build);
        renderer.drawText({columns.build, middle - 3.5f * kBuildSize}, buildLine.c_str(), kBuildSize,
                          &buildColour.r);

        // The hover test comes first, so a click elsewhere is not taken from whoever else wants
        // it. The bands do not touch, so one click reaches a single row.
        if (hovered && takeClick(kLeftButton)) {
            // The first click selects the row and stores the time; a second on the same row within
            // 0.45 s joins. Clicks at 10.0 and 10.3 join, while one at 10.5 just restarts the
            // wait.
            if (selected && elapsed - selection.clickTime < game_browser::kJoinWithin) {
                joinListedGame(row, steamList);
                return;  // the join may have replaced the list
            }
            selection.selected = i;
            selection.clickTime = elapsed;
        }
    }

    // More rows than fit means that hidden is at least 1, so the division by it below is sound.
    if (count > visible) {
        const float trackHeight = float(visible) * kRowPitch;
        const float x0 = maxCorner.x - 6.0f, x1 = maxCorner.x - 2.0f;
        renderer.fillRect({x0, rowsTop}, {x1, rowsTop + trackHeight}, &look::kTrack.r);
        // The thumb's share of the track equals the visible share of the rows: 5 of 20 on a track
        // of 230 give 57.5. The minimum keeps it easy to see in long lists.
        const float thumb = std::max(24.0f, float(visible) * trackHeight / float(count));
        // The thumb travels over what it leaves free of the track, so at full scroll its lower end
        // meets the track's end.
        const float thumbTop = rowsTop + selection.scroll / float(hidden) * (trackHeight - thumb);
        renderer.fillRect({x0, thumbTop}, {x1, thumbTop + thumb}, &look::kAccent.r);
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Joining a row
//-----------------------------------------------------------------------------

void Game::joinListedGame(const GameListing& row, bool steamList) {
    // A copy: the row may belong to the session that the join replaces.
    const GameListing chosen = row;
    // Stored before the join starts, and read from the copy. Afterwards the list's kind decides
    // which part of the row counts: the lobby for Steam, ip and port otherwise.
    multiplayer.listedMapName = chosen.mapName;
    if (steamList)
        joinSteamGame(chosen.lobby);
    else
        joinGame(addressText({chosen.ip, chosen.port}));
}

}  // namespace bkn
