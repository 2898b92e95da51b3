// glTF and GLB model files read into GltfAsset. tinygltf parses the file; the
// pictures, the node walk and every bound check are ours, the accessors are
// read in gltf_accessors.cpp.
//
// Index
//   [SECTION] Files, paths and parsing
//   [SECTION] Telling why a parse failed
//   [SECTION] References
//   [SECTION] What a load may hold
//   [SECTION] Images
//   [SECTION] Materials
//   [SECTION] Nodes and primitives
//   [SECTION] Loading

#include "render/gltf_model.h"

#include "base/file_read.h"
#include "render/gltf_json_walk.h"
#include "render/gltf_model_local.h"
#include "render/tiny_gltf_setup.h"

#include <nlohmann/json.hpp>
#include <stb_image.h>

#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace bkn {

namespace {

constexpr const char* kUnreadable = "not a readable glTF/GLB file: ";
constexpr const char* kOutOfMemory = "not enough memory to load ";

bool beginsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t c = 0; c < prefix.size(); ++c) {
        if (std::tolower(static_cast<unsigned char>(text[c])) != std::tolower(static_cast<unsigned char>(prefix[c])))
            return false;
    }
    return true;
}

bool beginsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

//-----------------------------------------------------------------------------
// [SECTION] Files, paths and parsing
//-----------------------------------------------------------------------------

// The model file's folder with its closing slash, empty for a bare file name.
std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX sequences become their byte; a stray % stays. A decoded NUL ends the
// name, as it would end it for the system.
std::string percentDecoded(const std::string& uri) {
    std::string out;
    out.reserve(uri.size());
    for (size_t i = 0; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size()) {
            const int high = hexValue(uri[i + 1]);
            const int low = hexValue(uri[i + 2]);
            if (high >= 0 && low >= 0) {
                const char byte = static_cast<char>(high * 16 + low);
                if (byte == '\0') break;
                out.push_back(byte);
                i += 2;
                continue;
            }
        }
        out.push_back(uri[i]);
    }
    return out;
}

bool isGlb(std::string_view bytes) { return bytes.size() >= 4 && bytes.substr(0, 4) == "glTF"; }

uint32_t littleEndian32(std::string_view bytes, size_t at) {
    uint32_t value = 0;
    for (int b = 3; b >= 0; --b) value = (value << 8) | static_cast<unsigned char>(bytes[at + size_t(b)]);
    return value;
}

// The JSON chunk of a GLB; empty when the header does not describe one.
std::string_view glbJson(std::string_view bytes) {
    constexpr uint32_t kJsonChunk = 0x4E4F534Au;
    if (bytes.size() < 20) return {};
    const uint64_t length = littleEndian32(bytes, 12);
    if (littleEndian32(bytes, 16) != kJsonChunk || 20 + length > bytes.size()) return {};
    return bytes.substr(20, size_t(length));
}

struct ExternalBuffer {
    std::string uri;
    uint64_t    byteLength = 0;
};

using FileId = std::pair<uint64_t, uint64_t>;  // a file's device and inode

// What tinygltf's callbacks need and leave behind during one parse.
struct ParseContext {
    std::string_view            json;    // the JSON text, of the GLB's JSON chunk for a GLB
    std::string                 folder;  // the model's folder, see folderOf
    bool                        scanned = false;
    std::vector<ExternalBuffer> externals;  // the buffers tinygltf asks for as files, in its order
    size_t                      nextExternal = 0;
    bool                        bufferFailed = false;
    uint64_t                    bufferFileBytes = 0;  // read from the buffer files
    std::vector<FileId>         filesRead;            // the buffer files read, each once
    int                         refusedImage = -1;    // an image given as a data URI
    bool                        outOfMemory = false;
};

const nlohmann::json* member(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

size_t arrayLength(const nlohmann::json& root, const char* key) {
    const nlohmann::json* array = member(root, key);
    return array != nullptr && array->is_array() ? array->size() : 0;
}

std::string stringMember(const nlohmann::json& object, const char* key) {
    const nlohmann::json* value = member(object, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// tinygltf asks for a buffer file by a path it has already decoded its own
// way ('+' as a space); the file named by the buffer's own URI and its length
// come from the JSON instead, read once and only for models with buffer files.
void scanExternalBuffers(ParseContext& context) {
    context.scanned = true;
    const nlohmann::json root = nlohmann::json::parse(context.json.begin(), context.json.end(), nullptr, false);
    const nlohmann::json* buffers = member(root, "buffers");
    if (buffers == nullptr || !buffers->is_array()) return;
    for (const nlohmann::json& buffer : *buffers) {
        const std::string uri = stringMember(buffer, "uri");
        if (uri.empty() || tinygltf::IsDataURI(uri)) continue;
        const nlohmann::json* length = member(buffer, "byteLength");
        const uint64_t byteLength = length != nullptr && length->is_number_unsigned() ? length->get<uint64_t>() : 0;
        context.externals.push_back({uri, byteLength});
    }
}

bool firstReading(ParseContext& context, const struct stat& status) {
    const FileId file(status.st_dev, status.st_ino);
    if (std::find(context.filesRead.begin(), context.filesRead.end(), file) != context.filesRead.end()) return false;
    context.filesRead.push_back(file);
    return true;
}

bool readBufferFile(std::vector<unsigned char>* out, std::string*, const std::string&, void* user) {
    ParseContext& context = *static_cast<ParseContext*>(user);
    if (!context.scanned) scanExternalBuffers(context);
    if (context.nextExternal >= context.externals.size()) {
        context.bufferFailed = true;
        return false;
    }
    const ExternalBuffer& buffer = context.externals[context.nextExternal++];
    // Only files beside the model: neither other kinds of data URI nor addresses.
    if (beginsWith(buffer.uri, "data:") || buffer.uri.find("://") != std::string::npos) {
        context.bufferFailed = true;
        return false;
    }
    // Each file once, under whatever name: a small model naming one large
    // file in many buffers would hold it many times over.
    const std::string path = context.folder + percentDecoded(buffer.uri);
    struct stat status {};
    std::string bytes, error;
    if (::stat(path.c_str(), &status) != 0 || !firstReading(context, status) ||
        !readRegularFile(path, bytes, error) || bytes.size() < buffer.byteLength) {
        context.bufferFailed = true;
        return false;
    }
    out->assign(bytes.begin(), bytes.begin() + std::ptrdiff_t(buffer.byteLength));
    context.bufferFileBytes += buffer.byteLength;
    return true;
}

// Every path tinygltf makes is taken as it is; readBufferFile does the reading.
bool anyFileExists(const std::string&, void*) { return true; }
std::string samePath(const std::string& path, void*) { return path; }

// Pixels held in a buffer view are decoded after the parse; a data URI image is refused.
bool takeImage(tinygltf::Image* image, const int index, std::string*, std::string*, int, int, const unsigned char*, int,
               void* user) {
    if (image->bufferView >= 0) return true;
    static_cast<ParseContext*>(user)->refusedImage = index;
    return false;
}

bool parseModel(const std::string& bytes, ParseContext& context, tinygltf::Model& model) {
    tinygltf::TinyGLTF parser;
    parser.SetImageLoader(takeImage, &context);
    parser.SetFsCallbacks({anyFileExists, samePath, readBufferFile, nullptr, &context});
    std::string error, warning;
    // tinygltf reports a few malformed files by throwing (a GLB buffer of
    // length 0 reaches vector::at); they fail like every other broken file.
    // Its lists can also fail to grow, which loadGltf reports as such.
    bool parsed = false;
    try {
        if (isGlb(bytes)) {
            parsed = parser.LoadBinaryFromMemory(&model, &error, &warning,
                                                 reinterpret_cast<const unsigned char*>(bytes.data()),
                                                 static_cast<unsigned int>(bytes.size()), context.folder);
        } else {
            parsed = parser.LoadASCIIFromString(&model, &error, &warning, bytes.data(),
                                                static_cast<unsigned int>(bytes.size()), context.folder);
        }
    } catch (const std::bad_alloc&) {
        context.outOfMemory = true;
    } catch (const std::exception&) {
    }
    // Its JSON parse catches what it throws and gives the exception's text as the error.
    if (!parsed && error == std::bad_alloc().what()) context.outOfMemory = true;
    return parsed;
}

//-----------------------------------------------------------------------------
// [SECTION] Telling why a parse failed
//-----------------------------------------------------------------------------

enum class FailedStep { File, Buffers, Image };

struct ParseFailure {
    FailedStep  step = FailedStep::File;
    size_t      image = 0;  // for Image: the image that failed
    std::string label;      // for Image: its name, else its URI
};

// tinygltf fills the model's lists in a fixed order (buffers, buffer views,
// accessors, meshes, nodes, scenes, materials, images), so the lists it left
// short show where it stopped; only then is the JSON read a second time.
ParseFailure whyParseFailed(const ParseContext& context, const tinygltf::Model& model) {
    ParseFailure failure;
    if (context.bufferFailed) {
        failure.step = FailedStep::Buffers;
        return failure;
    }
    const nlohmann::json root = nlohmann::json::parse(context.json.begin(), context.json.end(), nullptr, false);
    if (!root.is_object()) return failure;
    const size_t bufferCount = arrayLength(root, "buffers");
    if (model.buffers.size() < bufferCount) {
        // A buffer that states its length failed to load; one that does not is a broken file.
        const nlohmann::json& buffer = (*member(root, "buffers"))[model.buffers.size()];
        const nlohmann::json* length = member(buffer, "byteLength");
        if (length != nullptr && length->is_number_unsigned()) failure.step = FailedStep::Buffers;
        return failure;
    }
    size_t image = context.refusedImage >= 0 ? size_t(context.refusedImage) : std::numeric_limits<size_t>::max();
    const bool beforeImagesRead =
        model.bufferViews.size() == arrayLength(root, "bufferViews") &&
        model.accessors.size() == arrayLength(root, "accessors") && model.meshes.size() == arrayLength(root, "meshes") &&
        model.nodes.size() == arrayLength(root, "nodes") && model.scenes.size() == arrayLength(root, "scenes") &&
        model.materials.size() == arrayLength(root, "materials");
    if (context.refusedImage < 0 && beforeImagesRead && model.images.size() < arrayLength(root, "images"))
        image = model.images.size();
    if (image >= arrayLength(root, "images")) return failure;
    const nlohmann::json& entry = (*member(root, "images"))[image];
    const std::string uri = stringMember(entry, "uri");
    if (!beginsWith(uri, "data:") || member(entry, "bufferView") != nullptr) return failure;
    const std::string name = stringMember(entry, "name");
    failure.step = FailedStep::Image;
    failure.image = image;
    failure.label = name.empty() ? uri : name;
    return failure;
}

//-----------------------------------------------------------------------------
// [SECTION] References
//-----------------------------------------------------------------------------

bool absentOrWithin(int index, size_t count) { return index == -1 || within(index, count); }

// Every index the file holds names an entry of its list; tinygltf checks few.
bool referencesHold(const tinygltf::Model& m) {
    for (const tinygltf::BufferView& view : m.bufferViews) {
        if (!within(view.buffer, m.buffers.size())) return false;
    }
    for (const tinygltf::Accessor& accessor : m.accessors) {
        if (!absentOrWithin(accessor.bufferView, m.bufferViews.size())) return false;
    }
    for (const tinygltf::Image& image : m.images) {
        if (!absentOrWithin(image.bufferView, m.bufferViews.size())) return false;
    }
    for (const tinygltf::Texture& texture : m.textures) {
        if (!absentOrWithin(texture.source, m.images.size())) return false;
    }
    for (const tinygltf::Material& material : m.materials) {
        const int textures[] = {material.pbrMetallicRoughness.baseColorTexture.index,
                                material.pbrMetallicRoughness.metallicRoughnessTexture.index,
                                material.normalTexture.index, material.occlusionTexture.index,
                                material.emissiveTexture.index};
        for (const int texture : textures) {
            if (!absentOrWithin(texture, m.textures.size())) return false;
        }
    }
    for (const tinygltf::Mesh& mesh : m.meshes) {
        for (const tinygltf::Primitive& primitive : mesh.primitives) {
            if (!absentOrWithin(primitive.indices, m.accessors.size()) ||
                !absentOrWithin(primitive.material, m.materials.size()))
                return false;
            for (const auto& [semantic, accessor] : primitive.attributes) {
                if (!within(accessor, m.accessors.size())) return false;
            }
        }
    }
    for (const tinygltf::Node& node : m.nodes) {
        if (!absentOrWithin(node.mesh, m.meshes.size())) return false;
        for (const int child : node.children) {
            if (!within(child, m.nodes.size())) return false;
        }
    }
    for (const tinygltf::Scene& scene : m.scenes) {
        for (const int node : scene.nodes) {
            if (!within(node, m.nodes.size())) return false;
        }
    }
    return absentOrWithin(m.defaultScene, m.scenes.size());
}

//-----------------------------------------------------------------------------
// [SECTION] What a load may hold
//-----------------------------------------------------------------------------

// A load holds at most a floor plus a share of the bytes it read, up to a
// ceiling. Shipped models hold about their own size; the share leaves room for
// packed vertices and shared vertex lists, while a small file naming one
// accessor from thousands of primitives is refused long before it could take
// the machine's memory.
constexpr uint64_t kHeldFloorBytes = uint64_t(16) << 20;
constexpr uint64_t kHeldBytesPerFileByte = 64;
constexpr uint64_t kHeldCeilingBytes = uint64_t(1) << 30;
// A mesh named by many nodes is held once but placed by each of them, and
// every placed vertex goes through its node's transform for the bounds.
constexpr uint64_t kMaxPlacedVertices = uint64_t(4) << 20;

uint64_t heldLimit(uint64_t fileBytes) {
    return std::min(kHeldCeilingBytes, kHeldFloorBytes + kHeldBytesPerFileByte * fileBytes);
}

// The running total of one load: the parse's estimate, then the vertices,
// indices, node mesh lists and pixels as they are read.
struct LoadBudget {
    uint64_t fileBytes = 0;  // the model file, its buffer files and the picture files read
    uint64_t held = 0;
    uint64_t placedVertices = 0;

    // The limit only grows as files are read, so held never passes it.
    bool take(uint64_t bytes) {
        if (bytes > heldLimit(fileBytes) - held) return false;
        held += bytes;
        return true;
    }
    bool place(uint64_t vertices) {
        if (vertices > kMaxPlacedVertices - placedVertices) return false;
        placedVertices += vertices;
        return true;
    }
};

//-----------------------------------------------------------------------------
// [SECTION] Images
//-----------------------------------------------------------------------------

// The header's size is checked before the decoder sizes its buffers from it:
// past the texture files' bound, or past what the load may still hold, a
// picture is refused undecoded.
bool decodePixels(const unsigned char* bytes, size_t length, LoadBudget& budget, RgbaImage& image,
                  std::string& reason) {
    int width = 0, height = 0, channels = 0;
    if (length > size_t(std::numeric_limits<int>::max())) {
        reason = "too large";
        return false;
    }
    stbi_uc* pixels = nullptr;
    if (stbi_info_from_memory(bytes, int(length), &width, &height, &channels) != 0) {
        const uint64_t texels = uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0));
        if (width <= 0 || height <= 0 || texels > kMaxDecodedTexels || !budget.take(texels * 4)) {
            reason = "too large";
            return false;
        }
        pixels = stbi_load_from_memory(bytes, int(length), &width, &height, &channels, 4);
    }
    if (pixels == nullptr) {
        const char* const failure = stbi_failure_reason();
        reason = failure != nullptr ? failure : "unsupported";
        return false;
    }
    image.width = width;
    image.height = height;
    image.pixels.assign(pixels, pixels + size_t(width) * size_t(height) * 4);
    stbi_image_free(pixels);
    return true;
}

std::string imageLabel(const tinygltf::Image& image) {
    if (!image.name.empty()) return image.name;
    if (!image.uri.empty()) return image.uri;
    return "(embedded)";
}

// The first count images of the model, in file order.
bool readImages(const tinygltf::Model& model, size_t count, const std::string& path, const std::string& folder,
                bool decodeFiles, LoadBudget& budget, GltfAsset& asset, std::string& error) {
    for (size_t i = 0; i < count; ++i) {
        const tinygltf::Image& source = model.images[i];
        RgbaImage image;
        std::string reason;
        bool decoded = true;
        if (source.bufferView >= 0) {
            const unsigned char* data = nullptr;
            size_t length = 0;
            if (!viewBytes(model, source.bufferView, data, length)) {
                error = kUnreadable + path;
                return false;
            }
            decoded = decodePixels(data, length, budget, image, reason);
        } else if (beginsWith(source.uri, "data:")) {
            // Data URIs of kinds tinygltf does not know reach here; the others were refused in the parse.
            decoded = false;
            reason = "unsupported";
        } else {
            image.path = folder + percentDecoded(source.uri);
            std::string bytes;
            if (decodeFiles) {
                decoded = readRegularFile(image.path, bytes, reason);
                budget.fileBytes += bytes.size();
                decoded = decoded && decodePixels(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                                                  budget, image, reason);
            }
        }
        if (!decoded) {
            error = "could not decode texture " + imageLabel(source) + ": " + reason;
            return false;
        }
        asset.images.push_back(std::move(image));
    }
    return true;
}

//-----------------------------------------------------------------------------
// [SECTION] Materials
//-----------------------------------------------------------------------------

int32_t imageOfTexture(const tinygltf::Model& model, int texture) {
    return texture < 0 ? -1 : model.textures[size_t(texture)].source;
}

GltfMaterial readMaterial(const tinygltf::Model& model, const tinygltf::Material& source) {
    GltfMaterial material;
    material.name = source.name;
    // tinygltf keeps the metallic-roughness block's entries in values; without
    // the block the factors keep GltfMaterial's own defaults.
    const tinygltf::PbrMetallicRoughness& pbr = source.pbrMetallicRoughness;
    if (!source.values.empty()) {
        if (pbr.baseColorFactor.size() == 4) {
            for (int c = 0; c < 4; ++c) material.baseColor[c] = float(pbr.baseColorFactor[size_t(c)]);
        }
        material.roughness = float(pbr.roughnessFactor);
        material.metallic = float(pbr.metallicFactor);
    }
    material.baseColorImage = imageOfTexture(model, pbr.baseColorTexture.index);
    material.armImage = imageOfTexture(model, pbr.metallicRoughnessTexture.index);
    material.normalImage = imageOfTexture(model, source.normalTexture.index);
    if (source.normalTexture.index >= 0) material.normalScale = float(source.normalTexture.scale);
    material.occlusionInArm =
        material.armImage >= 0 && imageOfTexture(model, source.occlusionTexture.index) == material.armImage;
    const std::string_view name = material.name;
    material.team = beginsWithNoCase(name, "team");
    material.glow = beginsWithNoCase(name, "glow");
    material.glass = beginsWithNoCase(name, "glass");
    material.lit = beginsWithNoCase(name, "lit");
    material.glassKind = beginsWithNoCase(name, "glasswindow") ? 1 : beginsWithNoCase(name, "glassshop") ? 2 : 0;
    if (source.alphaMode == "MASK")
        material.alphaCutoff = source.alphaCutoff > 0.0 ? float(source.alphaCutoff) : 0.5f;
    else
        material.alphaCutoff = beginsWithNoCase(name, "cutout") ? 0.5f : 0.0f;
    return material;
}

//-----------------------------------------------------------------------------
// [SECTION] Nodes and primitives
//-----------------------------------------------------------------------------

bool allFinite(const float* values, int count) {
    for (int c = 0; c < count; ++c) {
        if (!std::isfinite(values[c])) return false;
    }
    return true;
}

// The file's numbers as floats; false for one past the float range.
bool toFloats(const std::vector<double>& values, float* out) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (!(std::fabs(values[i]) <= double(std::numeric_limits<float>::max()))) return false;
        out[i] = float(values[i]);
    }
    return true;
}

// The node's matrix, else its translation x rotation x scale; false for a
// list of the wrong length or a number past the float range, given or made.
bool localTransform(const tinygltf::Node& node, glm::mat4& local) {
    if (!node.matrix.empty()) {
        float m[16];
        if (node.matrix.size() != 16 || !toFloats(node.matrix, m)) return false;
        for (int column = 0; column < 4; ++column) {
            for (int row = 0; row < 4; ++row) local[column][row] = m[column * 4 + row];
        }
        return true;
    }
    if ((!node.translation.empty() && node.translation.size() != 3) ||
        (!node.rotation.empty() && node.rotation.size() != 4) || (!node.scale.empty() && node.scale.size() != 3))
        return false;
    float t[3] = {0.0f, 0.0f, 0.0f};
    float r[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float s[3] = {1.0f, 1.0f, 1.0f};
    if (!toFloats(node.translation, t) || !toFloats(node.rotation, r) || !toFloats(node.scale, s)) return false;
    const float x = r[0], y = r[1], z = r[2], w = r[3];
    // The rotation's quaternion is used as the file gives it, not normalised.
    local = glm::mat4(1.0f);
    local[0][0] = (1 - 2 * y * y - 2 * z * z) * s[0];
    local[0][1] = (2 * x * y + 2 * z * w) * s[0];
    local[0][2] = (2 * x * z - 2 * y * w) * s[0];
    local[1][0] = (2 * x * y - 2 * z * w) * s[1];
    local[1][1] = (1 - 2 * x * x - 2 * z * z) * s[1];
    local[1][2] = (2 * y * z + 2 * x * w) * s[1];
    local[2][0] = (2 * x * z + 2 * y * w) * s[2];
    local[2][1] = (2 * y * z - 2 * x * w) * s[2];
    local[2][2] = (1 - 2 * x * x - 2 * y * y) * s[2];
    local[3] = glm::vec4(t[0], t[1], t[2], 1.0f);
    return allFinite(&local[0][0], 16);
}

int attributeAccessor(const tinygltf::Primitive& primitive, const char* semantic) {
    const auto found = primitive.attributes.find(semantic);
    return found == primitive.attributes.end() ? -1 : found->second;
}

// Display value of a linear colour channel.
float displayValue(float linear) { return std::pow(std::max(0.0f, linear), 0.45454544f); }

// Why the node walk stopped.
enum class WalkFailure { None, Broken, TooMuchGeometry, NotFinite, BoundsNotFinite };

// One triangle primitive into mesh. Broken when an accessor fails its checks,
// an attribute holds fewer elements than POSITION or an index passes the
// vertices; the lists are sized only once the budget allows them.
WalkFailure readPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& primitive, size_t fileBytes,
                          LoadBudget& budget, GltfMesh& mesh, const char*& attribute) {
    AccessorReader positions, normals, uvs, colours;
    if (!openAccessor(model, attributeAccessor(primitive, "POSITION"), fileBytes, positions))
        return WalkFailure::Broken;
    const size_t vertexCount = positions.count;
    struct Optional {
        const char*     semantic;
        AccessorReader* reader;
        bool            present = false;
    };
    Optional optional[] = {{"NORMAL", &normals}, {"TEXCOORD_0", &uvs}, {"COLOR_0", &colours}};
    for (Optional& entry : optional) {
        const int accessor = attributeAccessor(primitive, entry.semantic);
        if (accessor < 0) continue;
        if (!openAccessor(model, accessor, fileBytes, *entry.reader) || entry.reader->count < vertexCount)
            return WalkFailure::Broken;
        entry.present = true;
    }
    const bool hasNormals = optional[0].present, hasUvs = optional[1].present, hasColours = optional[2].present;
    IndexReader indexReader;
    if (primitive.indices >= 0 && !openIndices(model, primitive.indices, fileBytes, indexReader))
        return WalkFailure::Broken;
    const size_t indexCount = primitive.indices >= 0 ? indexReader.count : vertexCount;
    // Both counts are below the file's size: every element takes a byte of it.
    if (!budget.take(uint64_t(vertexCount) * sizeof(Vertex) + uint64_t(indexCount) * sizeof(uint32_t)))
        return WalkFailure::TooMuchGeometry;

    if (primitive.indices >= 0) {
        readIndices(indexReader, mesh.indices);
        for (const uint32_t index : mesh.indices) {
            if (index >= vertexCount) return WalkFailure::Broken;
        }
    } else {
        mesh.indices.resize(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) mesh.indices[i] = uint32_t(i);
    }

    mesh.vertices.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        Vertex& v = mesh.vertices[i];
        readElement(positions, i, v.pos, 3);
        if (hasNormals) readElement(normals, i, v.normal, 3);
        if (hasUvs) readElement(uvs, i, v.uv, 2);
        if (hasColours) readElement(colours, i, v.color, 4);
        // A NaN or an infinity would reach the bounds and the model's fit, which divides by them.
        attribute = !allFinite(v.pos, 3)     ? "POSITION"
                    : !allFinite(v.normal, 3) ? "NORMAL"
                    : !allFinite(v.uv, 2)     ? "TEXCOORD_0"
                    : !allFinite(v.color, 4)  ? "COLOR_0"
                                              : "";
        if (*attribute != '\0') return WalkFailure::NotFinite;
        if (hasColours) {
            for (int c = 0; c < 3; ++c) v.color[c] = displayValue(v.color[c]);
        }
    }
    if (!hasNormals) {
        // Unnormalised face normals: a larger face weighs more in its corners' normal.
        for (Vertex& v : mesh.vertices) v.normal[0] = v.normal[1] = v.normal[2] = 0.0f;
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            Vertex* corner[3] = {&mesh.vertices[mesh.indices[t]], &mesh.vertices[mesh.indices[t + 1]],
                                 &mesh.vertices[mesh.indices[t + 2]]};
            const glm::vec3 p0(corner[0]->pos[0], corner[0]->pos[1], corner[0]->pos[2]);
            const glm::vec3 p1(corner[1]->pos[0], corner[1]->pos[1], corner[1]->pos[2]);
            const glm::vec3 p2(corner[2]->pos[0], corner[2]->pos[1], corner[2]->pos[2]);
            const glm::vec3 face = glm::cross(p1 - p0, p2 - p0);
            for (Vertex* v : corner) {
                for (int c = 0; c < 3; ++c) v->normal[c] += face[c];
            }
        }
        for (Vertex& v : mesh.vertices) {
            const glm::vec3 n(v.normal[0], v.normal[1], v.normal[2]);
            const float length = glm::length(n);
            // Faces near the float range give an infinite length: those corners point up.
            const bool usable = length > 0.0f && std::isfinite(length);
            const glm::vec3 unit = usable ? n / length : glm::vec3(0.0f, 1.0f, 0.0f);
            for (int c = 0; c < 3; ++c) v.normal[c] = unit[c];
        }
    }
    mesh.material = primitive.material;
    return WalkFailure::None;
}

struct BoundsBox {
    float low[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};
    float high[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                     std::numeric_limits<float>::lowest()};
    bool  any = false;
};

// Widens the bounds by a mesh's positions placed through world. Written out,
// in the order glm's matrix product takes, as it runs for every placed vertex;
// false when a position passes the float range there.
bool widenBounds(const GltfMesh& mesh, const glm::mat4& world, BoundsBox& bounds) {
    const float* const m = &world[0][0];
    for (const Vertex& v : mesh.vertices) {
        const float x = v.pos[0], y = v.pos[1], z = v.pos[2];
        for (int r = 0; r < 3; ++r) {
            const float p = (m[r] * x + m[4 + r] * y) + (m[8 + r] * z + m[12 + r]);
            if (!std::isfinite(p)) return false;
            bounds.low[r] = p < bounds.low[r] ? p : bounds.low[r];
            bounds.high[r] = bounds.high[r] < p ? p : bounds.high[r];
        }
        bounds.any = true;
    }
    return true;
}

struct PendingNode {
    int32_t   source = 0;  // index into the file's nodes
    int32_t   parent = -1;
    glm::mat4 parentWorld{1.0f};
};

// Depth first from the roots, with a stack of its own: every node after its
// parent, children in order. A node reached a second time (listed twice, or
// in a cycle) fails the load. A mesh is read by the first node that names it;
// the others share its parts.
WalkFailure walkNodes(const tinygltf::Model& model, size_t fileBytes, LoadBudget& budget, GltfAsset& asset,
                      BoundsBox& bounds, const char*& attribute) {
    std::vector<int> roots;
    if (model.defaultScene >= 0) {
        roots = model.scenes[size_t(model.defaultScene)].nodes;
    } else if (!model.scenes.empty()) {
        roots = model.scenes[0].nodes;
    } else {
        std::vector<uint8_t> hasParent(model.nodes.size(), 0);
        for (const tinygltf::Node& node : model.nodes) {
            for (const int child : node.children) hasParent[size_t(child)] = 1;
        }
        for (size_t i = 0; i < model.nodes.size(); ++i) {
            if (hasParent[i] == 0) roots.push_back(int(i));
        }
    }

    std::vector<uint8_t> meshRead(model.meshes.size(), 0);
    std::vector<std::vector<int32_t>> partsOfMesh(model.meshes.size());  // indices into asset.meshes
    std::vector<uint8_t> reached(model.nodes.size(), 0);
    std::vector<PendingNode> stack;
    auto push = [&](int source, int32_t parent, const glm::mat4& parentWorld) {
        if (reached[size_t(source)] != 0) return false;
        reached[size_t(source)] = 1;
        stack.push_back({source, parent, parentWorld});
        return true;
    };
    for (auto root = roots.rbegin(); root != roots.rend(); ++root) {
        if (!push(*root, -1, glm::mat4(1.0f))) return WalkFailure::Broken;
    }
    while (!stack.empty()) {
        const PendingNode pending = stack.back();
        stack.pop_back();
        const tinygltf::Node& source = model.nodes[size_t(pending.source)];
        GltfNode node;
        node.name = source.name;
        node.parent = pending.parent;
        if (!localTransform(source, node.local)) return WalkFailure::Broken;
        const glm::mat4 world = pending.parentWorld * node.local;
        if (source.mesh >= 0) {
            const size_t meshIndex = size_t(source.mesh);
            if (meshRead[meshIndex] == 0) {
                meshRead[meshIndex] = 1;
                for (const tinygltf::Primitive& primitive : model.meshes[meshIndex].primitives) {
                    if (primitive.mode != TINYGLTF_MODE_TRIANGLES || attributeAccessor(primitive, "POSITION") < 0)
                        continue;
                    GltfMesh mesh;
                    const WalkFailure failure = readPrimitive(model, primitive, fileBytes, budget, mesh, attribute);
                    if (failure != WalkFailure::None) return failure;
                    partsOfMesh[meshIndex].push_back(int32_t(asset.meshes.size()));
                    asset.meshes.push_back(std::move(mesh));
                }
            }
            const std::vector<int32_t>& parts = partsOfMesh[meshIndex];
            if (!budget.take(parts.size() * sizeof(int32_t))) return WalkFailure::TooMuchGeometry;
            node.meshIndices = parts;
            for (const int32_t part : parts) {
                const GltfMesh& mesh = asset.meshes[size_t(part)];
                if (!budget.place(mesh.vertices.size() + 1)) return WalkFailure::TooMuchGeometry;
                // Finite positions can still pass the float range through the transforms.
                if (!widenBounds(mesh, world, bounds)) return WalkFailure::BoundsNotFinite;
                asset.triangleCount += mesh.indices.size() / 3;
            }
        }
        const int32_t index = int32_t(asset.nodes.size());
        asset.nodes.push_back(std::move(node));
        for (auto child = source.children.rbegin(); child != source.children.rend(); ++child) {
            if (!push(*child, index, world)) return WalkFailure::Broken;
        }
    }
    return WalkFailure::None;
}

}  // namespace

//-----------------------------------------------------------------------------
// [SECTION] Loading
//-----------------------------------------------------------------------------

namespace {

bool loadAsset(const std::string& path, GltfAsset& asset, std::string& error, bool decodeImages) {
    std::string bytes, readError;
    if (!readRegularFile(path, bytes, readError)) {
        error = kUnreadable + path;
        return false;
    }
    ParseContext context;
    context.json = isGlb(bytes) ? glbJson(bytes) : std::string_view(bytes);
    context.folder = folderOf(path);
    // Nesting past the parser's recursion, or records past what the file's
    // size allows, are refused before the parser sees them.
    LoadBudget budget;
    budget.fileBytes = bytes.size();
    const GltfJsonShape shape = walkGltfJson(context.json);
    if (shape.tooDeep) {
        error = kUnreadable + path;
        return false;
    }
    if (!budget.take(shape.parseBytes)) {
        error = "too much JSON for the size of " + path;
        return false;
    }
    tinygltf::Model model;
    const bool parsed = parseModel(bytes, context, model);
    budget.fileBytes += context.bufferFileBytes;
    if (context.outOfMemory) {
        error = kOutOfMemory + path;
        return false;
    }
    if (!parsed) {
        const ParseFailure failure = whyParseFailed(context, model);
        if (failure.step == FailedStep::Buffers) {
            error = "could not load the buffers of " + path;
        } else if (failure.step == FailedStep::Image) {
            // The images before it are read first: one of them may fail before it.
            if (readImages(model, failure.image, path, context.folder, decodeImages, budget, asset, error))
                error = "could not decode texture " + failure.label + ": unsupported";
        } else {
            error = kUnreadable + path;
        }
        return false;
    }
    if (!referencesHold(model)) {
        error = kUnreadable + path;
        return false;
    }
    if (!readImages(model, model.images.size(), path, context.folder, decodeImages, budget, asset, error))
        return false;
    asset.materials.reserve(model.materials.size());
    for (const tinygltf::Material& material : model.materials) asset.materials.push_back(readMaterial(model, material));

    BoundsBox bounds;
    const char* attribute = "";
    switch (walkNodes(model, bytes.size(), budget, asset, bounds, attribute)) {
    case WalkFailure::None: break;
    case WalkFailure::Broken: error = kUnreadable + path; return false;
    case WalkFailure::TooMuchGeometry: error = "too much geometry in " + path; return false;
    case WalkFailure::NotFinite: error = std::string("non-finite ") + attribute + " values in " + path; return false;
    case WalkFailure::BoundsNotFinite: error = "non-finite bounds in " + path; return false;
    }
    if (asset.meshes.empty()) {
        error = "no triangle meshes in " + path;
        return false;
    }
    if (bounds.any) {
        asset.boundsMin = glm::vec3(bounds.low[0], bounds.low[1], bounds.low[2]);
        asset.boundsMax = glm::vec3(bounds.high[0], bounds.high[1], bounds.high[2]);
    }
    return true;
}

}  // namespace

bool loadGltf(const std::string& path, GltfAsset& asset, std::string& error, bool decodeImages) {
    asset = GltfAsset{};
    // The lists tinygltf and this reader fill throw when they cannot grow; the
    // load then fails like any other instead of ending the program. Its
    // message is made first, so that telling it needs no memory.
    std::string outOfMemory;
    try {
        outOfMemory = kOutOfMemory + path;
        return loadAsset(path, asset, error, decodeImages);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    asset = GltfAsset{};
    error.swap(outOfMemory);
    return false;
}

int32_t findNodeByPrefix(const std::vector<GltfNode>& nodes, std::string_view prefix) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (beginsWithNoCase(nodes[i].name, prefix)) return static_cast<int32_t>(i);
    }
    return -1;
}

}  // namespace bkn
