// Texture compression. BC5: per shipped normal map (the "_nor" pictures of
// data/textures and data/models) the PSNR of red and green through
// encodeBc5Block beside an exhaustive reference that tries every endpoint pair
// of both modes per block; megapixels per second of compressLevel on 1 and 8
// threads over a 2048 x 2048 picture tiled from those maps, beside a plain
// loop of the same search (same bytes) on one thread. BC7: the PSNR of RGB and
// alpha and the blocks per mode on every shipped colour and data picture and on
// generated ones, and megapixels per second on 1 and 8 threads.
//
//   taskset -c 6 build/bench/bkn_texture_compression_bench [repetitions, default 2]
//
// Index
//   [SECTION] Pictures
//   [SECTION] Exhaustive BC4 reference
//   [SECTION] Plain BC4 search
//   [SECTION] BC5 quality
//   [SECTION] BC5 speed
//   [SECTION] BC7
//   [SECTION] Main

#include "benches.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "../tests/render/bc4_decode.h"
#include "../tests/render/bc7_decode.h"
#include "../tests/render/bc7_pictures.h"
#include "bench_support.h"
#include "render/bc5_encoder.h"
#include "render/bc7_encoder.h"
#include "render/texture_cache.h"
#include "render/texture_loading.h"

namespace texture_compression_bench {

using Clock = std::chrono::steady_clock;

//-----------------------------------------------------------------------------
// [SECTION] Pictures
//-----------------------------------------------------------------------------

// Every picture whose name ends in "_nor" before the extension, in path order.
std::vector<std::string> findNormalMaps() {
    // The directory calls take an error code, so a folder that is missing or can't be read doesn't
    // end the run with an exception. An error while stepping through a folder ends the walk of
    // that folder and keeps the paths found so far.
    std::vector<std::string> paths;
    for (const char* folder : {"/textures", "/models"}) {
        const std::filesystem::path root = std::string(BKN_DATA_DIR) + folder;
        std::error_code ec;
        if (!std::filesystem::is_directory(root, ec)) continue;
        for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            const std::string stem = it->path().stem().string();
            // The length test comes first because size() - 4 would wrap around for a shorter stem.
            // The extension isn't looked at, so any file with such a stem is returned; run() drops
            // those that decodeImage turns down.
            if (stem.size() >= 4 && stem.compare(stem.size() - 4, 4, "_nor") == 0) paths.push_back(it->path().string());
        }
    }
    // Directory iterators give no fixed order. Sorting keeps the table rows, and the cells of the
    // tiled speed picture, in the same order from run to run.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// The 4 x 4 texels of block (bx, by); texels past the picture's edge repeat
// the last row or column.
void gatherBlock(const bkn::RgbaImage& image, int32_t bx, int32_t by, uint8_t texels[64]) {
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x) {
            // Clamping does the edge repeat: in a picture 6 texels wide, block 1 covers columns 4
            // to 7 and reads columns 4, 5, 5, 5. The block must start inside the picture, and the
            // picture must not be empty.
            const int32_t sx = std::min(bx * 4 + x, image.width - 1);
            const int32_t sy = std::min(by * 4 + y, image.height - 1);
            const uint8_t* p = &image.pixels[(size_t(sy) * size_t(image.width) + size_t(sx)) * 4];
            std::copy(p, p + 4, texels + 4 * (y * 4 + x));
        }
}

// A width x height picture of cells of 256 x 128 texels, cell n holding map
// n % maps (repeated inside the cell when smaller).
bkn::RgbaImage tilePicture(const std::vector<bkn::RgbaImage>& maps, int32_t width, int32_t height) {
    bkn::RgbaImage out;
    out.width = width;
    out.height = height;
    out.pixels.resize(size_t(width) * size_t(height) * 4);
    // The width should be a multiple of 256. Otherwise the partial cell at the right edge gets the
    // same number as the first cell of the next row.
    const int32_t cellsPerRow = width / 256;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            // With 8 cells per row, texel (300, 130) lies in cell 1 * 8 + 1 = 9. The list of maps
            // must not be empty, since its size is the divisor here; run() returns before this
            // point when it is.
            const bkn::RgbaImage& map = maps[size_t((y / 128) * cellsPerRow + x / 256) % maps.size()];
            const uint8_t* p = &map.pixels[(size_t(y % map.height) * size_t(map.width) + size_t(x % map.width)) * 4];
            std::copy(p, p + 4, &out.pixels[(size_t(y) * size_t(width) + size_t(x)) * 4]);
        }
    return out;
}

// Takes the summed squared error and the number of samples, not their quotient. A mean squared
// error of 1 gives 10 * log10(65025), about 48.13 dB. No error at all gives infinity, which
// callers that average have to filter out.
double psnr(double squaredError, double samples) {
    return squaredError <= 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 * samples / squaredError);
}

//-----------------------------------------------------------------------------
// [SECTION] Exhaustive BC4 reference
//-----------------------------------------------------------------------------

// How the in-between entries are read back: rounded as a decoder gives them,
// or truncated as the encoder scores them.
enum class Readback { Rounded, Truncated };

// With the lower endpoint at L and the upper at L + D, every entry but the
// six-value mode's 0 and 255 is L plus an offset that depends on D alone
// ((w0 (L + D) + w1 L + c) / n = L + (w0 D + c) / n). So one table per mode
// gives each value's distance to its nearest entry from v - L: row D, column
// v - L + 255.
struct DistanceTables {
    std::vector<uint8_t> eight;  // 256 rows of 511
    std::vector<uint8_t> six;    // without the fixed 0 and 255
};

// Fills both tables for one way of reading back. For D = 10 the first in-between offset of the
// eight-value mode is (60 + 3) / 7 = 9 when rounded and 60 / 7 = 8 when truncated, so the two
// readbacks need tables of their own.
DistanceTables makeDistanceTables(Readback readback) {
    // Adding 3 before dividing by 7, or 2 before dividing by 5, turns integer division into
    // rounding to the nearest, which holds because the offsets are never negative.
    const int32_t round7 = readback == Readback::Rounded ? 3 : 0;
    const int32_t round5 = readback == Readback::Rounded ? 2 : 0;
    DistanceTables t;
    t.eight.resize(256 * 511);
    t.six.resize(256 * 511);
    for (int32_t d = 0; d < 256; ++d) {
        // The eight-value mode has the higher endpoint first and the six-value mode the lower one,
        // hence the mirrored start of the two lists. Only the set of offsets matters for the
        // nearest distance, not their order.
        int32_t eight[8] = {d, 0};
        int32_t six[6] = {0, d};
        for (int32_t k = 1; k <= 6; ++k) eight[k + 1] = ((7 - k) * d + round7) / 7;
        for (int32_t k = 1; k <= 4; ++k) six[k + 1] = (k * d + round5) / 5;
        // v - L runs from -255 (value 0, endpoint 255) to 255 (value 255, endpoint 0), which makes
        // 511 columns with zero difference at column 255.
        for (int32_t x = -255; x <= 255; ++x) {
            int32_t nearEight = 511;
            int32_t nearSix = 511;
            for (const int32_t o : eight) nearEight = std::min(nearEight, std::abs(x - o));
            for (const int32_t o : six) nearSix = std::min(nearSix, std::abs(x - o));
            // Offset 0 is in both lists, so the nearest distance is at most |x|, which is at most
            // 255. The value therefore fits a byte and the cap doesn't change it.
            t.eight[size_t(d * 511 + x + 255)] = uint8_t(std::min(nearEight, 255));
            t.six[size_t(d * 511 + x + 255)] = uint8_t(std::min(nearSix, 255));
        }
    }
    return t;
}

// Both sets are built on the first call, whichever is asked for. The worker threads of measureMap
// can arrive here at the same time; C++ runs the initialisation of a local static once and makes
// the other threads wait for it.
const DistanceTables& distanceTables(Readback readback) {
    static const DistanceTables rounded = makeDistanceTables(Readback::Rounded);
    static const DistanceTables truncated = makeDistanceTables(Readback::Truncated);
    return readback == Readback::Rounded ? rounded : truncated;
}

// The sign of the difference drops out. Sixteen squares of 255 add up to 1,040,400, so a block's
// sum stays far inside 32 bits.
uint32_t squareOf(int32_t d) { return uint32_t(d * d); }

// The least squared error of count values over every pair (e0, e1) of both
// modes. start is an error some pair reaches (the encoder's), so pairs whose
// lowest and highest value alone reach it are passed over, and a pair's sum
// stops once it reaches the best.
uint32_t exhaustiveBc4Error(const uint8_t* values, int32_t count, uint32_t start, Readback readback) {
    // A single value, or a block of equal values (tested below), is met exactly by an endpoint, so
    // the least error is 0 without a search. count may be at most 16, the size of the arrays here.
    if (count < 2 || start == 0) return 0;
    std::array<uint8_t, 16> sorted{};
    std::copy(values, values + count, sorted.begin());
    std::sort(sorted.begin(), sorted.begin() + count);
    const int32_t lo = sorted[0];
    const int32_t hi = sorted[size_t(count - 1)];
    if (lo == hi) return 0;
    // Lowest, highest, then halving the gaps between them: the sum passes the
    // best soonest.
    std::array<int32_t, 16> order{};
    // Marks positions in the sorted list, not values, so equal values each get their own place in
    // the order and each count in the sum.
    std::array<bool, 16> taken{};
    int32_t n = 0;
    order[size_t(n++)] = lo;
    order[size_t(n++)] = hi;
    taken[0] = taken[size_t(count - 1)] = true;
    // For 16 values this visits position 8, then 4 and 12, then 2, 6, 10 and 14, then the odd ones
    // left. For other counts, such as 6 with steps 6, 3, 1, the final step of 1 passes over every
    // position and picks up the rest, so the loop ends.
    for (int32_t step = count; n < count; step = std::max(1, step / 2))
        for (int32_t i = step / 2; i < count; i += std::max(1, step))
            if (!taken[size_t(i)]) {
                taken[size_t(i)] = true;
                order[size_t(n++)] = sorted[size_t(i)];
            }
    // Lined up with order, not with sorted, because the six-value sum below walks both with the
    // same index.
    std::array<int32_t, 16> fixedSix{};  // distance to 0 or 255
    for (int32_t i = 0; i < count; ++i) fixedSix[size_t(i)] = std::min(order[size_t(i)], 255 - order[size_t(i)]);

    const DistanceTables& tables = distanceTables(readback);
    // The search only ever lowers this, so the result is never above start. That keeps the
    // reference at or below the encoder's error even when no pair improves on it.
    uint32_t best = start;
    // D and the low endpoint together cover all 65,536 endpoint pairs: the 32,640 with D above 0
    // as the eight-value mode, and those again plus the 256 equal pairs, 32,896 in all, as the
    // six-value mode. An error of 0 can't be beaten, so it ends both loops.
    for (int32_t d = 0; d < 256 && best > 0; ++d) {
        // The pointers are moved to column 255, so they can be indexed with v - low directly,
        // including negative differences down to -255.
        const uint8_t* eightRow = &tables.eight[size_t(d * 511 + 255)];
        const uint8_t* sixRow = &tables.six[size_t(d * 511 + 255)];
        for (int32_t low = 0; low + d < 256 && best > 0; ++low) {
            const int32_t high = low + d;
            // Values outside [low, high] cost at least their distance to it;
            // the six-value mode also holds 0 and 255.
            const uint32_t belowEight = lo < low ? squareOf(low - lo) : 0;
            // With low = 14 and a lowest value of 2, the eight-value mode costs at least 12 * 12 =
            // 144, but the six-value mode only 2 * 2 = 4 through its fixed 0. The lowest and
            // highest value are separate samples, so their two costs may be added and still form a
            // lower bound.
            const uint32_t belowSix = lo < low ? std::min(squareOf(low - lo), squareOf(lo)) : 0;
            const uint32_t aboveEight = hi > high ? squareOf(hi - high) : 0;
            const uint32_t aboveSix = hi > high ? std::min(squareOf(hi - high), squareOf(255 - hi)) : 0;
            // Equal endpoints select the six-value mode in BC4, so a pair with D = 0 doesn't exist
            // in the eight-value mode and must not be scored there.
            if (d > 0 && belowEight + aboveEight < best) {
                uint32_t sum = 0;
                // A sum cut short is already at or above best, so the min below discards it; a sum
                // that ends below best has covered all values.
                for (int32_t i = 0; i < count && sum < best; ++i) sum += squareOf(eightRow[order[size_t(i)] - low]);
                best = std::min(best, sum);
            }
            if (belowSix + aboveSix < best) {
                uint32_t sum = 0;
                for (int32_t i = 0; i < count && sum < best; ++i)
                    sum += squareOf(std::min<int32_t>(sixRow[order[size_t(i)] - low], fixedSix[size_t(i)]));
                best = std::min(best, sum);
            }
        }
    }
    return best;
}

//-----------------------------------------------------------------------------
// [SECTION] Plain BC4 search
//-----------------------------------------------------------------------------

// The encoder's search written out plainly: every candidate in order, each
// summed over all 16 values and every value against all 8 entries.
void plainBc4Block(uint8_t out[8], const uint8_t* first, int32_t stride) {
    // Picks one channel out of interleaved texels: with a stride of 4, value i is byte i * 4
    // counted from first. Passing texels reads red, and passing texels + 1 reads green.
    uint8_t values[16];
    for (int32_t i = 0; i < 16; ++i) values[i] = first[i * stride];
    bkn::test::bc4PlainSearch(out, values, 3, bkn::kBc4EightValues | bkn::kBc4SixValues);
}

//-----------------------------------------------------------------------------
// [SECTION] BC5 quality
//-----------------------------------------------------------------------------

// Squared errors per readback (rounded, truncated) and channel (red, green).
struct ChannelErrors {
    // The first index is the integer value of Readback, so 0 is rounded and 1 truncated; the
    // second is 0 for red and 1 for green. measureMap relies on this when it casts its loop
    // counter to Readback.
    double encoder[2][2] = {};
    double reference[2][2] = {};
    // Texels inside the picture, counted once and used as the divisor for each channel on its own.
    double samples = 0.0;
};

// A BC4 block's values with truncated in-between entries, as the encoder scores them.
void readBackTruncated(const uint8_t block[8], uint8_t values[16]) {
    const int32_t e0 = block[0];
    const int32_t e1 = block[1];
    // The last two slots start as the six-value mode's fixed 0 and 255. The eight-value loop below
    // writes slots 2 to 7 and so replaces them, while the six-value loop stops at slot 5 and
    // leaves them.
    int32_t palette[8] = {e0, e1, 0, 0, 0, 0, 0, 255};
    if (e0 > e1) {
        // For endpoints 200 and 100 the first in-between entry is (1200 + 100) / 7 = 185, where a
        // rounding decoder gives 186.
        for (int32_t k = 1; k <= 6; ++k) palette[k + 1] = ((7 - k) * e0 + k * e1) / 7;
    } else {
        for (int32_t k = 1; k <= 4; ++k) palette[k + 1] = ((5 - k) * e0 + k * e1) / 5;
    }
    uint8_t indices[16];
    bkn::test::bc4BlockIndices(block, indices);
    for (int32_t i = 0; i < 16; ++i) values[i] = uint8_t(palette[indices[i]]);
}

// Both searches over every block of one picture; blocks are shared out to
// the hardware threads in rows.
ChannelErrors measureMap(const bkn::RgbaImage& image) {
    const int32_t blocksX = (image.width + 3) / 4;
    const int32_t blocksY = (image.height + 3) / 4;
    // Each block row has its own sums, and a row is handed to one thread only, so the workers
    // write without a lock. The rows are added up after the join, in a fixed order.
    std::vector<ChannelErrors> perRow(static_cast<size_t>(blocksY));
    std::atomic<int32_t> nextRow{0};
    const auto work = [&] {
        // The atomic increment gives every row number out once, and a thread that finishes early
        // simply takes the next row. Each worker stops at the first number past the end.
        for (int32_t by = nextRow++; by < blocksY; by = nextRow++) {
            ChannelErrors& row = perRow[size_t(by)];
            for (int32_t bx = 0; bx < blocksX; ++bx) {
                uint8_t texels[64];
                uint8_t block[16];
                gatherBlock(image, bx, by, texels);
                bkn::encodeBc5Block(block, texels);
                uint8_t readBack[2][2][16];  // readback, channel, texel
                // The first 8 bytes of the block hold red and the last 8 hold green, each a BC4
                // block of its own. Index 0 is the rounded readback and index 1 the truncated one.
                bkn::test::bc4DecodeBlock(block, readBack[0][0]);
                bkn::test::bc4DecodeBlock(block + 8, readBack[0][1]);
                readBackTruncated(block, readBack[1][0]);
                readBackTruncated(block + 8, readBack[1][1]);
                // Only texels inside the picture count.
                const int32_t w = std::min(4, image.width - bx * 4);
                const int32_t h = std::min(4, image.height - by * 4);
                for (int32_t c = 0; c < 2; ++c) {
                    uint8_t values[16];
                    uint32_t encoderError[2] = {0, 0};
                    int32_t count = 0;
                    for (int32_t y = 0; y < h; ++y)
                        for (int32_t x = 0; x < w; ++x) {
                            const int32_t i = y * 4 + x;
                            // The values are packed without gaps for the reference search, while i
                            // keeps the position in the full block, which is what readBack is
                            // indexed by. In an edge block 2 texels wide, the third value comes
                            // from texel 4.
                            values[count++] = texels[i * 4 + c];
                            for (int32_t r = 0; r < 2; ++r)
                                encoderError[r] += squareOf(int32_t(texels[i * 4 + c]) - readBack[r][c][i]);
                        }
                    for (int32_t r = 0; r < 2; ++r) {
                        row.encoder[r][c] += encoderError[r];
                        // The starting error is measured under the same readback and over the same
                        // texels as the search, as exhaustiveBc4Error needs: it must be an error
                        // that some endpoint pair reaches.
                        row.reference[r][c] += exhaustiveBc4Error(values, count, encoderError[r], Readback(r));
                    }
                }
                row.samples += double(w * h);
            }
        }
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0 when the number isn't known. The calling thread works too,
    // so a count of 8 starts 7 more threads.
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 1; t < count; ++t) threads.emplace_back(work);
    work();
    // The workers hold references to the locals of this function and write to perRow, so all of
    // them must end before the rows are summed and the function returns.
    for (std::thread& t : threads) t.join();
    ChannelErrors total;
    for (const ChannelErrors& row : perRow) {
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t c = 0; c < 2; ++c) {
                total.encoder[r][c] += row.encoder[r][c];
                total.reference[r][c] += row.reference[r][c];
            }
        total.samples += row.samples;
    }
    return total;
}

void runBc5Quality(const std::vector<std::string>& paths, const std::vector<bkn::RgbaImage>& maps) {
    std::printf("== BC5 PSNR (dB) of red and green per shipped normal map: encodeBc5Block beside the least error\n");
    std::printf("   over all 256 x 256 endpoint pairs of both modes; read back with the in-between entries rounded\n");
    std::printf("   as a decoder gives them, and (last columns, means only) truncated as the encoder scores them\n");
    std::printf("%-26s %8s %8s %8s %8s %8s\n", "normal map", "size", "red", "red ref", "green", "green ref");
    const auto start = Clock::now();
    double sums[2][4] = {};
    int32_t finite = 0;
    for (size_t n = 0; n < maps.size(); ++n) {
        const ChannelErrors e = measureMap(maps[n]);
        // The columns are red, red reference, green, green reference: channel c has the encoder at
        // c * 2 and the reference at c * 2 + 1.
        double v[2][4];
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t c = 0; c < 2; ++c) {
                v[r][c * 2] = psnr(e.encoder[r][c], e.samples);
                v[r][c * 2 + 1] = psnr(e.reference[r][c], e.samples);
            }
        const std::string name = std::filesystem::path(paths[n]).filename().string();
        const std::string size = std::to_string(maps[n].width) + "x" + std::to_string(maps[n].height);
        std::printf("%-26s %8s %8.3f %8.3f %8.3f %8.3f\n", name.c_str(), size.c_str(), v[0][0], v[0][1], v[0][2],
                    v[0][3]);
        bool allFinite = true;
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t k = 0; k < 4; ++k) allFinite = allFinite && std::isfinite(v[r][k]);
        // A channel read back exactly has an infinite PSNR. One such map would make a mean
        // infinite and could turn the gap into infinity minus infinity, so the whole map is left
        // out of every mean, even if only one column is infinite.
        if (!allFinite) continue;
        for (int32_t r = 0; r < 2; ++r)
            for (int32_t k = 0; k < 4; ++k) sums[r][k] += v[r][k];
        ++finite;
    }
    if (finite > 0) {
        const char* labels[2] = {"mean, rounded", "mean, truncated"};
        // The gap is the reference mean minus the encoder mean. It isn't negative beyond rounding
        // in the sums, because the reference error of a block never exceeds the encoder's.
        for (int32_t r = 0; r < 2; ++r)
            std::printf("%-26s %8s %8.3f %8.3f %8.3f %8.3f   gap red %.3f, green %.3f\n", labels[r], "",
                        sums[r][0] / finite, sums[r][1] / finite, sums[r][2] / finite, sums[r][3] / finite,
                        (sums[r][1] - sums[r][0]) / finite, (sums[r][3] - sums[r][2]) / finite);
    }
    if (finite < int32_t(maps.size()))
        std::printf("(%d maps read back exactly in a channel are left out of the means)\n",
                    int32_t(maps.size()) - finite);
    std::printf("reference searches: %.1f s\n\n", bkn::bench::msSince(start) / 1000.0);
}

//-----------------------------------------------------------------------------
// [SECTION] BC5 speed
//-----------------------------------------------------------------------------

// One thread over every block, row by row, 16 bytes each.
template <class EncodeBlock>
std::vector<uint8_t> encodeAllBlocks(const bkn::RgbaImage& image, EncodeBlock&& encode) {
    const int32_t blocksX = (image.width + 3) / 4;
    const int32_t blocksY = (image.height + 3) / 4;
    // Block (bx, by) starts at byte (by * blocksX + bx) * 16. Both single-thread loops share this
    // layout, and the output of compressLevel is compared with it byte for byte.
    std::vector<uint8_t> out(size_t(blocksX) * size_t(blocksY) * 16);
    uint8_t texels[64];
    for (int32_t by = 0; by < blocksY; ++by)
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            gatherBlock(image, bx, by, texels);
            encode(&out[(size_t(by) * size_t(blocksX) + size_t(bx)) * 16], texels);
        }
    return out;
}

void runBc5Speed(const std::vector<bkn::RgbaImage>& maps, int repetitions) {
    const bkn::RgbaImage picture = tilePicture(maps, 2048, 2048);
    const double megapixels = double(picture.width) * double(picture.height) / 1e6;
    std::printf("== BC5 megapixels per second over a 2048 x 2048 picture tiled from the maps, fastest of %d\n",
                repetitions);

    // Declared outside the timed call so that the bytes of the last repetition remain for the
    // comparisons in the table.
    std::vector<uint8_t> plain;
    const double plainMs = bkn::bench::fastestMs(repetitions, [&](int) {
        plain = encodeAllBlocks(picture, [](uint8_t* out, const uint8_t* texels) {
            plainBc4Block(out, texels, 4);
            plainBc4Block(out + 8, texels + 1, 4);
        });
    });
    std::vector<uint8_t> encoded;
    const double encoderMs = bkn::bench::fastestMs(repetitions, [&](int) {
        encoded = encodeAllBlocks(picture,
                                  [](uint8_t* out, const uint8_t* texels) { bkn::encodeBc5Block(out, texels); });
    });
    std::vector<uint8_t> level[2];
    double levelMs[2] = {0.0, 0.0};
    const int threads[2] = {1, 8};
    for (int t = 0; t < 2; ++t)
        levelMs[t] = bkn::bench::fastestMs(repetitions, [&](int) {
            level[t] = bkn::compressLevel(picture.pixels.data(), picture.width, picture.height,
                                          bkn::TextureKind::Normal, threads[t]);
        });

    // The picture has about 4.19 megapixels, so 100 ms would give about 41.9 megapixels per
    // second.
    const auto rate = [&](double ms) { return megapixels / (ms / 1000.0); };
    std::printf("%-44s %10s %10s %8s %10s\n", "", "ms", "Mpix/s", "ratio", "bytes");
    std::printf("%-44s %10.1f %10.2f %8s %10s\n", "plain loop of the search, 1 thread", plainMs, rate(plainMs), "1.00",
                "-");
    // A ratio above 1 means faster than the plain loop. The byte comparison matters as much as the
    // speed: the two searches are only comparable when they choose the same blocks.
    std::printf("%-44s %10.1f %10.2f %8.2f %10s\n", "encodeBc5Block per block, 1 thread", encoderMs, rate(encoderMs),
                plainMs / encoderMs, encoded == plain ? "same" : "DIFFER");
    for (int t = 0; t < 2; ++t) {
        const std::string label = "compressLevel, " + std::to_string(threads[t]) + (t == 0 ? " thread" : " threads");
        // An empty result means no blocks were produced, so its time says nothing and the row
        // shows dashes in place of a rate.
        if (level[t].empty())
            std::printf("%-44s %10s %10s %8s %10s\n", label.c_str(), "-", "-", "-", "none yet");
        else
            std::printf("%-44s %10.1f %10.2f %8.2f %10s\n", label.c_str(), levelMs[t], rate(levelMs[t]),
                        plainMs / levelMs[t], level[t] == plain ? "same" : "DIFFER");
    }
    // Without blocks from compressLevel, the goal is judged on the encodeBc5Block loop, which also
    // runs on one thread; the printed line names the one used.
    const double oneThread = level[0].empty() ? encoderMs : levelMs[0];
    std::printf("goal: BC5 at 4 times the plain loop or more on one thread (%s): %.2f, %s\n\n",
                level[0].empty() ? "encodeBc5Block loop" : "compressLevel", plainMs / oneThread,
                bkn::bench::goalText(plainMs / oneThread >= 4.0));
}

//-----------------------------------------------------------------------------
// [SECTION] BC7
//-----------------------------------------------------------------------------

struct Bc7BenchPicture {
    std::string name;
    bkn::TextureKind kind = bkn::TextureKind::Colour;
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;
};

// Data pictures are encoded with the perceptual setting off and all weights equal, so that each
// channel's error counts the same. Other kinds keep the defaults of Bc7Params.
bkn::Bc7Params bc7BenchParams(bkn::TextureKind kind) {
    bkn::Bc7Params params;
    if (kind == bkn::TextureKind::Data) {
        params.perceptual = false;
        for (uint32_t& w : params.weights) w = 1;
    }
    return params;
}

// Every shipped colour and data picture of the textures and models folders.
std::vector<Bc7BenchPicture> bc7ShippedPictures() {
    std::vector<Bc7BenchPicture> pictures;
    std::vector<std::filesystem::path> files;
    for (const char* folder : {"/textures", "/models"}) {
        const std::filesystem::path root = std::string(BKN_DATA_DIR) + folder;
        std::error_code ignored;
        // When the folder can't be opened or a step fails, the iterator becomes the end iterator,
        // so the loop ends without a test of the error code. A missing folder adds nothing.
        for (auto it = std::filesystem::recursive_directory_iterator(root, ignored);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
            const std::string ext = it->path().extension().string();
            if (it->is_regular_file() && (ext == ".png" || ext == ".jpg")) files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const std::string stem = file.stem().string();
        // Normal maps are measured in the BC5 section and are left out here. Of the rest, a stem
        // ending in "_arm" makes a data picture and everything else counts as colour; files that
        // don't decode are passed over without a message.
        if (stem.size() > 4 && stem.compare(stem.size() - 4, 4, "_nor") == 0) continue;
        bkn::RgbaImage image;
        std::string error;
        if (!bkn::decodeImage(file.string(), image, error)) continue;
        const bool data = stem.size() > 4 && stem.compare(stem.size() - 4, 4, "_arm") == 0;
        pictures.push_back({std::filesystem::relative(file, BKN_DATA_DIR).string(),
                            data ? bkn::TextureKind::Data : bkn::TextureKind::Colour, image.width, image.height,
                            std::move(image.pixels)});
    }
    return pictures;
}

struct Bc7BenchQuality {
    double rgb = 0.0;
    double alpha = 0.0;
    // Indexed by the BC7 mode number, 0 to 7; the report prints only modes 1, 5, 6 and 7.
    int64_t modes[8] = {};
    int64_t blocks = 0;
};

// Encodes every block (edges repeated), decodes it and compares the covered texels.
Bc7BenchQuality bc7Quality(const Bc7BenchPicture& picture) {
    const bkn::Bc7Params params = bc7BenchParams(picture.kind);
    Bc7BenchQuality quality;
    std::vector<uint8_t> decodedPicture(picture.rgba.size());
    for (int32_t by = 0; by < (picture.height + 3) / 4; ++by) {
        for (int32_t bx = 0; bx < (picture.width + 3) / 4; ++bx) {
            uint32_t texels[16];
            for (int32_t i = 0; i < 16; ++i) {
                const int32_t x = std::min(picture.width - 1, bx * 4 + i % 4);
                const int32_t y = std::min(picture.height - 1, by * 4 + i / 4);
                // Copying the four bytes keeps their order in memory the same as in the picture,
                // whatever the byte order of the machine, and needs no alignment of the source.
                std::memcpy(&texels[i], &picture.rgba[(size_t(y) * size_t(picture.width) + size_t(x)) * 4], 4);
            }
            uint8_t block[16];
            bkn::encodeBc7Block(block, texels, params);
            bkn::Bc7TestDecoded decoded;
            bkn::bc7TestDecode(block, decoded);
            // A negative mode has no slot in the array. Such a block still counts in blocks, so
            // the modes can add up to less than the total.
            if (decoded.mode >= 0) ++quality.modes[decoded.mode];
            ++quality.blocks;
            for (int32_t i = 0; i < 16; ++i) {
                const int32_t x = bx * 4 + i % 4;
                const int32_t y = by * 4 + i / 4;
                // The repeated edge texels were only there to fill the block. Skipping them keeps
                // the write inside the picture, and every real texel is written exactly once, so
                // the whole buffer can be compared afterwards.
                if (x >= picture.width || y >= picture.height) continue;
                std::memcpy(&decodedPicture[(size_t(y) * size_t(picture.width) + size_t(x)) * 4], &decoded.texels[i], 4);
            }
        }
    }
    const bkn::Bc7TestPsnr psnr = bkn::bc7TestMeasurePsnr(picture.rgba, decodedPicture);
    quality.rgb = psnr.rgb;
    quality.alpha = psnr.alpha;
    return quality;
}

void runBc7Section() {
    // Comes before bc7Quality, which calls encodeBc7Block directly.
    bkn::initBc7Tables();
    std::vector<Bc7BenchPicture> pictures = bc7ShippedPictures();
    for (bkn::Bc7TestPicture& generated : bkn::bc7TestPictures()) {
        pictures.push_back({"generated/" + generated.name, bkn::TextureKind::Colour, generated.width, generated.height,
                            std::move(generated.rgba)});
    }
    std::printf("\nBC7: PSNR (dB) of RGB and alpha per picture, blocks per mode\n");
    std::printf("  %-44s %-6s %8s %8s %7s %7s %7s %7s\n", "picture", "kind", "RGB", "alpha", "mode 1", "mode 5",
                "mode 6", "mode 7");
    Bc7BenchQuality total;
    double rgbSum = 0.0;
    for (const Bc7BenchPicture& picture : pictures) {
        const Bc7BenchQuality q = bc7Quality(picture);
        std::printf("  %-44s %-6s %8.2f %8.2f %7lld %7lld %7lld %7lld\n", picture.name.c_str(),
                    picture.kind == bkn::TextureKind::Data ? "data" : "colour", q.rgb, q.alpha, (long long)q.modes[1],
                    (long long)q.modes[5], (long long)q.modes[6], (long long)q.modes[7]);
        // The mean gives every picture the same weight whatever its size, while the mode shares
        // below are taken over blocks, so large pictures dominate those.
        rgbSum += q.rgb;
        total.blocks += q.blocks;
        for (int m = 0; m < 8; ++m) total.modes[m] += q.modes[m];
    }
    std::printf("  mean RGB PSNR %.2f dB over %zu pictures; share of %lld blocks: mode 1 %.1f %%, mode 5 %.1f %%, "
                "mode 6 %.1f %%, mode 7 %.1f %%\n",
                rgbSum / double(pictures.size()), pictures.size(), (long long)total.blocks,
                100.0 * double(total.modes[1]) / double(total.blocks), 100.0 * double(total.modes[5]) / double(total.blocks),
                100.0 * double(total.modes[6]) / double(total.blocks), 100.0 * double(total.modes[7]) / double(total.blocks));

    // Speed: a 2048 x 2048 picture tiled from the shipped colour pictures.
    const int32_t side = 2048;
    std::vector<uint8_t> big(size_t(side) * side * 4);
    size_t next = 0;
    for (int32_t ty = 0; ty < side; ty += 64) {
        for (int32_t tx = 0; tx < side; tx += 64) {
            // Takes the pictures in list order and starts again at the end, data and generated
            // ones included, for 32 * 32 = 1024 tiles. Each tile shows the top left 64 x 64 texels
            // of its picture, repeated when the picture is smaller.
            const Bc7BenchPicture& tile = pictures[next++ % pictures.size()];
            for (int32_t y = 0; y < 64; ++y) {
                for (int32_t x = 0; x < 64; ++x) {
                    const uint8_t* from = &tile.rgba[(size_t(y % tile.height) * size_t(tile.width) + size_t(x % tile.width)) * 4];
                    std::memcpy(&big[(size_t(ty + y) * side + size_t(tx + x)) * 4], from, 4);
                }
            }
        }
    }
    std::printf("\nBC7: compressLevel of a %d x %d picture tiled from the pictures above\n", side, side);
    // Both kinds encode the same texels, so the difference between their times comes from the
    // settings of the kind and not from the content.
    for (const bkn::TextureKind kind : {bkn::TextureKind::Colour, bkn::TextureKind::Data}) {
        for (const int threads : {1, 8}) {
            // Each combination is timed once; the repetition count from the command line applies
            // to the BC5 section only.
            const auto start = std::chrono::steady_clock::now();
            const std::vector<uint8_t> blocks = bkn::compressLevel(big.data(), side, side, kind, threads);
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("  %-6s %d thread%s: %6.2f s, %6.2f Mpix/s (%zu bytes)\n",
                        kind == bkn::TextureKind::Data ? "data" : "colour", threads, threads == 1 ? " " : "s", seconds,
                        double(side) * side / 1e6 / seconds, blocks.size());
        }
    }
}


}  // namespace texture_compression_bench

//-----------------------------------------------------------------------------
// [SECTION] Main
//-----------------------------------------------------------------------------

int texture_compression_bench::run(int argc, char** argv) {
    // atoi gives 0 for text that isn't a number, so "abc", "0" and "-3" all fall back to 2
    // repetitions.
    const int repetitions = argc > 1 && std::atoi(argv[1]) > 0 ? std::atoi(argv[1]) : 2;
    std::printf("Load average: %s\n\n", bkn::bench::loadAverageText().c_str());

    std::vector<std::string> paths;
    std::vector<bkn::RgbaImage> maps;
    for (const std::string& path : findNormalMaps()) {
        bkn::RgbaImage image;
        std::string error;
        if (!bkn::decodeImage(path, image, error)) {
            std::printf("skipped: %s\n", error.c_str());
            continue;
        }
        // Both lists grow together and only after a successful decode, so paths[n] stays the name
        // of maps[n], which runBc5Quality relies on.
        paths.push_back(path);
        maps.push_back(std::move(image));
    }
    // Returning here keeps tilePicture from dividing by an empty list's size. It also means the
    // BC7 section doesn't run without at least one normal map.
    if (maps.empty()) {
        std::printf("no normal maps under %s\n", BKN_DATA_DIR);
        return 1;
    }
    runBc5Quality(paths, maps);
    runBc5Speed(maps, repetitions);
    runBc7Section();
    return 0;
}
