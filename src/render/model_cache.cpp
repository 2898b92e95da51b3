// The renderer's model cache: a model file loaded once into GPU mesh parts,
// with its textures, its folded wheels and the nodes the game animates.
//
// Index
//   [SECTION] Parts the game animates
//   [SECTION] Node roles
//   [SECTION] Textures
//   [SECTION] Loading and release

#include "render/renderer.h"

#include <SDL3/SDL_log.h>

#include <glm/common.hpp>
#include <glm/mat3x3.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <system_error>
#include <utility>

namespace bkn {

//-----------------------------------------------------------------------------
// [SECTION] Parts the game animates
//-----------------------------------------------------------------------------

namespace {

// A name shorter than the prefix is no match: substr just stops at its end.
bool nameBegins(const std::string& name, std::string_view prefix) {
    return std::string_view(name).substr(0, prefix.size()) == prefix;
}

template <class T>
void freeList(std::vector<T>& list) {
    // Swapping with an empty temporary gives the memory back, which clear() alone does not
    // promise.
    std::vector<T>().swap(list);
}

// Largest minus smallest x of the node's vertices, in its own space; 0 without any.
float xExtent(const GltfAsset& asset, const GltfNode& node) {
    float low = 0.0f, high = 0.0f;
    bool any = false;
    for (const int32_t mesh : node.meshIndices) {
        for (const Vertex& v : asset.meshes[size_t(mesh)].vertices) {
            // The first vertex sets both ends. Starting from 0 would wrongly stretch the extent of
            // a mesh that lies wholly to one side of the origin.
            low = any ? std::min(low, v.pos[0]) : v.pos[0];
            high = any ? std::max(high, v.pos[0]) : v.pos[0];
            any = true;
        }
    }
    return high - low;
}

// The largest distance of the node's vertices from its x axis.
float wheelRadius(const GltfAsset& asset, const GltfNode& node) {
    // Measured in the node's own space, where the wheel turns about x, so only y and z count.
    float radius = 0.0f;
    for (const int32_t mesh : node.meshIndices) {
        for (const Vertex& v : asset.meshes[size_t(mesh)].vertices)
            radius = std::max(radius, std::sqrt(v.pos[1] * v.pos[1] + v.pos[2] * v.pos[2]));
    }
    return radius;
}

}  // namespace

// Finds the tracks and folds each wheel's geometry into a mesh of its parent node, so wheels need
// no draw of their own. It edits the vertex lists in memory and therefore has to run before
// modelFor uploads them. Meshes are only appended or emptied, never removed, because nodes refer
// to them by index and modelFor makes one part per mesh in the same order.
void prepareModelParts(GpuModel& model) {
    GltfAsset& asset = model.asset;
    const size_t nodeCount = asset.nodes.size();
    std::vector<glm::mat4> modelSpace(nodeCount, glm::mat4(1.0f));
    for (size_t i = 0; i < nodeCount; ++i) {
        const int32_t parent = asset.nodes[i].parent;
        // Nodes come after their parents; a parent index that does not is taken as none.
        modelSpace[i] = parent >= 0 && size_t(parent) < i ? modelSpace[size_t(parent)] * asset.nodes[i].local
                                                          : asset.nodes[i].local;
    }

    // One merged mesh per (parent, material) receives the wheels' geometry.
    std::map<std::pair<int32_t, int32_t>, int32_t> merged;
    // Nodes naming one mesh share its parts: a part is let go with its last user.
    std::vector<int32_t> users(asset.meshes.size(), 0);
    // Counts listings, not nodes: a mesh listed twice by one node has two users, matching the one
    // decrement per listing further down.
    for (const GltfNode& node : asset.nodes) {
        for (const int32_t mesh : node.meshIndices) {
            if (mesh >= 0 && size_t(mesh) < users.size()) ++users[size_t(mesh)];
        }
    }
    for (size_t i = 0; i < nodeCount; ++i) {
        const std::string& name = asset.nodes[i].name;
        // The translation column of the model-space matrix, so x includes the offsets of all the
        // parents.
        const float originX = modelSpace[i][3][0];
        if (nameBegins(name, "track_l") || nameBegins(name, "track_r")) {
            // Character 6 is the one right after "track_". When several nodes match a side, the
            // last one stays.
            if (name[6] == 'l') {
                model.trackLNode = int32_t(i);
                model.trackLX = originX;
            } else {
                model.trackRNode = int32_t(i);
                model.trackRX = originX;
            }
            model.trackWidth = std::max(model.trackWidth, xExtent(asset, asset.nodes[i]));
            // Tracks keep their own node and meshes; only wheels are folded.
            continue;
        }
        const bool steering = nameBegins(name, "steer_");
        if (!steering && !nameBegins(name, "wheel_")) continue;
        const int32_t parent = asset.nodes[i].parent;
        // A wheel without a parent has no node to take its geometry, so it stays an ordinary part.
        if (parent < 0 || size_t(parent) >= nodeCount || asset.nodes[i].meshIndices.empty()) continue;
        const float radius = wheelRadius(asset, asset.nodes[i]);
        // Without a usable radius there is nothing to roll, and the node is left as it was.
        if (radius < 0.001f) continue;

        const glm::mat4 local = asset.nodes[i].local;
        const glm::mat3 turn(local);
        // Written to each of the wheel's vertices: the hub in the parent's space, then the radius,
        // whose sign marks steering. A steered wheel of radius 0.4 carries -0.4, a fixed one 0.4.
        const float wheel[4] = {local[3][0], local[3][1], local[3][2], steering ? -radius : radius};
        // The node gives up its list, or the wheel would be drawn a second time beside the merged
        // copy. A moved-from vector has no promised content, hence the clear().
        const std::vector<int32_t> meshes = std::move(asset.nodes[i].meshIndices);
        asset.nodes[i].meshIndices.clear();
        for (const int32_t meshIndex : meshes) {
            const int32_t material = asset.meshes[size_t(meshIndex)].material;
            // The index offered is the one the new mesh gets from push_back just below: with 5
            // meshes present, the slot is 5. If the pair already has a slot, the offer is ignored.
            auto [slot, made] = merged.try_emplace({parent, material}, int32_t(asset.meshes.size()));
            if (made) {
                GltfMesh target;
                target.material = material;
                asset.meshes.push_back(std::move(target));
                // Listing the merged mesh under the parent makes the wheels follow the parent's
                // matrix.
                asset.nodes[size_t(parent)].meshIndices.push_back(slot->second);
            }
            if (slot->second == meshIndex) continue;  // a mesh listed under its own parent already
            // These references are taken only after the push_back above, which may move the whole
            // mesh list.
            GltfMesh& source = asset.meshes[size_t(meshIndex)];
            GltfMesh& target = asset.meshes[size_t(slot->second)];
            // Indices count from the start of their own mesh, so they shift by what the target
            // already holds: with 24 vertices there, index 3 becomes 27.
            const uint32_t base = uint32_t(target.vertices.size());
            // Works on a copy of each vertex, since other nodes may still need the source in its
            // own space.
            for (Vertex v : source.vertices) {
                const glm::vec3 p = glm::vec3(local * glm::vec4(v.pos[0], v.pos[1], v.pos[2], 1.0f));
                // Normals take only the 3x3 part; the translation must not touch a direction.
                const glm::vec3 n = turn * glm::vec3(v.normal[0], v.normal[1], v.normal[2]);
                for (int c = 0; c < 3; ++c) {
                    v.pos[c] = p[c];
                    v.normal[c] = n[c];
                }
                std::copy(wheel, wheel + 4, v.wheel);
                target.vertices.push_back(v);
            }
            for (const uint32_t index : source.indices) target.indices.push_back(index + base);
            // A mesh shared by four wheels survives the first three and is emptied at the fourth.
            // Meshes appended here lie past the end of users and are emptied at once.
            if (size_t(meshIndex) < users.size() && --users[size_t(meshIndex)] > 0) continue;
            freeList(source.vertices);
            freeList(source.indices);
            // The emptied mesh keeps its place in the list so that later indices still hold;
            // material -1 makes modelFor skip its textures.
            source.material = -1;
        }
        ++model.wheelCount;
        // The largest distance of a wheel from the model's centre line: wheels at x -0.8 and 0.8
        // give 0.8, in the file's units. modelFootprint scales it.
        model.wheelHalfTrack = std::max(model.wheelHalfTrack, std::fabs(originX));
    }
}

//-----------------------------------------------------------------------------
// [SECTION] Node roles
//-----------------------------------------------------------------------------

void assignNodeRoles(GpuModel& model) {
    // Roles come from node names alone. They are stored as indices into this list, so the nodes
    // must not be reordered afterwards.
    const std::vector<GltfNode>& nodes = model.asset.nodes;
    model.turretNode = findNodeByPrefix(nodes, "turret");
    model.gunNode = findNodeByPrefix(nodes, "gun");
    model.cargoNode = findNodeByPrefix(nodes, "cargo");
    model.rotorNode = findNodeByPrefix(nodes, "rotor");
    model.gearNode = findNodeByPrefix(nodes, "gear");
    model.tailrotorNode = findNodeByPrefix(nodes, "tailrotor");

    std::vector<int32_t> stock;
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nameBegins(nodes[i].name, "stock")) stock.push_back(int32_t(i));
    }
    // Slots follow the names as text, so "stock10" comes before "stock2". Equal names keep their
    // order in the file.
    std::stable_sort(stock.begin(), stock.end(),
                     [&](int32_t a, int32_t b) { return nodes[size_t(a)].name < nodes[size_t(b)].name; });
    // One entry per node, -1 for nodes that are no stock. If node 7 sorts first, stockSlots[7] is
    // 0.
    model.stockSlots.assign(nodes.size(), -1);
    for (size_t slot = 0; slot < stock.size(); ++slot) model.stockSlots[size_t(stock[slot])] = int32_t(slot);
    model.stockCount = int32_t(stock.size());

    model.hipsNode = findNodeByPrefix(nodes, "hips");
    model.legLNode = findNodeByPrefix(nodes, "leg_l");
    model.legRNode = findNodeByPrefix(nodes, "leg_r");
    model.shinLNode = findNodeByPrefix(nodes, "shin_l");
    model.shinRNode = findNodeByPrefix(nodes, "shin_r");
}

//-----------------------------------------------------------------------------
// [SECTION] Textures
//-----------------------------------------------------------------------------

std::string companionTexturePath(const std::string& path, const std::string& suffix) {
    // The suffix goes between stem and extension: "tex/wall.png" with "_nor" gives
    // "tex/wall_nor.png".
    const std::filesystem::path file(path);
    return (file.parent_path() / (file.stem().string() + suffix + file.extension().string())).string();
}

// Loads a texture file through the renderer's cache, which all models share. It returns 0 when
// there is no texture, which modelFor takes as leave to try a companion file.
uint32_t Renderer::loadModelTexture(const std::string& modelPath, const std::string& path, TextureKind kind) {
    if (path.empty()) return 0;
    // A folder or a FIFO is no texture file: only regular files go on to the decoder.
    std::error_code failed;
    // The error_code form reports trouble through failed instead of throwing. A missing file
    // returns here without a log line, which matters because companion paths are only guesses.
    if (!std::filesystem::is_regular_file(path, failed) || failed) return 0;
    // One file may be wanted as colour and as data, and each kind is loaded differently, so the
    // kind is part of the key.
    const std::string key = kind == TextureKind::Data     ? path + "#data"
                            : kind == TextureKind::Normal ? path + "#normal"
                                                          : path;
    const auto found = texturesByName.find(key);
    if (found != texturesByName.end()) return found->second;
    std::string error;
    const uint32_t texture = loadTexture(path, kind, error);
    // A failure is stored too, as 0, so a broken file is decoded and logged once and not again for
    // the next model.
    texturesByName.emplace(key, texture);
    if (texture == 0) SDL_Log("Model %s: %s", modelPath.c_str(), error.c_str());
    return texture;
}

// Turns one of the asset's images into a texture, once per kind. Pictures with a file path go
// through the shared cache; embedded ones are made here and belong to the model.
uint32_t Renderer::modelImageTexture(GpuModel& model, int32_t image, TextureKind kind,
                                     std::unordered_map<uint64_t, uint32_t>& table) {
    if (image < 0 || size_t(image) >= model.asset.images.size()) return 0;
    // The image index fills the upper 32 bits and the kind the lower, so no two pairs collide.
    const uint64_t key = (uint64_t(uint32_t(image)) << 32) | uint32_t(kind);
    const auto found = table.find(key);
    if (found != table.end()) return found->second;
    const RgbaImage& picture = model.asset.images[size_t(image)];
    uint32_t texture = 0;
    if (!picture.path.empty()) {
        texture = loadModelTexture(model.path, picture.path, kind);
    } else if (!picture.pixels.empty()) {
        texture = textureFromImage(picture, kind);
        // Only embedded pictures are listed for release. A texture from the shared cache may serve
        // other models, so it must not be added here.
        model.textures.push_back(texture);
    }
    table.emplace(key, texture);
    return texture;
}

//-----------------------------------------------------------------------------
// [SECTION] Loading and release
//-----------------------------------------------------------------------------

void GpuModel::release() {
    // Frees the parts and the model's own textures. Textures from files stay in the renderer's
    // cache.
    for (auto& part : parts) part->mesh.release();
    parts.clear();
    for (const uint32_t texture : textures) deleteTexture(texture);
    freeList(textures);
    asset = GltfAsset{};
    freeList(stockSlots);
}

// Returns the cached model or loads it on first use. It hands back an entry even when loading
// fails, so callers must test loaded before using the parts.
GpuModel& Renderer::modelFor(const std::string& path) {
    const auto found = models.find(path);
    if (found != models.end()) return *found->second;
    // The entry goes in before loading, so a file that fails is remembered with its error and not
    // read again at each call. Holding it by pointer keeps the returned reference good while the
    // map grows.
    GpuModel& model = *models.emplace(path, std::make_unique<GpuModel>()).first->second;
    model.path = path;
    if (!loadGltf(path, model.asset, model.error, false)) {
        SDL_Log("Model %s: %s", path.c_str(), model.error.c_str());
        return model;
    }
    // Must come before the upload loop, which sends the folded geometry and then frees it.
    prepareModelParts(model);

    std::unordered_map<uint64_t, uint32_t> made;  // (image, kind) -> texture, for this load
    GltfAsset& asset = model.asset;
    model.parts.reserve(asset.meshes.size());
    for (GltfMesh& mesh : asset.meshes) {
        auto part = std::make_unique<GpuPrimitive>();
        // Meshes emptied by the folding get a part as well, so that a mesh index is also the index
        // of its part.
        part->mesh.upload(mesh.vertices.data(), mesh.vertices.size(), mesh.indices.data(), mesh.indices.size());
        if (mesh.material >= 0 && size_t(mesh.material) < asset.materials.size()) {
            const GltfMaterial& m = asset.materials[size_t(mesh.material)];
            for (int c = 0; c < 4; ++c) part->tint[c] = m.baseColor[c];
            part->team = m.team;
            part->glow = m.glow;
            part->glass = m.glass;
            part->lamp = m.lit;
            part->windows = m.glassKind;
            part->alphaCutoff = m.alphaCutoff;
            part->foliage = m.alphaCutoff > 0.0f;
            part->albedo = modelImageTexture(model, m.baseColorImage, TextureKind::Colour, made);
            // Glowing and glass parts take only the colour texture.
            if (!m.glow && !m.glass) {
                part->normalMap = modelImageTexture(model, m.normalImage, TextureKind::Normal, made);
                part->normalStrength = m.normalScale;
                part->armMap = modelImageTexture(model, m.armImage, TextureKind::Data, made);
                // Companions are looked for next to the colour file, so an embedded colour picture
                // has none.
                const bool colourFile = m.baseColorImage >= 0 && size_t(m.baseColorImage) < asset.images.size() &&
                                        !asset.images[size_t(m.baseColorImage)].path.empty();
                const std::string colourPath = colourFile ? asset.images[size_t(m.baseColorImage)].path : std::string();
                // Only when the material gave no normal map, or its own failed to load.
                if (part->normalMap == 0 && colourFile)
                    part->normalMap = loadModelTexture(path, companionTexturePath(colourPath, "_nor"), TextureKind::Normal);
                if (part->armMap == 0 && colourFile)
                    part->armMap = loadModelTexture(path, companionTexturePath(colourPath, "_arm"), TextureKind::Data);
                // Without an ARM map the part keeps its defaults: the factors alone would mislead.
                if (part->armMap != 0) {
                    part->roughness = m.roughness;
                    part->metallic = m.metallic;
                }
            }
        }
        // The vertices now live in the uploaded mesh; the asset keeps the nodes, materials and
        // empty mesh entries.
        freeList(mesh.vertices);
        freeList(mesh.indices);
        model.parts.push_back(std::move(part));
    }
    // Waits until all meshes are done, because several materials, or several kinds, may draw on
    // one picture.
    for (RgbaImage& image : asset.images) freeList(image.pixels);

    assignNodeRoles(model);
    // Set last, once parts and roles are complete; the early return above leaves it unset.
    model.loaded = true;
    SDL_Log("Model %s: %zu nodes, %zu triangles, %zu textures", path.c_str(), asset.nodes.size(),
            size_t(asset.triangleCount), asset.images.size());
    return model;
}

}  // namespace bkn
