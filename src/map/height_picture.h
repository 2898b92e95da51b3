#pragma once
// 16-bit greyscale PNG pictures of map heights: the writer, export and import.

#include <cstdint>
#include <string>
#include <vector>

namespace bkn {

// One IHDR, one IDAT and an IEND; rows unfiltered, samples big-endian.
bool writeGrey16Png(const std::string& path, int width, int height, const std::vector<uint16_t>& samples);
// The same file's bytes in memory; false when the samples don't fit or compression fails.
bool encodeGrey16Png(int width, int height, const std::vector<uint16_t>& samples, std::vector<uint8_t>& file);
void appendBigEndian32(std::vector<uint8_t>& buffer, uint32_t value);
void appendPngChunk(std::vector<uint8_t>& buffer, const char type[4], const uint8_t* data, size_t length);

// Quantises the grid between its own lowest and highest value (span at least 0.01 m).
bool writeHeightPng(const std::string& path, const std::vector<float>& heights, int width, int height, float& low,
                    float& high);
// The same file's bytes in memory.
bool encodeHeightPng(const std::vector<float>& heights, int width, int height, float& low, float& high,
                     std::vector<uint8_t>& file);
// Any picture as 16-bit grey, resampled bilinearly onto columns x rows between low and high.
bool loadHeightImage(const std::string& path, int columns, int rows, float low, float high,
                     std::vector<float>& heights, std::string& error);

}  // namespace bkn
