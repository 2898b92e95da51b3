/*
 * Builds leaner copies of a program by putting "#define" lines after the version line of each
 * stage's text, and keeps the compiled copies in a map keyed by the whole trait word. The texts
 * come in through setSources; a later get either finds its traits in the map or compiles them on
 * the spot. Whenever a variant cannot be had, the caller's full program is handed back.
 */
#include "render/program_variants.h"

#include <SDL3/SDL_log.h>

#include <utility>

namespace bkn {

namespace {

// The position is the bit: word 0 belongs to 1u << 0 and word 12 to 1u << 12, so the order must
// follow ProgramTrait.
constexpr const char* kTraitWords[] = {
    "BKN_NO_DETAIL", "BKN_NO_SHADOWS", "BKN_NO_CLOUD_SHADOWS", "BKN_NO_OCCLUSION", "BKN_NO_RAIN",
    "BKN_NO_SNOW",   "BKN_NO_MIST",    "BKN_NO_NIGHT_LIGHT",   "BKN_NO_FIELDS",    "BKN_NO_WEAR",
    "BKN_NO_EROSION", "BKN_NO_AERIAL", "BKN_NO_PAVING",
};

}  // namespace

std::string traitDefines(uint32_t traits) {
    std::string out;
    for (uint32_t bit = 0; bit < sizeof(kTraitWords) / sizeof(kTraitWords[0]); ++bit)
        if ((traits & (1u << bit)) != 0) out += std::string("#define ") + kTraitWords[bit] + "\n";
    // Two bits a ground, lowest first: 0x87 in bits 16..23 is binary 10 00 01 11 and gives "3, 1,
    // 0, 2".
    if ((traits & kTraitVariantCounts) != 0) {
        out += "#define BKN_VARIANT_COUNTS ";
        for (uint32_t ground = 0; ground < 4; ++ground) {
            if (ground > 0) out += ", ";
            out += std::to_string((traits >> (kTraitVariantShift + 2 * ground)) & 3u);
        }
        out += "\n";
    }
    if ((traits & kTraitGroundBake) != 0) out += "#define BKN_GROUND_BAKE\n";
    if ((traits & kTraitBakedGround) != 0) out += "#define BKN_BAKED_GROUND\n";
    return out;
}

std::string withTraits(const std::string& source, uint32_t traits) {
    if (traits == 0 || source.empty()) return source;
    const size_t lineEnd = source.find('\n');
    // Without a newline the whole text counts as the first line, and one is added below so that
    // the defines start a line of their own.
    const size_t split = lineEnd == std::string::npos ? source.size() : lineEnd + 1;
    std::string out = source.substr(0, split);
    if (lineEnd == std::string::npos) out += "\n";
    out += traitDefines(traits);
    out += source.substr(split);
    return out;
}

void ProgramVariants::setSources(std::string vertexText, std::string fragmentText, std::string programName,
                                 std::string tessControlText, std::string tessEvaluationText) {
    // Variants built from the former texts must not answer for the new ones.
    release();
    vertex = std::move(vertexText);
    fragment = std::move(fragmentText);
    name = std::move(programName);
    tessControl = std::move(tessControlText);
    tessEvaluation = std::move(tessEvaluationText);
}

const ShaderProgram& ProgramVariants::get(uint32_t traits, const ShaderProgram& full) {
    if (traits == 0 || vertex.empty() || fragment.empty()) return full;
    const auto found = built.find(traits);
    if (found != built.end()) return found->second.program != 0 ? found->second : full;
    // The entry is made before compiling, so a failure is remembered too and not tried again every
    // frame. A map's elements stay put, so returned references last until release.
    ShaderProgram& program = built[traits];
    const std::string v = withTraits(vertex, traits), f = withTraits(fragment, traits);
    const std::string label = name + " (" + std::to_string(traits) + ")";
    bool ok = false;
    if (tessControl.empty()) {
        ok = compileProgram(program, v.c_str(), f.c_str(), label.c_str());
    } else {
        const std::string c = withTraits(tessControl, traits), e = withTraits(tessEvaluation, traits);
        ok = compileProgram(program, v.c_str(), c.c_str(), e.c_str(), f.c_str(), label.c_str());
    }
    if (!ok) {
        program.program = 0;
        SDL_Log("Program %s: drawing with the full program", label.c_str());
        return full;
    }
    return program;
}

void ProgramVariants::release() {
    for (auto& [traits, program] : built) program.release();
    built.clear();
}

}  // namespace bkn
