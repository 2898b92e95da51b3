/*
 * Splits short value strings into words, feeds them to the lot, area and boundary parsers, and
 * checks the filled record, the refusal text and the line the formatters write back. Each parser
 * fills a record passed in by the caller and reports failure through a false result and an error
 * string. The round trips format a record, parse that line into a fresh record and compare with
 * equals, so parser and formatter have to change together. The last test pins the number text that
 * both directions depend on.
 */
#include "base/ini.h"
#include "map/area_options.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

// Every message of the three parsers, each from a line that shows it.
TEST(AreaOptions, ParserMessages) {
    // Selects which of the three parsers a row of the table goes to.
    enum Kind { Lot, Area, Boundary };
    struct Case {
        Kind        kind;
        const char* value;
        const char* message;
    };
    // Messages name the key as it was typed, so fRONT=Moat is answered with "fRONT is ...". The
    // numeric rows sit just outside the limits: 0.49 against a gate width of at least 0.5, and
    // 0.19 and 6.01 against heights of 0.2 to 6. An odd count of coordinates gets the same message
    // as too few points.
    const Case cases[] = {
        {Lot, "10", "expected 'x z' and then Key=Value options"},
        {Lot, "10 z", "expected 'x z' and then Key=Value options"},
        {Lot, "10 20 30", "expected Key=Value, not 30"},
        {Lot, "10 20 Garden=Pond", "Garden is None, Lawn or Trees"},
        {Lot, "10 20 Parking=maybe", "Parking is Yes or No"},
        {Lot, "10 20 fRONT=Moat", "fRONT is Hedge, Fence, Wall or None"},
        {Lot, "10 20 Props=Lots", "Props is None, Few or Many"},
        {Lot, "10 20 Without=Shed/Sofa/Bench", "no prop kind Sofa"},
        {Lot, "10 20 Colour=Red", "no option Colour (Garden, Front, Right, Back, Left, Parking, Props, Without)"},
        {Lot, "+10 20", "expected 'x z' and then Key=Value options"},
        {Lot, "nan 20", "expected 'x z' and then Key=Value options"},
        {Area, "", "expected CarPark, FrontGarden, BackGarden or Courtyard first"},
        {Area, "Garden 0 0 1 0 1 1", "expected CarPark, FrontGarden, BackGarden or Courtyard first"},
        {Area, "CarPark Edges=Hedge/Moat 0 0 1 0 1 1", "Edges are Hedge, Fence, Wall or None"},
        {Area, "CarPark Gate=north 0 0 1 0 1 1", "Gate is a side number (from 0) or -1"},
        {Area, "CarPark GateWidth=0.49 0 0 1 0 1 1", "GateWidth is m, at least 0.5"},
        {Area, "CarPark Size=3 0 0 1 0 1 1", "no option Size (Edges, Gate, GateWidth, Props, Without)"},
        {Area, "CarPark 0 0 x 0 1 1", "expected a number or Key=Value, not x"},
        {Area, "CarPark 0 0 1 0", "expected at least three 'x z' points"},
        {Area, "CarPark 0 0 1 0 1", "expected at least three 'x z' points"},
        {Area, "Courtyard Props=Heaps 0 0 1 0 1 1", "Props is None, Few or Many"},
        {Boundary, "", "expected Hedge, Fence, Wall, SeaWall or ChainLink first"},
        {Boundary, "Moat 0 0 10 0", "expected Hedge, Fence, Wall, SeaWall or ChainLink first"},
        {Boundary, "Fence Height=6.01 0 0 10 0", "Height is m, 0.2..6"},
        {Boundary, "Fence Height=0.19 0 0 10 0", "Height is m, 0.2..6"},
        {Boundary, "Fence Colour=2 0 0 10 0", "no option Colour (Height)"},
        {Boundary, "Fence 0 0 ten 0", "expected a number or Height=m, not ten"},
        {Boundary, "Fence 0 0 10", "expected at least two 'x z' points"},
    };
    // Record and error text are new for each row, so a message left by an earlier row can't
    // satisfy a later one.
    for (const Case& c : cases) {
        const std::vector<std::string> words = splitValueWords(c.value);
        std::string error;
        bool ok = true;
        if (c.kind == Lot) {
            MapLot lot;
            ok = parseLotOptions(words, lot, error);
        } else if (c.kind == Area) {
            MapArea area;
            ok = parseAreaLine(words, area, error);
        } else {
            MapBoundary boundary;
            ok = parseBoundaryLine(words, boundary, error);
        }
        // EXPECT lets the loop go on after a wrong row, and the printed value tells which row it
        // was.
        EXPECT_FALSE(ok) << c.value;
        EXPECT_EQ(error, c.message) << c.value;
    }
}

TEST(AreaOptions, LotParsesAndFormatsInFixedOrder) {
    MapLot lot;
    std::string error;
    // Two coordinates alone are a whole lot. The next two checks show that the other fields keep
    // their defaults and that defaults are left out of the text.
    ASSERT_TRUE(parseLotOptions(splitValueWords("12.5 -3"), lot, error)) << error;
    EXPECT_TRUE(lot.equals(MapLot{12.5f, -3.0f}));
    EXPECT_EQ(formatLotOptions(lot), "12.5 -3");

    // Keys and values are taken in any letter case and order, and the second Without adds to the
    // first instead of replacing it.
    ASSERT_TRUE(parseLotOptions(
        splitValueWords("1 2 without=cars/shed parking=yes FRONT=wall props=many left=none garden=trees back=Hedge "
                        "Right=Fence Without=Bench"),
        lot, error))
        << error;
    EXPECT_EQ(lot.parking, 1);
    EXPECT_EQ(lot.front, 2);
    // Three prop kinds give three bits: 1 + 16 + 32768 = 32785.
    EXPECT_EQ(lot.without, (1u << 0) | (1u << 4) | (1u << 15));
    // Left=None is written out here although the plain lot above wrote no Left, so an explicit
    // None is not the same as a side that was never set.
    EXPECT_EQ(formatLotOptions(lot),
              "1 2 Garden=Trees Front=Wall Right=Fence Back=Hedge Left=None Parking=Yes Props=Many "
              "Without=Shed/Bench/Cars");
    MapLot again;
    ASSERT_TRUE(parseLotOptions(splitValueWords(formatLotOptions(lot)), again, error)) << error;
    EXPECT_TRUE(again.equals(lot));
}

TEST(AreaOptions, AreaParsesMixedAndFormats) {
    MapArea area;
    std::string error;
    // Options may stand between the points, and "10,0" counts as one point. The gate can only be
    // judged once all the points are known: when Gate=1.5 is met just two have been read, yet side
    // 2 exists at the end.
    ASSERT_TRUE(parseAreaLine(splitValueWords("frontgarden 0 0 Edges=Hedge/Wall 10,0 Gate=1.5 10 10"), area, error))
        << error;
    EXPECT_EQ(area.kind, AreaKind::FrontGarden);
    EXPECT_EQ(area.gate, 2);
    EXPECT_EQ(area.props, 1);  // Few unless told
    ASSERT_EQ(area.points.size(), 3u);
    EXPECT_FLOAT_EQ(area.points[1].x, 10.0f);
    // The formatter puts all options before the points and writes GateWidth=3 and Props=Few too,
    // though the line read gave neither.
    EXPECT_EQ(formatAreaOptions(area), "FrontGarden Edges=Hedge/Wall Gate=2 GateWidth=3 Props=Few 0 0 10 0 10 10");
    MapArea again;
    ASSERT_TRUE(parseAreaLine(splitValueWords(formatAreaOptions(area)), again, error)) << error;
    EXPECT_TRUE(again.equals(area));

    // Corners off the centimetre grid come back from their own line as the same area;
    // a centimetre apart they are another.
    MapArea drawn = area;
    drawn.points = {{257.3612f, 263.8847f}, {279.3612f, 264.8847f}, {273.3612f, 285.8847f}};
    MapArea reread;
    // 257.3612 comes back as 257.36, so equals has to accept a difference of 0.0012.
    ASSERT_TRUE(parseAreaLine(splitValueWords(formatAreaOptions(drawn)), reread, error)) << error;
    EXPECT_TRUE(reread.equals(drawn));
    // The corner written as 279.36 moves to 279.37, which is 0.0088 from the drawn 279.3612 and
    // already too far for equals.
    reread.points[1].x += 0.01f;
    EXPECT_FALSE(reread.equals(drawn));

    struct GateCase {
        const char* word;
        int32_t     gate;
    };
    // Three points make three sides: a gate beyond them is no gate, like a negative one.
    for (const GateCase& g : {GateCase{"Gate=2.5", 2}, GateCase{"Gate=-7", -7}, GateCase{"Gate=1.5", 2},
                              GateCase{"Gate=3", -1}, GateCase{"Gate=3.5", -1}, GateCase{"Gate=1e20", -1}}) {
        // The same area is filled again for each word, so the parser must replace the old points:
        // if they piled up there would be more sides and Gate=3 would be valid. Halves go to the
        // even number, 1.5 and 2.5 both to 2, while 3.5 goes to 4 and is beyond the last side.
        ASSERT_TRUE(parseAreaLine(splitValueWords(std::string("CarPark 0 0 1 0 1 1 ") + g.word), area, error));
        EXPECT_EQ(area.gate, g.gate) << g.word;
    }
    // The lower limit itself is allowed.
    ASSERT_TRUE(parseAreaLine(splitValueWords("CarPark GateWidth=0.5 0 0 1 0 1 1"), area, error));
    EXPECT_FLOAT_EQ(area.gateWidth, 0.5f);
}

TEST(AreaOptions, BoundaryKindsGiveTheirHeights) {
    struct Case {
        const char* kind;
        float       height;
        const char* text;
    };
    // Without a Height option each kind brings its own height, and the formatter writes that
    // height out. A kind typed in lower case is written back with its capital.
    const Case cases[] = {{"Hedge", 1.2f, "Hedge Height=1.2 0 0 10 0"},
                          {"Fence", 1.8f, "Fence Height=1.8 0 0 10 0"},
                          {"wall", 0.9f, "Wall Height=0.9 0 0 10 0"},
                          {"SeaWall", 0.9f, "SeaWall Height=0.9 0 0 10 0"},
                          {"ChainLink", 2.4f, "ChainLink Height=2.4 0 0 10 0"}};
    for (const Case& c : cases) {
        MapBoundary boundary;
        std::string error;
        ASSERT_TRUE(parseBoundaryLine(splitValueWords(std::string(c.kind) + " 0 0 10 0"), boundary, error)) << error;
        EXPECT_FLOAT_EQ(boundary.height, c.height) << c.kind;
        EXPECT_EQ(formatBoundaryOptions(boundary), c.text);
    }
    MapBoundary boundary;
    std::string error;
    // Height may stand between the points, and both ends of its range, 6 and 0.2, are accepted.
    ASSERT_TRUE(parseBoundaryLine(splitValueWords("Hedge 0 0 Height=6 5 5"), boundary, error)) << error;
    EXPECT_FLOAT_EQ(boundary.height, 6.0f);
    ASSERT_TRUE(parseBoundaryLine(splitValueWords("Hedge 0 0 Height=0.2 5 5"), boundary, error)) << error;
}

TEST(AreaOptions, NumberFormat) {
    // At most two decimals are kept and trailing zeros go, but only behind the point: 100 stays
    // 100. A tiny negative rounds to zero and keeps its sign.
    EXPECT_EQ(formatOptionNumber(3.0f), "3");
    EXPECT_EQ(formatOptionNumber(12.345678f), "12.35");
    EXPECT_EQ(formatOptionNumber(-0.001f), "-0");
    EXPECT_EQ(formatOptionNumber(100.0f), "100");
    MapBoundary boundary;
    boundary.points = {{-0.001f, 0}, {4, 0}};
    EXPECT_EQ(formatBoundaryOptions(boundary), "Hedge Height=1.2 -0 0 4 0");
    float v = 0;
    // The formatter can write "-0", so the reader has to take it. Refused are non-finite words,
    // values too large for a float, hexadecimal and numbers with a unit behind them.
    EXPECT_TRUE(parseNumberExact("-0", v));
    EXPECT_FALSE(parseNumberExact("inf", v));
    EXPECT_FALSE(parseNumberExact("1e99", v));
    EXPECT_FALSE(parseNumberExact("0x10", v));
    EXPECT_FALSE(parseNumberExact("2m", v));
}

}  // namespace
}  // namespace bkn
