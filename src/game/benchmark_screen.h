#pragma once
// What the benchmark's overlay and results show of its record.

#include <cstdint>
#include <string>

namespace bkn {

// Seconds of warming up before the first preset is measured.
inline constexpr float kBenchmarkWarmUp = 8.0f;

// How far the run is, 0..99: the elapsed seconds over the warm-up and four
// presets of at least one whole second each, measured for half their seconds (rounded up).
int32_t     benchmarkPercent(float elapsed, float secondsPerPreset);
// "WARMING UP" during the warm-up and while no preset (0..3) is named, else the preset's name upper-cased.
std::string benchmarkLabel(float elapsed, int32_t currentPreset);
// The recommended preset, or -1 for none or an index past the four.
int32_t     recommendedPresetIndex(int32_t recommendedPreset);

}  // namespace bkn
