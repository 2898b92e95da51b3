// The renderer's world-data setters: each checks its sizes before it uploads,
// so mismatched data never reach a texture in part.
//
// Index
//   [SECTION] Ground
//   [SECTION] Fields and aerial picture
//   [SECTION] Water and outskirts
//   [SECTION] Fog, grass mask, wear and minimap
//   [SECTION] Release

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <cmath>

#include "render/renderer.h"
#include "render/texture_loading.h"
#include "render/world_gl_local.h"
#include "render/world_pass_math.h"

#include <stb_image.h>

namespace bkn {

namespace world_textures_upload {

// Makes the texture on first use and binds it for tightly packed uploads.
void bindForUpload(uint32_t& texture) {
    if (texture == 0) {
        GLuint name = 0;
        glGenTextures(1, &name);
        texture = name;
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // Unpack alignment is shared GL state that float uploads set to 4. Rows of single bytes need
    // 1, or a width of 5 would be read as if each row took 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

}  // namespace world_textures_upload

//-----------------------------------------------------------------------------
// [SECTION] Ground
//-----------------------------------------------------------------------------

void Renderer::setHeightTexture(const std::vector<float>& heights, int32_t width, int32_t height, float cellSize) {
    // The old texture goes before the check, so mismatched heights leave none at all rather than a
    // stale map. The zeroed sizes then make updateHeightRect skip its height upload.
    deleteTextureName(world.height);
    const bool fits = texelsMatch(width, height, heights.size());
    world.heightTexels[0] = fits ? width : 0;
    world.heightTexels[1] = fits ? height : 0;
    // Stored even when the heights are refused. setGroundMaps and setWaterLevelTexture read it as
    // the texel size of their own data, so the heights have to be set before those two.
    world.cellSize = cellSize;
    if (!fits) return;  // no heights: no water, grass or precipitation
    noteGroundData(groundBake.heights, heights.data(), sizeof(float), width, height, {cellSize, cellSize},
                   groundEditMargin());
    world.height = makeDataTexture(GL_R32F, width, height, GL_RED, GL_FLOAT, heights.data(), GL_LINEAR);
}

void Renderer::updateHeightRect(const std::vector<float>& heights, int32_t x, int32_t y, int32_t w, int32_t h,
                                const std::vector<uint8_t>& weights) {
    // heights is the whole grid, while weights holds just the rectangle's texels, four bytes each.
    // The two uploads are checked separately, so one can be skipped while the other goes ahead.
    const int32_t width = world.heightTexels[0];
    if (world.height != 0 && rectInside(x, y, w, h, width, world.heightTexels[1]) &&
        texelsMatch(width, world.heightTexels[1], heights.size())) {
        glBindTexture(GL_TEXTURE_2D, world.height);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        // Source rows are as long as the full grid, so GL must step width floats from one row to
        // the next. The pointer starts at the rectangle's first texel: with width 512, x 10 and y
        // 3 that is float 1546.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_FLOAT,
                        heights.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
        // The row length persists in GL and would skew the next upload that expects packed rows,
        // so it goes back to 0.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    }
    const float cell = world.cellSize, margin = groundEditMargin();
    // Texel i lies at i x cell, so the last one touched is x + w - 1. With x 10, w 4 and cell 2
    // the box runs from 20 to 26 m, widened by the margin on each side.
    noteGroundChange({float(x) * cell - margin, float(y) * cell - margin, float(x + w - 1) * cell + margin,
                      float(y + h - 1) * cell + margin});
    if (world.splat != 0 && rectInside(x, y, w, h, world.groundTexels[0], world.groundTexels[1]) &&
        texelsMatch(w, h, weights.size() / 4) && weights.size() % 4 == 0) {
        glBindTexture(GL_TEXTURE_2D, world.splat);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // No row length is needed here, as the weights are already packed to w texels a row.
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, weights.data());
    }
}

void Renderer::setGroundMaps(const std::vector<uint8_t>& weights, const std::vector<uint8_t>& landform,
                             const std::vector<uint8_t>& cover, int32_t width, int32_t height) {
    // The three maps are replaced together: if one has the wrong size, all three fall back to
    // single texels, so they never differ in size.
    deleteTextureName(world.splat);
    deleteTextureName(world.landform);
    deleteTextureName(world.cover);
    const auto fits = [&](const std::vector<uint8_t>& map) {
        return map.size() % 4 == 0 && texelsMatch(width, height, map.size() / 4);
    };
    if (fits(weights) && fits(landform) && fits(cover)) {
        world.splat = makeDataTexture(GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, weights.data(), GL_LINEAR);
        world.landform = makeDataTexture(GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, landform.data(), GL_LINEAR);
        world.cover = makeDataTexture(GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, cover.data(), GL_LINEAR);
        world.groundTexels[0] = width;
        world.groundTexels[1] = height;
        const glm::vec2 cell(world.cellSize);
        const float margin = groundEditMargin();
        // These maps share the height grid's cell size, which is why setHeightTexture must have
        // run first.
        noteGroundData(groundBake.splat, weights.data(), 4, width, height, cell, margin);
        noteGroundData(groundBake.landform, landform.data(), 4, width, height, cell, margin);
        noteGroundData(groundBake.cover, cover.data(), 4, width, height, cell, margin);
        return;
    }
    groundBake.whole = true;
    // All grass, flat, no woods.
    const uint8_t grass[4] = {255, 0, 0, 0};
    const uint8_t flat[4] = {0, 0, 0, 128};
    const uint8_t none[4] = {0, 0, 0, 0};
    // One texel with clamped edges gives the same value at whatever coordinate it is sampled, so
    // the programs can keep reading these maps without a special case.
    world.splat = makeDataTexture(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, grass, GL_LINEAR);
    world.landform = makeDataTexture(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, flat, GL_LINEAR);
    world.cover = makeDataTexture(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, none, GL_LINEAR);
    world.groundTexels[0] = 1;
    world.groundTexels[1] = 1;
}

void Renderer::setPavingTexture(const std::vector<uint8_t>& paving, int32_t width, int32_t height) {
    const bool fits = paving.size() % 4 == 0 && texelsMatch(width, height, paving.size() / 4);
    // Paving of the right size whose bytes are all zero counts as none, although its texture is
    // still uploaded.
    world.pavingAny = fits && std::any_of(paving.begin(), paving.end(), [](uint8_t b) { return b != 0; });
    if (fits) {
        // The paving has its own resolution spread over the map, so its texel size comes from
        // mapSize and not from the height cells: 2048 texels across 1024 m are 0.5 m each.
        noteGroundData(groundBake.paving, paving.data(), 4, width, height,
                       mapSize / glm::vec2(float(std::max(width, 1)), float(std::max(height, 1))), groundEditMargin());
    } else {
        groundBake.whole = true;
    }
    const uint8_t none[4] = {0, 0, 0, 0};
    // Unlike the ground maps, this texture keeps its name between calls and gets new storage, so
    // its size may change from call to call.
    world_textures_upload::bindForUpload(world.pave);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, fits ? width : 1, fits ? height : 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 fits ? paving.data() : none);
    // bindForUpload sets no sampling state, and GL's default minifying filter expects mipmaps.
    // Without a plain filter this single-level texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Renderer::setErosionTexture(const std::vector<float>& changes, int32_t width, int32_t height,
                                 float metresAcross, float metresDown) {
    // At least two samples are needed each way, because the spacing below divides by width - 1 and
    // height - 1. On bad input the old texture stays, but its extent becomes 0.
    if (width <= 1 || height <= 1 || !texelsMatch(width, height, changes.size())) {
        world.erosionMetres[0] = 0.0f;
        world.erosionMetres[1] = 0.0f;
        return;
    }
    deleteTextureName(world.erosion);
    world.erosion = makeDataTexture(GL_R32F, width, height, GL_RED, GL_FLOAT, changes.data(), GL_LINEAR);
    // The samples reach from edge to edge, so the spacing is the extent over the number of gaps:
    // 1025 samples across 2048 m lie 2 m apart.
    noteGroundData(groundBake.erosion, changes.data(), sizeof(float), width, height,
                   {metresAcross / float(width - 1), metresDown / float(height - 1)}, groundEditMargin());
    world.erosionMetres[0] = metresAcross;
    world.erosionMetres[1] = metresDown;
    // The same gap as a fraction of the extent, 1/1024 for 1025 samples.
    world.erosionStep[0] = 1.0f / static_cast<float>(width - 1);
    world.erosionStep[1] = 1.0f / static_cast<float>(height - 1);
}

//-----------------------------------------------------------------------------
// [SECTION] Fields and aerial picture
//-----------------------------------------------------------------------------

void Renderer::setFieldTextures(const std::vector<uint8_t>& ids, const std::vector<uint8_t>& cover, int32_t n,
                                float metresPerTexel) {
    deleteTextureName(world.fieldIds);
    deleteTextureName(world.fieldCover);
    // The cover must match too: a short cover list would be read past its end.
    if (n >= 1 && ids.size() % 4 == 0 && texelsMatch(n, n, ids.size() / 4) && texelsMatch(n, n, cover.size())) {
        // Ids are read with the nearest filter because blending two ids would produce a third that
        // belongs to neither field. The cover is an amount, so it can be blended.
        world.fieldIds = makeDataTexture(GL_RGBA8, n, n, GL_RGBA, GL_UNSIGNED_BYTE, ids.data(), GL_NEAREST);
        world.fieldCover = makeDataTexture(GL_R8, n, n, GL_RED, GL_UNSIGNED_BYTE, cover.data(), GL_LINEAR);
        world.fieldTexels = static_cast<float>(n);
        world.fieldMetres = metresPerTexel;
        world.fieldsGiven = true;
        // The fields' texels lie on their own grid: any change bakes the whole map again.
        const TexelBox a = noteChangedTexels(groundBake.fieldIds, ids.data(), 4, n, n);
        // Both results are taken before the test; calling them inside the || would skip the cover
        // whenever the ids had changed.
        const TexelBox b = noteChangedTexels(groundBake.fieldCover, cover.data(), 1, n, n);
        if (!a.empty() || !b.empty()) groundBake.whole = true;
        return;
    }
    groundBake.whole = true;
    const uint8_t none[4] = {0, 0, 0, 0};
    world.fieldIds = makeDataTexture(GL_RGBA8, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, none, GL_NEAREST);
    // A one-channel texel takes just the first of the four zero bytes.
    world.fieldCover = makeDataTexture(GL_R8, 1, 1, GL_RED, GL_UNSIGNED_BYTE, none, GL_LINEAR);
    world.fieldTexels = 1.0f;
    // A single texel stretched over 1000 km, so positions across a map fall in the same empty
    // field.
    world.fieldMetres = 1000000.0f;  // no field anywhere
    world.fieldsGiven = false;
}

int32_t aerialLevelCount(int32_t width, int32_t height) {
    // The length of a full mipmap chain, down to and including 1 x 1. A 1000 x 600 picture halves
    // from 1000 to 1 in nine steps and so has 10 levels; the 8192 limit gives 14.
    int32_t count = 1;
    for (int32_t side = std::max(width, height); side > 1; side >>= 1) ++count;
    return count;
}

namespace world_textures_aerial {

// Halves with rounding down, as GL sizes its mipmaps, and stops at 1. In a 1000 x 300 picture
// level 9 would have height 300 >> 9 = 0, which becomes 1.
int32_t levelSide(int32_t side, int32_t level) { return std::max(1, side >> level); }

// Filtering and edges of the aerial picture's texture, bound.
void setAerialSampling() {
    // This filter reads between levels, so the texture needs its complete chain. loadAerialLevels
    // uploads each level itself, while loadAerialImage has GL generate them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

// The bound texture's levels as stored: an sRGB texture reads back undecoded.
void readLevels(int32_t width, int32_t height, AerialLevels& kept) {
    kept.width = width;
    kept.height = height;
    // Needs the aerial texture bound and its mipmaps built. The result has the level count and
    // level sizes that loadAerialLevels checks for, so kept levels can be loaded again without
    // decoding or filtering.
    kept.levels.resize(size_t(aerialLevelCount(width, height)));
    for (size_t level = 0; level < kept.levels.size(); ++level) {
        const int32_t w = levelSide(width, int32_t(level)), h = levelSide(height, int32_t(level));
        kept.levels[level].resize(size_t(w) * size_t(h) * 4);  // rows of whole texels: any pack alignment fits
        // GL writes w x h x 4 bytes through a bare pointer, so the buffer has to be sized
        // beforehand.
        glGetTexImage(GL_TEXTURE_2D, GLint(level), GL_RGBA, GL_UNSIGNED_BYTE, kept.levels[level].data());
    }
}

}  // namespace world_textures_aerial

bool Renderer::loadAerialLevels(const std::string& path, const AerialLevels& levels, float metresAcross,
                                float metresDown) {
    // The extent is cleared first and set only after the upload, so each early return leaves the
    // aerial picture without an area, whatever the texture still holds.
    world.aerialMetres[0] = 0.0f;
    world.aerialMetres[1] = 0.0f;
    if (levels.width < 1 || levels.height < 1 || !aerialSizeAllowed(levels.width, levels.height) ||
        levels.levels.size() != size_t(aerialLevelCount(levels.width, levels.height)))
        return false;
    // All levels are measured before the first upload. glTexImage2D cannot know a vector's length,
    // and a short level would be read past its end.
    for (size_t level = 0; level < levels.levels.size(); ++level)
        if (levels.levels[level].size() != size_t(world_textures_aerial::levelSide(levels.width, int32_t(level))) *
                                               size_t(world_textures_aerial::levelSide(levels.height, int32_t(level))) * 4)
            return false;
    // Taken from the full-size level, as in loadAerialImage, so the mean is the same for the same
    // picture whichever way it was loaded.
    world.aerialMean = aerialMeanColour(levels.levels[0]);
    world_textures_upload::bindForUpload(world.aerial);
    // The bytes are already sRGB encoded, so they go in unchanged; the sRGB format makes GL decode
    // them to linear when sampled.
    for (size_t level = 0; level < levels.levels.size(); ++level)
        glTexImage2D(GL_TEXTURE_2D, GLint(level), GL_SRGB8_ALPHA8,
                     world_textures_aerial::levelSide(levels.width, int32_t(level)),
                     world_textures_aerial::levelSide(levels.height, int32_t(level)), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     levels.levels[level].data());
    world_textures_aerial::setAerialSampling();
    world.aerialMetres[0] = metresAcross;
    world.aerialMetres[1] = metresDown;
    groundBake.whole = true;
    SDL_Log("Aerial %s: %dx%d over %.0f x %.0f m", path.c_str(), levels.width, levels.height,
            static_cast<double>(metresAcross), static_cast<double>(metresDown));
    return true;
}

void Renderer::loadAerialImage(const std::string& path, float metresAcross, float metresDown, AerialLevels* kept) {
    // As in loadAerialLevels, the extent stays 0 until the picture is in place. An empty path
    // therefore takes the aerial picture away.
    world.aerialMetres[0] = 0.0f;
    world.aerialMetres[1] = 0.0f;
    if (path.empty()) return;
    // The header's size first: a huge picture is refused before anything is decoded.
    int width = 0, height = 0, channels = 0;
    // A header that cannot be read does not end the load here: decodeImage then tries the file and
    // supplies the error text for the log.
    if (stbi_info(path.c_str(), &width, &height, &channels) != 0 && !aerialSizeAllowed(width, height)) {
        SDL_Log("Aerial %s: picture of %dx%d pixels is larger than %dx%d", path.c_str(), width, height,
                kAerialMaxSide, kAerialMaxSide);
        return;
    }
    RgbaImage image;
    std::string error;
    if (!decodeImage(path, image, error)) {
        SDL_Log("Aerial %s: %s", path.c_str(), error.c_str());
        return;
    }
    world.aerialMean = aerialMeanColour(image.pixels);
    world_textures_upload::bindForUpload(world.aerial);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_SRGB8_ALPHA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.pixels.data());
    // Must follow the upload of level 0, which it filters down, and come before readLevels, which
    // reads the whole chain back.
    glGenerateMipmap(GL_TEXTURE_2D);
    world_textures_aerial::setAerialSampling();
    // The read-back is done only on request, as it copies the picture and its smaller levels,
    // about 4/3 of the full picture's bytes.
    if (kept != nullptr) world_textures_aerial::readLevels(image.width, image.height, *kept);
    world.aerialMetres[0] = metresAcross;
    world.aerialMetres[1] = metresDown;
    groundBake.whole = true;
    SDL_Log("Aerial %s: %dx%d over %.0f x %.0f m", path.c_str(), image.width, image.height,
            static_cast<double>(metresAcross), static_cast<double>(metresDown));
}

//-----------------------------------------------------------------------------
// [SECTION] Water and outskirts
//-----------------------------------------------------------------------------

void Renderer::setWaterLevelTexture(const std::vector<float>& levels, int32_t width, int32_t height) {
    // The old levels go either way; wrong or empty data end in the dry single texel below, not in
    // the previous map's water.
    deleteTextureName(world.waterLevels);
    if (!levels.empty() && texelsMatch(width, height, levels.size())) {
        world.waterLevels = makeDataTexture(GL_R32F, width, height, GL_RED, GL_FLOAT, levels.data(), GL_LINEAR);
        world.waterLevelTexels[0] = width;
        world.waterLevelTexels[1] = height;
        // The levels are placed with the height grid's cell size, so this too relies on an earlier
        // setHeightTexture.
        noteGroundData(groundBake.waterLevels, levels.data(), sizeof(float), width, height, glm::vec2(world.cellSize),
                       groundEditMargin());
        return;
    }
    groundBake.whole = true;
    const float none = -1000000.0f;  // below any ground: no river or lake
    world.waterLevels = makeDataTexture(GL_R32F, 1, 1, GL_RED, GL_FLOAT, &none, GL_LINEAR);
    world.waterLevelTexels[0] = 1;
    world.waterLevelTexels[1] = 1;
}

void Renderer::setOuterGround(const std::vector<float>& heights, int32_t width, int32_t height, float originX,
                              float originZ, float cellX, float cellZ) {
    // More heights than needed are accepted here, unlike in the setters that use texelsMatch; the
    // extra ones are not read. When the data are refused, the box becomes zero and the old texture
    // is left in place.
    if (width <= 1 || height <= 1 ||
        heights.size() < static_cast<size_t>(width) * static_cast<size_t>(height)) {
        std::fill(std::begin(world.outerBox), std::end(world.outerBox), 0.0f);
        return;
    }
    deleteTextureName(world.outerGround);
    world.outerGround = makeDataTexture(GL_R32F, width, height, GL_RED, GL_FLOAT, heights.data(), GL_LINEAR);
    // The origin is the first sample's position, and texture coordinates put samples at texel
    // centres, so the box starts half a cell earlier. With origin -1000, cell 20 and 101 samples
    // it starts at -1010 and is 2020 m long, which puts the first texel's centre at -1000 again.
    world.outerBox[0] = originX - cellX * 0.5f;
    world.outerBox[1] = originZ - cellZ * 0.5f;
    world.outerBox[2] = static_cast<float>(width) * cellX;
    world.outerBox[3] = static_cast<float>(height) * cellZ;
}

void Renderer::setOutsideMaskTexture(float dim, const std::vector<float>& weights, int32_t width, int32_t height) {
    // The dimming applies even when the weights do not fit and the mask falls back to one zero
    // texel.
    outsideDim = dim;
    deleteTextureName(outsideMask);
    if (texelsMatch(width, height, weights.size())) {
        std::vector<uint8_t> bytes(weights.size());
        for (size_t i = 0; i < weights.size(); ++i) {
            // NaN is handled first because std::clamp would return it unchanged and rounding it to
            // an integer has no defined value.
            const float w = std::isnan(weights[i]) ? 0.0f : std::clamp(weights[i], 0.0f, 1.0f);
            // Rounds to the nearest byte instead of cutting off: 0.5 becomes 127.5 and then 128,
            // and 1.0 becomes 255.
            bytes[i] = static_cast<uint8_t>(std::lround(w * 255.0f));
        }
        outsideMask = makeDataTexture(GL_R8, width, height, GL_RED, GL_UNSIGNED_BYTE, bytes.data(), GL_LINEAR);
        outsideTexels[0] = width;
        outsideTexels[1] = height;
        return;
    }
    const uint8_t none = 0;
    outsideMask = makeDataTexture(GL_R8, 1, 1, GL_RED, GL_UNSIGNED_BYTE, &none, GL_LINEAR);
    outsideTexels[0] = 1;
    outsideTexels[1] = 1;
}

//-----------------------------------------------------------------------------
// [SECTION] Fog, grass mask, wear and minimap
//-----------------------------------------------------------------------------

void Renderer::setFogOfWarTexture(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {
    if (!texelsMatch(width, height, bytes.size())) return;  // the old picture stays
    // With an unchanged size the bytes go into the existing storage, so the texture's name and
    // sampling state carry over. A new size needs a new texture.
    if (fogOfWarTexture != 0 && world.fogTexels[0] == width && world.fogTexels[1] == height) {
        glBindTexture(GL_TEXTURE_2D, fogOfWarTexture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
        return;
    }
    deleteTextureName(fogOfWarTexture);
    fogOfWarTexture = makeDataTexture(GL_R8, width, height, GL_RED, GL_UNSIGNED_BYTE, bytes.data(), GL_LINEAR);
    world.fogTexels[0] = width;
    world.fogTexels[1] = height;
}

void Renderer::updateFogOfWarRect(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, int32_t x,
                                  int32_t y, int32_t w, int32_t h) {
    // A part can only go into a texture of the same size. Otherwise the whole picture is uploaded,
    // which works because bytes always holds the full map and not just the rectangle.
    if (fogOfWarTexture == 0 || world.fogTexels[0] != width || world.fogTexels[1] != height) {
        setFogOfWarTexture(bytes, width, height);
        return;
    }
    if (w <= 0 || h <= 0) return;
    // The pointer arithmetic below trusts both tests: bytes must cover the full map and the
    // rectangle must lie inside it. A rectangle that sticks out is dropped, not trimmed.
    if (!texelsMatch(width, height, bytes.size()) || !rectInside(x, y, w, h, width, height)) return;
    glBindTexture(GL_TEXTURE_2D, fogOfWarTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Steps over the rest of each full-width row. With width 256, x 8 and y 2 the first byte read
    // is number 520.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RED, GL_UNSIGNED_BYTE,
                    bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void Renderer::setGrassMaskTexture(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {
    if (!texelsMatch(width, height, bytes.size())) return;  // the old mask stays
    // Keeps the texture's name and replaces its storage, so a mask of another size needs no
    // separate path.
    world_textures_upload::bindForUpload(world.grassMask);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, bytes.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void Renderer::updateWearTexture(int32_t size, float cellSize, const std::vector<uint8_t>& cells, int32_t x0,
                                 int32_t z0, int32_t x1, int32_t z1) {
    // Each cell has two bytes, uploaded as the red and green channels, hence the factor 2 here and
    // in the offset below.
    if (size < 1 || cells.size() != static_cast<size_t>(size) * static_cast<size_t>(size) * 2) return;
    if (world.wear != 0 && world.wearSize == size) {
        // The changed area is half open, x1 and z1 excluded, and is trimmed to the grid: x0 = -3
        // and x1 = 5 update columns 0 to 4. The trim has to come before the offset is formed, as a
        // negative x0 would be cast to a huge index.
        x0 = std::max(x0, 0);
        z0 = std::max(z0, 0);
        x1 = std::min(x1, size);
        z1 = std::min(z1, size);
        if (x1 <= x0 || z1 <= z0) return;
        glBindTexture(GL_TEXTURE_2D, world.wear);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Counted in cells, not bytes, while the pointer offset is in bytes: size 512, x0 4 and z0
        // 1 start at (512 + 4) x 2 = 1032.
        glPixelStorei(GL_UNPACK_ROW_LENGTH, size);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x0, z0, x1 - x0, z1 - z0, GL_RG, GL_UNSIGNED_BYTE,
                        cells.data() + (static_cast<size_t>(z0) * static_cast<size_t>(size) + static_cast<size_t>(x0)) * 2);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // Cells of 0.5 m give a margin of 2 m.
        const float margin = 2.0f * world.wearCellSize + 1.0f;  // the ruts' gradient reads a texel either side
        // x1 and z1 are already one past the last cell, so they mark its far edge and need no - 1,
        // unlike the rectangle in updateHeightRect.
        noteGroundChange({float(x0) * world.wearCellSize - margin, float(z0) * world.wearCellSize - margin,
                          float(x1) * world.wearCellSize + margin, float(z1) * world.wearCellSize + margin});
        return;
    }
    // A first or resized grid replaces the texture as a whole, so the passed rectangle is not used
    // and the entire ground is baked again.
    groundBake.whole = true;
    deleteTextureName(world.wear);
    world.wear = makeDataTexture(GL_RG8, size, size, GL_RG, GL_UNSIGNED_BYTE, cells.data(), GL_LINEAR);
    world.wearSize = size;
    world.wearCellSize = cellSize;
}

void Renderer::setMinimapTerrainTexture(const std::vector<uint8_t>& rgba, int32_t width, int32_t height) {
    if (rgba.size() % 4 != 0 || !texelsMatch(width, height, rgba.size() / 4)) return;  // the old picture stays
    // Deleted only after the size check has passed, which is what keeps the old picture when the
    // new one does not fit.
    deleteTextureName(minimapTerrainTexture);
    minimapTerrainTexture = makeDataTexture(GL_RGBA8, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data(), GL_LINEAR);
}

//-----------------------------------------------------------------------------
// [SECTION] Release
//-----------------------------------------------------------------------------

void Renderer::releaseOutsideMask() { deleteTextureName(outsideMask); }

// Needs the GL context still current, since it deletes textures. The outside mask is not in this
// list and has its own release function.
void Renderer::releaseWorldTextures() {
    // Paving and fields included: they are remade only when the map gives them again.
    for (uint32_t* name : {&world.height, &waveTexture, &world.outerGround, &fogOfWarTexture, &minimapTerrainTexture,
                           &macroNoise, &groundAlbedo, &groundNormal, &groundSurface, &world.splat, &world.landform,
                           &world.cover, &world.wear, &world.erosion, &world.aerial, &world.pave, &world.fieldIds,
                           &world.fieldCover}) {
        // Also sets each name to 0 through its pointer, so a second call deletes nothing, and the
        // setters that test for 0 create their textures anew.
        deleteTextureName(*name);
    }
    // The sizes go with the textures. With a zero fog size updateFogOfWarRect uploads the whole
    // picture again, and with a zero wear size updateWearTexture builds a new texture.
    world.heightTexels[0] = world.heightTexels[1] = 0;
    world.fogTexels[0] = world.fogTexels[1] = 0;
    world.wearSize = 0;
    world.erosionMetres[0] = world.erosionMetres[1] = 0.0f;
    world.aerialMetres[0] = world.aerialMetres[1] = 0.0f;
    world.fieldTexels = 1.0f;
    world.fieldMetres = 1.0f;
    world.outerBox[0] = world.outerBox[1] = world.outerBox[2] = world.outerBox[3] = 0.0f;
    groundLayers = 0;
    // The bake's own release has to run before the next line, which overwrites the record with
    // defaults and would lose whatever it still held.
    releaseGroundBake();
    groundBake = GroundBake{};
}

}  // namespace bkn
