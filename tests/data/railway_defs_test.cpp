/*
 * Checks how small ini texts turn into prefabs, street lights, power lines, palette colours and
 * railway settings. readDefSections fills a Rules from a text and returns an error message, which
 * is empty when the text loads. The tests then read the records back through Rules, or pair texts
 * with exact messages in expectCases. A message holds the file, line, section and key, so moving a
 * line within a test text changes the expected number. The Rules objects start empty, so a model
 * that a section looks up must be defined in the same text.
 */
#include "data/def_sections_support.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using test::readDefSections;

using Case = test::DefCase;
using test::expectCases;

TEST(RailwayDefs, PrefabPieces) {
    Rules r;
    // The pieces have two, three and four numbers after the model, so the optional yaw and lift
    // are each seen both absent and present. The lower-case crate must find [Model Crate], since
    // ids are matched without regard to case.
    ASSERT_EQ(readDefSections(r, "[Model Crate]\n[Prefab Yard]\nName = Farm yard\nPiece = Crate 2 3\n"
                                 "Piece = crate 1 -1 90\nPiece = Crate 0 0 0 0.5\n"),
              "");
    const PrefabDef* p = r.prefabs.find("yard");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Name, "Farm yard");
    ASSERT_EQ(p->pieces.size(), 3u);
    EXPECT_EQ(p->pieces[0].model, r.findModel("Crate"));
    EXPECT_EQ(p->pieces[0].x, 2.0f);
    EXPECT_EQ(p->pieces[0].z, 3.0f);
    EXPECT_EQ(p->pieces[0].yaw, 0.0f);
    EXPECT_EQ(p->pieces[0].lift, 0.0f);
    // Yaw is written in degrees and stored in radians: 90 becomes pi / 2, about 1.5707963. The
    // conversion may round, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(p->pieces[1].yaw, 1.5707963f);
    EXPECT_EQ(p->pieces[2].lift, 0.5f);

    // A Piece takes a model and two to four numbers: one number is too few and five are too many.
    // Its errors name the Piece line itself and not the section header, even when the model is
    // unknown.
    expectCases({
        {"[Model Crate]\n[Prefab Y]\nPiece = Crate 2\n", "test.ini:3 [Prefab Y] Piece: expected ModelId x z [yaw [lift]]"},
        {"[Model Crate]\n[Prefab Y]\nPiece = Crate 1 2 3 4 5\n",
         "test.ini:3 [Prefab Y] Piece: expected ModelId x z [yaw [lift]]"},
        {"[Prefab Y]\nPiece = Box 1 2\n", "test.ini:2 [Prefab Y] Piece: no [Model Box]"},
        {"[Model Crate]\n[Prefab Y]\nPiece = Crate 1 2\nYaw = 3\n", "test.ini:4 [Prefab Y] Yaw: unknown key"},
    });
}

TEST(RailwayDefs, PrefabNameDefaultsToItsId) {
    Rules r;
    // A prefab with no Piece lines still loads. The ASSERT ends the test on a failed load, before
    // the result of find is dereferenced.
    ASSERT_EQ(readDefSections(r, "[Prefab Gate]\n"), "");
    EXPECT_EQ(r.prefabs.find("Gate")->Name, "Gate");
}

TEST(RailwayDefs, StreetLights) {
    // A missing model or too small a Spacing is reported at the section header, while a bad Sides
    // value is reported at its own line. An absent Model is looked up as an empty id, which gives
    // the odd "no [Model ]". The Spacing limit is inclusive: 5.9 fails and 6 loads.
    expectCases({
        {"[StreetLight Town]\nSpacing = 30\n", "test.ini:1 [StreetLight Town] Model: no [Model ]"},
        {"[StreetLight Town]\nModel = Lamp\n", "test.ini:1 [StreetLight Town] Model: no [Model Lamp]"},
        {"[Model Lamp]\n[StreetLight Town]\nModel = Lamp\nSpacing = 5.9\n", "test.ini:2 [StreetLight Town] Spacing: at least 6 m"},
        {"[Model Lamp]\n[StreetLight Town]\nModel = Lamp\nSpacing = 6\n", ""},
        {"[Model Lamp]\n[StreetLight Town]\nModel = Lamp\nSides = Left\n",
         "test.ini:4 [StreetLight Town] Sides: expected One, Both or Staggered"},
    });
    Rules r;
    // Town appears twice in different case, so the third section reopens the first record. The
    // lantern between them must keep its own values.
    ASSERT_EQ(readDefSections(r, "[Model Lamp]\n[StreetLight Town]\nModel = lamp\nSides = both\nInset = 1\n"
                                 "[StreetLight Lantern]\nModel = Lamp\nName = Old lantern\nSides = One\n"
                                 "[StreetLight town]\nModel = Lamp\n"),
              "");
    const StreetLightDef* town = r.findStreetLight("Town");
    ASSERT_NE(town, nullptr);
    // The second [StreetLight Town] redefines every field it leaves out.
    EXPECT_EQ(town->sides, SidesStaggered);
    EXPECT_EQ(town->Inset, 0.8f);
    // The name falls back to the record's id, which keeps the spelling of the first header
    // although the last one says town.
    EXPECT_EQ(town->Name, "Town");
    EXPECT_EQ(town->model, r.findModel("Lamp"));
    const StreetLightDef* lantern = r.findStreetLight("lantern");
    EXPECT_EQ(lantern->sides, SidesOne);
    EXPECT_EQ(lantern->Name, "Old lantern");
    EXPECT_EQ(lantern->Spacing, 30.0f);

    // Above, the later section hides what "Sides = both" was read as, so a separate load checks
    // it.
    Rules both;
    ASSERT_EQ(readDefSections(both, "[Model Lamp]\n[StreetLight Town]\nModel = Lamp\nSides = both\n"), "");
    EXPECT_EQ(both.findStreetLight("Town")->sides, SidesBoth);
}

TEST(RailwayDefs, PowerLines) {
    Rules r;
    EXPECT_EQ(readDefSections(r, "[Model Pole]\n[PowerLine Wood]\nModel = Pole\nWire = 1 8 0\nWire = 1 8\n"
                                 "Wire = -1 8 0\n"),
              "test.ini:5 [PowerLine Wood] Wire: expected 'x y z' (model metres)");
    const PowerLineDef* wood = r.findPowerLine("Wood");
    ASSERT_EQ(wood->wires.size(), 2u);  // the bad line is skipped, the others stay
    EXPECT_EQ(wood->wires[1], glm::vec3(-1.0f, 8.0f, 0.0f));

    struct SagCase {
        const char* sag;
        float       stored;
    };
    // Sag is held to 0..0.2 without an error: 0.5 is cut to 0.2, -1 is raised to 0 and 0.1 passes
    // unchanged.
    for (const SagCase& c : {SagCase{"0.5", 0.2f}, SagCase{"-1", 0.0f}, SagCase{"0.1", 0.1f}}) {
        Rules s;
        ASSERT_EQ(readDefSections(s, std::string("[Model Pole]\n[PowerLine P]\nModel = Pole\nSag = ") + c.sag + "\n"), "");
        EXPECT_EQ(s.findPowerLine("P")->Sag, c.stored) << c.sag;
    }

    Rules c;
    ASSERT_EQ(readDefSections(c, "[Model Pole]\n[PowerLine P]\nModel = Pole\nColor = 255 0 0\nSpan = 40\nScale = 2\n"
                                 "Thickness = 0.1\n"),
              "");
    const PowerLineDef* p = c.findPowerLine("P");
    // Channels are written as 0..255 and stored as 0..1, so 255 becomes 1. Alpha is not written
    // and comes out as 1.
    EXPECT_EQ(p->Color, glm::vec4(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(p->Span, 40.0f);
    EXPECT_EQ(p->Scale, 2.0f);
    EXPECT_EQ(p->Name, "P");

    // Spacing belongs to street lights and power lines use Span, so the wrong key is an error and
    // is not silently ignored.
    expectCases({
        {"[PowerLine P]\n", "test.ini:1 [PowerLine P] Model: no [Model ]"},
        {"[Model Pole]\n[PowerLine P]\nModel = Pole\nColor = 255 0\n",
         "test.ini:4 [PowerLine P] Color: expected r g b (0..255)"},
        {"[Model Pole]\n[PowerLine P]\nModel = Pole\nSpacing = 40\n", "test.ini:4 [PowerLine P] Spacing: unknown key"},
    });
}

TEST(RailwayDefs, PaletteNamesAreExact) {
    Rules r;
    // Both sections add to one shared table whatever the header's id, and the second does not
    // reset the first. Four lines make 3 entries: Sand, sand and Rust, with the second Sand
    // replacing the first.
    ASSERT_EQ(readDefSections(r, "[Palette]\nSand = #ff8000\nsand = #000000\n[Palette Two]\nRust = #102030\n"
                                 "Sand = #ffffff\n"),
              "");
    ASSERT_EQ(r.palette.size(), 3u);
    EXPECT_EQ(r.palette.at("Sand"), glm::vec4(1.0f));  // the later entry wins
    EXPECT_EQ(r.palette.at("sand"), glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(r.palette.count("RUST"), 0u);

    // The hash sign is required, and four digits are not padded out to six.
    expectCases({
        {"[Palette]\nSand = ff8000\n", "test.ini:2 [Palette] Sand: expected #rrggbb"},
        {"[Palette]\nSand = #ff80\n", "test.ini:2 [Palette] Sand: expected #rrggbb"},
    });
}

TEST(RailwayDefs, RailwayResetsAndClamps) {
    Rules r;
    // Low numbers are raised without an error: a length of 0.5 or 0.2 becomes 1, BoardReach 1
    // becomes 2, Accel 0.01 becomes 0.05, and the negative CoachSeats and Stop become 0. Car lines
    // add up in file order.
    ASSERT_EQ(readDefSections(r, "[Model Station]\n[Model Loco]\n"
                                 "[Railway]\nCar = Loco 17.5\nCar = Loco 0.5\nDelivery = 99\nCoachSeats = -4\n"
                                 "MissionLoco = Loco 0.2\nBoardReach = 1\nStop = -3\nAccel = 0.01\n"),
              "");
    ASSERT_EQ(r.railway.cars.size(), 2u);
    EXPECT_EQ(r.railway.cars[0].model, "Loco");
    EXPECT_EQ(r.railway.cars[0].length, 17.5f);
    EXPECT_EQ(r.railway.cars[1].length, 1.0f);
    EXPECT_EQ(r.railway.Delivery, 99);
    EXPECT_EQ(r.railway.CoachSeats, 0);
    EXPECT_EQ(r.railway.MissionLoco.model, "Loco");
    EXPECT_EQ(r.railway.MissionLoco.length, 1.0f);
    EXPECT_EQ(r.railway.MissionCoach.model, "TrainCoach");  // not looked up
    EXPECT_EQ(r.railway.BoardReach, 2.0f);
    EXPECT_EQ(r.railway.Stop, 0.0f);
    EXPECT_EQ(r.railway.Accel, 0.05f);

    // A later [Railway] puts back everything it leaves out.
    Rules s;
    ASSERT_EQ(readDefSections(s, "[Model Station]\n[Model Loco]\n[Railway]\nCar = Loco 17\nDelivery = 99\n"
                                 "[Railway]\nSpeed = 0.1\n"),
              "");
    EXPECT_EQ(s.railway.Speed, 0.5f);
    EXPECT_TRUE(s.railway.cars.empty());
    EXPECT_EQ(s.railway.Delivery, 150);
    // Neither section writes StationModel, but its default is looked up, which is why the text
    // defines [Model Station].
    EXPECT_EQ(s.railway.StationModel, "Station");
}

TEST(RailwayDefs, RailwayErrors) {
    // An empty [Railway] fails at its header because the default StationModel must exist; naming
    // Depot removes the need for Station. For vehicles the format is checked before the model:
    // "Car = Loco" gets the format message although there is no [Model Loco] either. MissionCoach
    // is looked up once it is written, unlike its default.
    expectCases({
        {"[Railway]\n", "test.ini:1 [Railway] StationModel: no [Model Station]"},
        {"[Model Depot]\n[Railway]\nStationModel = Depot\n", ""},
        {"[Model Station]\n[Railway]\nCar = Loco\n", "test.ini:3 [Railway] Car: expected '<model> <length m>'"},
        {"[Model Station]\n[Railway]\nCar = Loco 17\n", "test.ini:3 [Railway] Car: no [Model Loco]"},
        {"[Model Station]\n[Railway]\nMissionFlat = Flat 12 3\n",
         "test.ini:3 [Railway] MissionFlat: expected '<model> <length m>'"},
        {"[Model Station]\n[Railway]\nMissionCoach = Coach 20\n", "test.ini:3 [Railway] MissionCoach: no [Model Coach]"},
        {"[Model Station]\n[Railway]\nStation = Station\n", "test.ini:3 [Railway] Station: unknown key"},
    });
}

}  // namespace
}  // namespace bkn
