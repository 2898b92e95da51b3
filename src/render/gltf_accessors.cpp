// glTF accessors: each checked once against its view and buffer, then read
// element by element into floats, and index lists into 32-bit indices.

#include "render/gltf_model_local.h"

#include <algorithm>
#include <cstring>

namespace bkn {

namespace {

size_t componentBytes(int type) {
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_BYTE:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
    case TINYGLTF_COMPONENT_TYPE_SHORT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
    case TINYGLTF_COMPONENT_TYPE_INT:
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
    case TINYGLTF_COMPONENT_TYPE_DOUBLE: return 8;
    default: return 0;
    }
}

// Component types whose values are read; the others read as 0.
bool readableComponent(int type) {
    return type != TINYGLTF_COMPONENT_TYPE_INT && type != TINYGLTF_COMPONENT_TYPE_DOUBLE && componentBytes(type) != 0;
}

int componentCount(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR: return 1;
    case TINYGLTF_TYPE_VEC2: return 2;
    case TINYGLTF_TYPE_VEC3: return 3;
    case TINYGLTF_TYPE_VEC4:
    case TINYGLTF_TYPE_MAT2: return 4;
    case TINYGLTF_TYPE_MAT3: return 9;
    case TINYGLTF_TYPE_MAT4: return 16;
    default: return 0;
    }
}

// Bytes of one element; matrix columns of 1- and 2-byte components are padded to 4 bytes.
size_t elementBytes(const tinygltf::Accessor& accessor) {
    const size_t component = componentBytes(accessor.componentType);
    if (accessor.type == TINYGLTF_TYPE_MAT2 && component == 1) return 8;
    if (accessor.type == TINYGLTF_TYPE_MAT3 && (component == 1 || component == 2)) return 12 * component;
    return component * size_t(componentCount(accessor.type));
}

// The data of a sparse accessor, of one without a buffer view or of an
// unread component type read as 0; their count is held to what the file
// could have stored, so that a count alone cannot size the vertex lists.
bool zeroReader(const tinygltf::Accessor& accessor, size_t fileBytes, AccessorReader& reader) {
    if (accessor.count > fileBytes / std::max<size_t>(elementBytes(accessor), 1)) return false;
    reader = {};
    reader.count = accessor.count;
    return true;
}

template <class T>
T loadUnaligned(const unsigned char* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

float componentValue(const unsigned char* at, int type, bool normalized) {
    switch (type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: return loadUnaligned<float>(at);
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        const float v = float(loadUnaligned<int8_t>(at));
        return normalized ? v / 127.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: {
        const float v = float(loadUnaligned<uint8_t>(at));
        return normalized ? v / 255.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        const float v = float(loadUnaligned<int16_t>(at));
        return normalized ? v / 32767.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        const float v = float(loadUnaligned<uint16_t>(at));
        return normalized ? v / 65535.0f : v;
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: return normalized ? 0.0f : float(loadUnaligned<uint32_t>(at));
    default: return 0.0f;
    }
}

}  // namespace

// The bytes of a buffer view, when the view lies inside its buffer.
bool viewBytes(const tinygltf::Model& model, int viewIndex, const unsigned char*& data, size_t& length) {
    if (!within(viewIndex, model.bufferViews.size())) return false;
    const tinygltf::BufferView& view = model.bufferViews[size_t(viewIndex)];
    if (!within(view.buffer, model.buffers.size())) return false;
    const std::vector<unsigned char>& buffer = model.buffers[size_t(view.buffer)].data;
    if (view.byteOffset > buffer.size() || view.byteLength > buffer.size() - view.byteOffset) return false;
    data = buffer.data() + view.byteOffset;
    length = view.byteLength;
    return true;
}

// Fails when the accessor's elements, with the view's stride, pass the end
// of its view or the view passes the end of its buffer.
bool openAccessor(const tinygltf::Model& model, int index, size_t fileBytes, AccessorReader& reader) {
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    if (accessor.sparse.isSparse || accessor.bufferView < 0 || !readableComponent(accessor.componentType))
        return zeroReader(accessor, fileBytes, reader);
    const unsigned char* data = nullptr;
    size_t length = 0;
    if (!viewBytes(model, accessor.bufferView, data, length)) return false;
    const size_t element = elementBytes(accessor);
    const size_t viewStride = model.bufferViews[size_t(accessor.bufferView)].byteStride;
    const size_t stride = viewStride != 0 ? viewStride : element;
    if (accessor.count > 0) {
        // Every element takes at least a byte, so a count past the view's length fails before any product.
        if (accessor.count > length || accessor.byteOffset > length) return false;
        if (stride * (accessor.count - 1) + element > length - accessor.byteOffset) return false;
    }
    reader.data = data + std::min(accessor.byteOffset, length);
    reader.stride = stride;
    reader.count = accessor.count;
    const bool matrix = accessor.type == TINYGLTF_TYPE_MAT2 || accessor.type == TINYGLTF_TYPE_MAT3 ||
                        accessor.type == TINYGLTF_TYPE_MAT4;
    reader.components = matrix ? 0 : componentCount(accessor.type);
    reader.componentType = accessor.componentType;
    reader.normalized = accessor.normalized;
    return true;
}

// Element i into out[0..wanted): as many components as the accessor has, when
// they fit; nothing when the accessor has more than wanted.
void readElement(const AccessorReader& reader, size_t i, float* out, int wanted) {
    if (reader.data == nullptr) {
        std::fill(out, out + wanted, 0.0f);
        return;
    }
    if (reader.components == 0 || reader.components > wanted) return;
    const unsigned char* at = reader.data + i * reader.stride;
    if (reader.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT) {
        std::memcpy(out, at, sizeof(float) * size_t(reader.components));
        return;
    }
    const size_t bytes = componentBytes(reader.componentType);
    for (int c = 0; c < reader.components; ++c)
        out[c] = componentValue(at + size_t(c) * bytes, reader.componentType, reader.normalized);
}

bool openIndices(const tinygltf::Model& model, int index, size_t fileBytes, IndexReader& reader) {
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    const int type = accessor.componentType;
    const bool unsignedType = type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                              type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ||
                              type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT;
    reader = {};
    if (accessor.sparse.isSparse || accessor.bufferView < 0 || !unsignedType) {
        // Any other kind reads as 0.
        AccessorReader zeros;
        if (!zeroReader(accessor, fileBytes, zeros)) return false;
        reader.count = accessor.count;
        return true;
    }
    const unsigned char* data = nullptr;
    size_t length = 0;
    if (!viewBytes(model, accessor.bufferView, data, length)) return false;
    const size_t bytes = componentBytes(type);
    if (accessor.byteOffset > length || accessor.count > (length - accessor.byteOffset) / bytes) return false;
    reader.data = data + accessor.byteOffset;
    reader.count = accessor.count;
    reader.componentType = type;
    return true;
}

void readIndices(const IndexReader& reader, std::vector<uint32_t>& indices) {
    if (reader.data == nullptr) {
        indices.assign(reader.count, 0u);
        return;
    }
    const int type = reader.componentType;
    const size_t bytes = componentBytes(type);
    indices.resize(reader.count);
    const unsigned char* at = reader.data;
    for (size_t i = 0; i < reader.count; ++i, at += bytes) {
        indices[i] = type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE    ? loadUnaligned<uint8_t>(at)
                     : type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT ? loadUnaligned<uint16_t>(at)
                                                                      : loadUnaligned<uint32_t>(at);
    }
}

}  // namespace bkn
