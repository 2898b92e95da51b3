#pragma once
// glTF and GLB files made in code for the model reader's tests: a document
// written as text around one buffer, and the pictures' headers it embeds.

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace bkn::test {

inline std::string base64(std::string_view bytes) {
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size()) group |= uint32_t(uint8_t(bytes[i + 2]));
        out += kDigits[(group >> 18) & 63];
        out += kDigits[(group >> 12) & 63];
        out += i + 1 < bytes.size() ? kDigits[(group >> 6) & 63] : '=';
        out += i + 2 < bytes.size() ? kDigits[group & 63] : '=';
    }
    return out;
}

inline void appendLittle32(std::string& out, uint32_t value) {
    for (int b = 0; b < 4; ++b) out += char((value >> (8 * b)) & 0xFF);
}

inline void appendBig32(std::string& out, uint32_t value) {
    for (int b = 3; b >= 0; --b) out += char((value >> (8 * b)) & 0xFF);
}

// Little-endian floats, as glTF buffers hold them.
inline std::string floatBytes(const std::vector<float>& values) {
    std::string out(values.size() * sizeof(float), '\0');
    std::memcpy(out.data(), values.data(), out.size());
    return out;
}

inline std::string repeated(std::string_view unit, size_t count, std::string_view separator = ",") {
    std::string out;
    out.reserve(count * (unit.size() + separator.size()));
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) out += separator;
        out += unit;
    }
    return out;
}

// A PNG's signature and IHDR chunk claiming width x height grey texels, with
// an empty IDAT: enough for the header to be read, never for a decode.
inline std::string pngHeader(uint32_t width, uint32_t height) {
    auto chunk = [](std::string_view kind, const std::string& data) {
        std::string out;
        appendBig32(out, uint32_t(data.size()));
        out += kind;
        out += data;
        // The decoder does not check the CRC.
        appendBig32(out, 0);
        return out;
    };
    std::string header;
    appendBig32(header, width);
    appendBig32(header, height);
    header += std::string("\x08\x00\x00\x00\x00", 5);
    return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", "") + chunk("IEND", "");
}

// A JPEG's start and baseline frame header claiming width x height grey texels.
inline std::string jpegHeader(uint16_t width, uint16_t height) {
    std::string out("\xFF\xD8\xFF\xC0\x00\x0B\x08", 7);
    out += char(height >> 8);
    out += char(height & 0xFF);
    out += char(width >> 8);
    out += char(width & 0xFF);
    out += std::string("\x01\x01\x11\x00", 4);
    return out;
}

// A glTF document around one buffer. Entries are raw JSON objects; a node
// list without a scene makes every node without a parent a root.
struct GltfText {
    std::string              buffer;
    std::vector<std::string> views, accessors, meshes, nodes, images;
    std::string              extra;  // more root members, each after a comma

    // A view of the bytes, placed at a 4-byte boundary of the buffer.
    int32_t view(const std::string& bytes) {
        buffer.resize((buffer.size() + 3) / 4 * 4, '\0');
        views.push_back("{\"buffer\":0,\"byteOffset\":" + std::to_string(buffer.size()) +
                        ",\"byteLength\":" + std::to_string(bytes.size()) + "}");
        buffer += bytes;
        return int32_t(views.size() - 1);
    }
    int32_t accessor(const std::string& json) {
        accessors.push_back(json);
        return int32_t(accessors.size() - 1);
    }
    int32_t vec3s(const std::vector<float>& values) {
        return accessor("{\"bufferView\":" + std::to_string(view(floatBytes(values))) +
                        ",\"componentType\":5126,\"count\":" + std::to_string(values.size() / 3) +
                        ",\"type\":\"VEC3\"}");
    }
    int32_t vec2s(const std::vector<float>& values) {
        return accessor("{\"bufferView\":" + std::to_string(view(floatBytes(values))) +
                        ",\"componentType\":5126,\"count\":" + std::to_string(values.size() / 2) +
                        ",\"type\":\"VEC2\"}");
    }
    // One mesh of one primitive with these attributes ("\"POSITION\":0" form), named by one node.
    void oneNode(const std::string& attributes, const std::string& nodeExtra = "") {
        meshes.push_back("{\"primitives\":[{\"attributes\":{" + attributes + "}}]}");
        nodes.push_back("{\"mesh\":" + std::to_string(meshes.size() - 1) + nodeExtra + "}");
    }

    std::string document(bool glb) const {
        auto list = [](const char* key, const std::vector<std::string>& entries) {
            return entries.empty() ? std::string() : ",\"" + std::string(key) + "\":[" + joined(entries) + "]";
        };
        std::string bufferJson = "{\"byteLength\":" + std::to_string(buffer.size());
        if (!glb) bufferJson += ",\"uri\":\"data:application/octet-stream;base64," + base64(buffer) + "\"";
        bufferJson += "}";
        const std::string buffers = buffer.empty() ? std::string() : ",\"buffers\":[" + bufferJson + "]";
        return "{\"asset\":{\"version\":\"2.0\"}" + buffers + list("bufferViews", views) + list("accessors", accessors) +
               list("images", images) + list("meshes", meshes) + list("nodes", nodes) + extra + "}";
    }
    std::string gltf() const { return document(false); }
    // The same document as a GLB, the buffer as its binary chunk.
    std::string glb() const {
        std::string json = document(true);
        json.resize((json.size() + 3) / 4 * 4, ' ');
        std::string bin = buffer;
        bin.resize((bin.size() + 3) / 4 * 4, '\0');
        std::string out = "glTF";
        appendLittle32(out, 2);
        appendLittle32(out, uint32_t(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
        appendLittle32(out, uint32_t(json.size()));
        out += "JSON" + json;
        if (!bin.empty()) {
            appendLittle32(out, uint32_t(bin.size()));
            out += std::string("BIN\0", 4) + bin;
        }
        return out;
    }

    static std::string joined(const std::vector<std::string>& entries) {
        std::string out;
        for (size_t i = 0; i < entries.size(); ++i) out += (i > 0 ? "," : "") + entries[i];
        return out;
    }
};

// The triangle (0,0,0), (1,0,0), (0,0,1) as a model of one node.
inline GltfText triangleModel() {
    GltfText model;
    model.oneNode("\"POSITION\":" + std::to_string(model.vec3s({0, 0, 0, 1, 0, 0, 0, 0, 1})));
    return model;
}

// ---- hostile files

// Spaces after the document, up to bytes: the parser skips them, and the
// file's size is what the reader's limits are tied to.
inline std::string paddedTo(std::string text, size_t bytes) {
    if (text.size() < bytes) text.resize(bytes, ' ');
    return text;
}

// An accessor without a buffer view reads as zeros; its count may be as
// large as the file could have stored, a twelfth of its bytes for VEC3 floats.
inline std::string viewlessPositions(size_t fileBytes) {
    return "{\"componentType\":5126,\"count\":" + std::to_string(fileBytes / 12) + ",\"type\":\"VEC3\"}";
}

// One mesh whose primitives all name that one accessor, in a file of about bytes.
inline std::string primitivesNamingOneAccessor(size_t primitives, size_t bytes) {
    GltfText model;
    model.accessor(viewlessPositions(bytes));
    model.meshes.push_back("{\"primitives\":[" + repeated("{\"attributes\":{\"POSITION\":0}}", primitives) + "]}");
    model.nodes.push_back("{\"mesh\":0}");
    return paddedTo(model.gltf(), bytes);
}

// Many nodes naming one mesh of that accessor, in a file of about bytes.
inline std::string nodesNamingOneMesh(size_t nodes, size_t bytes) {
    GltfText model;
    model.accessor(viewlessPositions(bytes));
    model.meshes.push_back("{\"primitives\":[{\"attributes\":{\"POSITION\":0}}]}");
    model.nodes.assign(nodes, "{\"mesh\":0}");
    return paddedTo(model.gltf(), bytes);
}

// The triangle model with depth arrays nested in its extras.
inline GltfText nestedExtras(size_t depth) {
    GltfText model = triangleModel();
    model.extra = ",\"extras\":" + std::string(depth, '[') + std::string(depth, ']');
    return model;
}

// The triangle model as a GLB with the picture as its one embedded image.
inline std::string glbWithPicture(const std::string& picture, size_t bytes = 0) {
    GltfText model = triangleModel();
    model.images.push_back("{\"bufferView\":" + std::to_string(model.view(picture)) + ",\"mimeType\":\"image/png\"}");
    return paddedTo(model.glb(), bytes);
}

// The triangle model with other attributes beside its positions.
inline std::string triangleWith(const std::vector<float>& positions, const std::vector<float>& normals,
                                const std::vector<float>& uvs, const std::string& nodeExtra = "") {
    GltfText model;
    std::string attributes = "\"POSITION\":" + std::to_string(model.vec3s(positions));
    if (!normals.empty()) attributes += ",\"NORMAL\":" + std::to_string(model.vec3s(normals));
    if (!uvs.empty()) attributes += ",\"TEXCOORD_0\":" + std::to_string(model.vec2s(uvs));
    model.oneNode(attributes, nodeExtra);
    return model.gltf();
}

}  // namespace bkn::test
