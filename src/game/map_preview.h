#pragma once
// The map preview's picture, drawn on the CPU from a map's heights, two of its
// paint layers and its roads under a fixed light, and the map size labels.

#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

namespace bkn {

struct MapDef;

// The longer side of every preview, pixels.
inline constexpr int32_t kMapPreviewSide = 384;

struct MapPreviewColours {
    glm::vec3              ground{0.5f};  // base ground: mean colour of ground look 0, display-encoded 0..1
    glm::vec3              rock{0.5f};    // mean colour of ground look 2
    std::vector<glm::vec3> crops;         // every [Field] colour in list order; empty: one default crop
};

struct MapPreviewPicture {
    int32_t              width = 0;
    int32_t              height = 0;
    std::vector<uint8_t> rgba;  // width x height x 4, row 0 the map's edge at z = 0
};

// The picture of a map: the longer side 384 px.
MapPreviewPicture makeMapPreviewPicture(const MapDef& map, const MapPreviewColours& colours);
// Pixel size of the picture of a map widthMetres x depthMetres.
void              mapPreviewSize(float widthMetres, float depthMetres, int32_t& width, int32_t& height);
// A finished pixel colour as RGBA8: a little luma mixed back in, a warm tint.
void              previewColourToBytes(const glm::vec3& colour, uint8_t rgba[4]);
// Radius in pixels of a road kind's stamp at metresPerPixel.
int32_t           roadStampRadius(int32_t kind, float metresPerPixel);
// The preview panel's size label: "768 M", "2 KM", "512 X 256 M", "4.0 X 2.0 KM".
std::string       previewSizeLabel(float widthMetres, float depthMetres);
// A map's size label: "768 m", "4.1 km", "768 x 512 m", "2.0 x 1.0 km".
std::string       mapSizeText(const MapDef& map);

}  // namespace bkn
