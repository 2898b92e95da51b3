#pragma once
// Where the ground bakes go for drawing. The renderer implements this; the
// terrain code stays free of any GPU call.

#include <cstdint>
#include <vector>

namespace bkn {

struct GroundMaps;
struct Terrain;

class GroundTextureSink {
public:
    virtual ~GroundTextureSink() = default;
    // The erosion map with its grid size in points and the world size in metres.
    virtual void setErosionTexture(const std::vector<float>& erosion, int32_t pointsX, int32_t pointsZ,
                                   float worldWidth, float worldDepth) = 0;
    // The three maps with the vertex grid's size; a map of another length is
    // uploaded as a 1 x 1 default.
    virtual void setGroundMaps(const std::vector<uint8_t>& splat, const std::vector<uint8_t>& landform,
                               const std::vector<uint8_t>& cover, int32_t verticesX, int32_t verticesZ) = 0;
};

// Hands a whole-map erosion map of the given scale to the sink with its sizes.
void sendErosionTexture(GroundTextureSink& sink, const Terrain& terrain, const std::vector<float>& erosion,
                        int32_t scale);
// Hands the ground maps to the sink with the terrain's vertex grid size.
void sendGroundMaps(GroundTextureSink& sink, const Terrain& terrain, const GroundMaps& maps);

}  // namespace bkn
