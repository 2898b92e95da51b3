#include "terrain/gpu_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace bkn {

void GpuMesh::upload(std::vector<MeshVertex> vertexList, std::vector<uint32_t> indexList) {
    vertices = std::move(vertexList);
    indices = std::move(indexList);
    indexCount = static_cast<int32_t>(indices.size());
    pendingFirst = 0;
    pendingEnd = 0;
    if (vertices.empty()) {
        centerX = centerY = centerZ = 0.0f;
        radius = -1.0f;
        return;
    }
    float lo[3] = {vertices[0].pos[0], vertices[0].pos[1], vertices[0].pos[2]};
    float hi[3] = {lo[0], lo[1], lo[2]};
    for (const MeshVertex& v : vertices) {
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], v.pos[k]);
            hi[k] = std::max(hi[k], v.pos[k]);
        }
    }
    centerX = (lo[0] + hi[0]) * 0.5f;
    centerY = (lo[1] + hi[1]) * 0.5f;
    centerZ = (lo[2] + hi[2]) * 0.5f;
    float r2 = 0.0f;
    for (const MeshVertex& v : vertices) {
        const float dx = v.pos[0] - centerX;
        const float dy = v.pos[1] - centerY;
        const float dz = v.pos[2] - centerZ;
        r2 = std::max(r2, dx * dx + dy * dy + dz * dz);
    }
    radius = std::sqrt(r2);
}

void GpuMesh::writeInstances(size_t first, const MeshVertex* records, size_t count) {
    if (!hasVertexBuffer() || count == 0 || records == nullptr) return;
    // A run past the end would write outside the buffer.
    if (first > vertices.size() || count > vertices.size() - first) return;
    std::copy(records, records + count, vertices.begin() + static_cast<std::ptrdiff_t>(first));
    if (pendingFirst >= pendingEnd) {
        pendingFirst = first;
        pendingEnd = first + count;
    } else {
        pendingFirst = std::min(pendingFirst, first);
        pendingEnd = std::max(pendingEnd, first + count);
    }
    radius = -1.0f;
}

void GpuMesh::release() {
    if (!hasVertexBuffer() && indices.empty() && vertexArray == 0 && vertexBuffer == 0 && indexBuffer == 0) return;
    vertices.clear();
    vertices.shrink_to_fit();
    indices.clear();
    indices.shrink_to_fit();
    vertexArray = vertexBuffer = indexBuffer = 0;
    indexCount = 0;
    pendingFirst = pendingEnd = 0;
}

}  // namespace bkn
