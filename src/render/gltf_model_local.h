#pragma once
// Working pieces of the glTF reader shared by its source files: accessors
// checked once and then read element by element.

#include "render/tiny_gltf_setup.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bkn {

inline bool within(int index, size_t count) { return index >= 0 && size_t(index) < count; }

struct AccessorReader {
    const unsigned char* data = nullptr;  // null: every element reads as 0
    size_t               stride = 0;
    size_t               count = 0;
    int                  components = 0;  // 0 for matrices, which are not read
    int                  componentType = 0;
    bool                 normalized = false;
};

struct IndexReader {
    const unsigned char* data = nullptr;  // null: every index reads as 0
    size_t               count = 0;
    int                  componentType = 0;
};

// The bytes of a buffer view, when the view lies inside its buffer.
bool viewBytes(const tinygltf::Model& model, int viewIndex, const unsigned char*& data, size_t& length);
// Fails when the accessor's elements pass the end of its view or the view the end of its buffer.
bool openAccessor(const tinygltf::Model& model, int index, size_t fileBytes, AccessorReader& reader);
// Element i into out[0..wanted); nothing when the accessor has more components than wanted.
void readElement(const AccessorReader& reader, size_t i, float* out, int wanted);
// The same checks for an index accessor, whose indices lie packed in their view.
bool openIndices(const tinygltf::Model& model, int index, size_t fileBytes, IndexReader& reader);
void readIndices(const IndexReader& reader, std::vector<uint32_t>& indices);

}  // namespace bkn
