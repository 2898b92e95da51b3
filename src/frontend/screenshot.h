#pragma once
// Screenshots: the finished frame read back from the GPU and written as a PNG.

#include <cstdint>
#include <string>

namespace bkn {

// Writes RGBA8 pixels (rows top first) as a PNG: into a temporary file beside
// path, every write and the close checked, then renamed over path. False with
// the reason in error; nothing is left behind then.
bool writePngFile(const std::string& path, int32_t width, int32_t height, const uint8_t* rgba, std::string& error);

// Reads the frame buffer (width x height pixels, GL context current) and writes
// it as an opaque PNG at path; false, with a log line saying why, on failure.
bool saveScreenshotPng(int32_t width, int32_t height, const std::string& path);

}  // namespace bkn
