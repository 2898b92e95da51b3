// The bucket grid's build: cells and bounds in one pass over the inserted points, then a
// stable counting sort by column and then by row, which leaves each cell's items in
// insertion order.

#include "sim/uniform_grid.h"

namespace bkn {

void UniformGrid::reset(float mapSize, float size) {
    cellSize          = size > 0.0f ? size : 1.0f;
    const float cells = std::floor(mapSize / cellSize) + 1.0f;
    const int32_t side =
        cells >= static_cast<float>(kMaxCellsPerSide) ? kMaxCellsPerSide : (cells > 1.0f ? static_cast<int32_t>(cells) : 1);
    lastCell = side - 1;
    entries_.clear();
    items_.clear();  // nothing is found until the next finalize
}

void UniformGrid::finalize() {
    // In locals, which the stores of the keys leave alone.
    int32_t lowCol = lastCell, lowRow = lastCell, highCol = 0, highRow = 0;
    for (Entry& e : entries_) {
        const int32_t col = cellOf(e.at.x);
        const int32_t row = cellOf(e.at.y);
        lowCol            = std::min(lowCol, col);
        highCol           = std::max(highCol, col);
        lowRow            = std::min(lowRow, row);
        highRow           = std::max(highRow, row);
        e.key             = static_cast<uint32_t>(col) + static_cast<uint32_t>(row) * 65536u;
    }
    if (entries_.empty()) lowCol = lowRow = highCol = highRow = 0;
    minCol = lowCol;
    minRow = lowRow;
    maxCol = highCol;
    maxRow = highRow;
    cols = maxCol - minCol + 1;
    rows = maxRow - minRow + 1;
    const auto colOf = [&](const Entry& e) { return static_cast<int32_t>(e.key & 0xFFFFu) - minCol; };
    const auto rowOf = [&](const Entry& e) { return static_cast<int32_t>(e.key >> 16) - minRow; };

    // By column, then stably by row: ordered by (row, column, insertion).
    sorted_.resize(entries_.size());
    counts_.assign(static_cast<size_t>(cols) + 1, 0);
    for (const Entry& e : entries_) ++counts_[static_cast<size_t>(colOf(e)) + 1];
    for (size_t i = 1; i < counts_.size(); ++i) counts_[i] += counts_[i - 1];
    for (const Entry& e : entries_) sorted_[counts_[static_cast<size_t>(colOf(e))]++] = e;

    rowStart_.assign(static_cast<size_t>(rows) + 1, 0);
    counts_.assign(static_cast<size_t>(rows) + 1, 0);
    for (const Entry& e : sorted_) ++counts_[static_cast<size_t>(rowOf(e)) + 1];
    for (size_t i = 1; i < counts_.size(); ++i) counts_[i] += counts_[i - 1];
    for (const Entry& e : sorted_) entries_[counts_[static_cast<size_t>(rowOf(e))]++] = e;

    // Runs of one key are the occupied cells.
    cellCol_.clear();
    cellStart_.clear();
    items_.resize(entries_.size());
    itemX_.assign(entries_.size() + kLanes - 1, 0.0f);
    itemZ_.assign(entries_.size() + kLanes - 1, 0.0f);
    int32_t row = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (i == 0 || e.key != entries_[i - 1].key) {
            const int32_t r = rowOf(e);
            for (; row < r; ++row) rowStart_[static_cast<size_t>(row) + 1] = static_cast<uint32_t>(cellCol_.size());
            cellCol_.push_back(colOf(e));
            cellStart_.push_back(static_cast<uint32_t>(i));
        }
        items_[i] = e.item;
        itemX_[i] = e.at.x;
        itemZ_[i] = e.at.y;
    }
    for (; row < rows; ++row) rowStart_[static_cast<size_t>(row) + 1] = static_cast<uint32_t>(cellCol_.size());
    cellStart_.push_back(static_cast<uint32_t>(entries_.size()));
}

size_t UniformGrid::bytes() const {
    return entries_.capacity() * sizeof(Entry) + sorted_.capacity() * sizeof(Entry) +
           counts_.capacity() * sizeof(uint32_t) + rowStart_.capacity() * sizeof(uint32_t) +
           cellCol_.capacity() * sizeof(int32_t) + cellStart_.capacity() * sizeof(uint32_t) +
           items_.capacity() * sizeof(uint32_t) + (itemX_.capacity() + itemZ_.capacity()) * sizeof(float);
}

}  // namespace bkn
