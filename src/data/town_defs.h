#pragma once
// Town zoning, districts, facades, zones, plots, styles and the town kit.

#include "data/def_refs.h"
#include "data/record_list.h"

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace bkn {

struct ArmorDef;
struct ModelDef;

// A land-use kind; code 0 means no zone.
struct ZoneDef {
    std::string id;
    int32_t     Code = 0;  // 1..255
};

// Indexes into TownSettings::facades; -1 none.
struct FacadePair {
    int32_t upper  = -1;
    int32_t ground = -1;
};

enum PlotDensity : int32_t { DensitySuburb = 0, DensityTown = 1, DensityCentre = 2 };
enum PlotLot : uint8_t { LotNone = 0, LotGarden, LotTerrace, LotCourtyard, LotCarPark, LotYard };
enum PlotRoof : uint8_t { RoofGable = 0, RoofHip = 1, RoofShallow = 2 };

// A kind of town building.
struct PlotDef {
    std::string             id;
    int32_t                 zone    = 0;  // zone code
    int32_t                 density = DensitySuburb;
    FloatRange              Width   = {8.0f, 12.0f};
    FloatRange              Depth   = {8.0f, 10.0f};
    FloatRange              Height  = {5.0f, 6.0f};
    FloatRange              Roof    = {0.0f, 0.0f};
    FloatRange              Gap     = {2.0f, 5.0f};
    float                   Setback = 4.0f;
    int32_t                 Rows    = 1;  // 1..8
    float                   RowGap  = 4.0f;
    bool                    Infill  = false;
    float                   Chance  = 1.0f;
    float                   Worth   = 1.0f;    // not negative
    float                   Health  = 200.0f;  // above 0
    std::vector<glm::vec3>  colours;           // at least one
    std::vector<glm::vec3>  roofColours;
    std::vector<FacadePair> facades;
    std::vector<int32_t>    roofFacades;
    uint8_t                 lot = LotNone;
    std::vector<uint8_t>    roofs;  // PlotRoof
    float                   Chimneys = 0.0f;
    float                   Dormers  = 0.0f;
    float                   Porches  = 0.0f;
    float                   Plant    = 0.0f;
    float                   Garages  = 0.0f;
    float                   Trees    = 0.0f;
    float                   Cars     = 0.0f;
    glm::vec2               Parapet  = glm::vec2(0.0f);
    glm::vec2               Bays     = glm::vec2(0.0f);  // share, share of those two storeys tall
    float                   Pitch    = 1.0f;             // 0.5..2
};

// A wall texture set: one 12 x 6 m layer of four bays by two storeys.
struct FacadeDef {
    std::string            id;
    std::string            texture;     // joined path
    std::string            normalMap;   // "<stem>_nor.jpg" beside the texture, when present
    std::string            surfaceMap;  // "<stem>_arm.jpg" beside the texture, when present
    std::vector<glm::vec3> colours;     // (1, 1, 1) when none is given
    int32_t                plain = -1;  // facade index
    std::vector<float>     Doors;
    glm::vec2              Fascia = glm::vec2(0.0f);
    std::vector<float>     Balconies;
};

// A sign's cell on the sign sheet; -1 not set.
struct SignCell {
    int32_t column = -1;
    int32_t row    = -1;
};

// One [Plot]'s overrides within a town style; -1, empty or a Pitch of 0 leave the plot's own.
struct PlotStyleDef {
    int32_t                 plot = -1;  // index into TownSettings::plots
    std::vector<FacadePair> facades;
    std::vector<int32_t>    roofFacades;
    std::vector<uint8_t>    roofs;
    float                   Chimneys = -1.0f;
    float                   Dormers  = -1.0f;
    float                   Porches  = -1.0f;
    float                   Garages  = -1.0f;
    glm::vec2               Bays     = glm::vec2(-1.0f);
    float                   Pitch    = 0.0f;
};

// A named town look that a map chooses by exact name.
struct TownStyleDef {
    std::string               id;
    std::vector<PlotStyleDef> plotStyles;
    int32_t                   Church       = -1;  // facade indexes
    int32_t                   ChurchPlain  = -1;
    int32_t                   ChurchRoof   = -1;
    int32_t                   SchoolWall   = -1;
    int32_t                   CivicWall    = -1;
    int32_t                   Wall         = -1;
    SignCell                  SchoolSign;
    SignCell                  PoliceSign;
    SignCell                  FireSign;
    float                     CopperSpires = -1.0f;
};

// The [TownKit] values. A town build works on a copy with its [TownStyle]'s
// overrides applied.
struct TownKitDef {
    // Facade slots (facade indexes)
    int32_t Trim = -1, Concrete = -1, Hedge = -1, Fence = -1, Wall = -1, Drive = -1, Path = -1,
            Asphalt = -1, Bays = -1, Yard = -1, Lawn = -1, Garage = -1, Plant = -1, Signs = -1,
            FireDoors = -1, MetalRoof = -1, Church = -1, ChurchPlain = -1, CivicWall = -1,
            CivicPlain = -1, SchoolWall = -1, ChurchRoof = -1;
    // Models
    std::vector<ModelDef*> Trees, Cars, Vans;
    ModelDef *Lamp = nullptr, *PoliceCar = nullptr, *Gate = nullptr, *Shed = nullptr, *Swing = nullptr,
             *WashingLine = nullptr, *Greenhouse = nullptr, *Bench = nullptr, *Bins = nullptr,
             *Planter = nullptr, *Barrier = nullptr, *ParkingSign = nullptr, *ShopSign = nullptr,
             *TrolleyBay = nullptr, *TicketMachine = nullptr, *Bollard = nullptr;
    float    TreeScale     = 0.6f;
    float    PropRange     = 380.0f;
    float    ChurchEvery   = 450.0f;  // civic spacings, each at least 100 m
    float    SchoolEvery   = 650.0f;
    float    HospitalEvery = 1600.0f;
    float    StationEvery  = 900.0f;
    float    PetrolEvery   = 900.0f;
    SignCell SchoolSign    = {0, 2};
    SignCell PoliceSign    = {1, 0};
    SignCell FireSign      = {5, 0};
    float    CopperSpires  = 0.4f;
};

// The town settings: [Districts], [Zoning], the zones, plots, facades and
// styles, and (as its base) the [TownKit].
struct TownSettings : TownKitDef {
    // [Districts]
    FloatRange Size            = {140.0f, 280.0f};
    float      SizeShare       = 0.25f;
    float      MinWorth        = 50.0f;
    FloatRange Radius          = {0.18f, 0.46f};
    float      ContestedBand   = 0.3f;
    float      FarRatio        = 1.0f;
    float      HomeIncome      = 300.0f;
    float      ContestedIncome = 450.0f;
    float      MaxIncome       = 250.0f;
    float      MinIncome       = 20.0f;
    int32_t    IncomeStep      = 5;

    // [Zoning]
    int32_t  centreZone     = 0;  // zone code, 0 none
    float    DensityRadius  = 200.0f;
    float    TownAbove      = 0.12f;
    float    CentreAbove    = 0.3f;
    float    RoadRadius     = 120.0f;
    float    DenseRoads     = 0.32f;
    float    StartClearance = 140.0f;
    float    CacheClearance = 25.0f;
    float    MaxRise        = 2.5f;
    uint32_t frontage       = 0;  // bit = road kind

    RecordList<ZoneDef>   zones;
    RecordList<PlotDef>   plots;
    RecordList<FacadeDef> facades;
    int32_t                flatRoof = -1;  // facade index

    RecordList<TownStyleDef>  townStyles;
    ArmorDef*                 armor = nullptr;
};

}  // namespace bkn
