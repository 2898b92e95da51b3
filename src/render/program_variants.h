#pragma once
// Programs built again with optional code left out for the state of a frame.
// A software rasteriser runs both sides of every branch of a program, so code
// that cannot change a pixel this frame (shadows when they are off, fields on
// a map without any, normal maps without detail) costs as much as code that
// does. Each trait below names such a piece; a variant is the program's text
// with one "#define BKN_NO_..." line per trait, compiled the first time a frame
// asks for it. The program without traits is the full one.

#include "render/shader_program.h"

#include <cstdint>
#include <map>
#include <string>

namespace bkn {

enum ProgramTrait : uint32_t {
    kTraitNoDetail        = 1u << 0,   // no normal maps or near ground: detail is off
    kTraitNoShadows       = 1u << 1,   // the shadow matrix is zero
    kTraitNoCloudShadows  = 1u << 2,   // cloud shadow strength is 0
    kTraitNoOcclusion     = 1u << 3,   // the occlusion texture is the white one
    kTraitNoRain          = 1u << 4,   // no wetness and no rain falling
    kTraitNoSnow          = 1u << 5,   // no snow cover
    kTraitNoMist          = 1u << 6,   // mist density 0
    kTraitNoNightLight    = 1u << 7,   // no lamp light map this frame
    kTraitNoFields        = 1u << 8,   // the map has no field textures
    kTraitNoWear          = 1u << 9,   // no wear map
    kTraitNoErosion       = 1u << 10,  // no erosion map
    kTraitNoAerial        = 1u << 11,  // no aerial picture
    kTraitNoPaving        = 1u << 12,  // no paving, ford or damage texel anywhere
    kTraitVariantCounts   = 1u << 13,  // bits 16..23 give each ground's variant count (2 bits a ground)
    kTraitGroundBake      = 1u << 14,  // the ground's looks written unlit into the baked colour map
    kTraitBakedGround     = 1u << 15,  // the ground read from the baked colour map, then lit
};
constexpr uint32_t kTraitVariantShift = 16;

// The "#define" lines of a set of traits, each ended by a newline.
std::string traitDefines(uint32_t traits);
// The text with the trait lines put right after its first (version) line.
std::string withTraits(const std::string& source, uint32_t traits);

class ProgramVariants {
public:
    // Keeps the stage texts (tessellation stages may be empty) and the name for logs.
    void setSources(std::string vertex, std::string fragment, std::string name, std::string tessControl = {},
                    std::string tessEvaluation = {});
    // The variant of the traits, built on first use; the full program when
    // traits is 0 or the variant does not build (logged once).
    const ShaderProgram& get(uint32_t traits, const ShaderProgram& full);
    void release();
    size_t builtCount() const { return built.size(); }

private:
    std::string vertex, tessControl, tessEvaluation, fragment, name;
    std::map<uint32_t, ShaderProgram> built;  // a program of 0: the variant failed
};

}  // namespace bkn
