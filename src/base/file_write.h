#pragma once
// Replacing a file whole: the bytes go to a temporary file beside it, which is
// flushed and renamed over it, so that the file is the old one or the new one,
// never a part.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace bkn {

// The step of a replacing write that failed.
enum class FileWriteStep : uint8_t {
    Create,   // the temporary file could not be made
    Write,    // a write, the flush to the disk or the close failed
    Replace,  // the rename over the file failed
};

struct FileWriteSpec {
    std::string suffix = ".tmp";  // the temporary file is the path with this added
    bool        sync   = true;    // on the disk before the rename: a power cut leaves the old file or the new
};

// Writes the pieces one after another to path + spec.suffix and renames it over
// path. On a failure error is the system's word on the first failing call
// ("File too large"), failedStep (when given) says which step it was, path is
// as it was, and no temporary file of this call stays behind.
bool replaceFileBytes(const std::string& path, std::span<const std::string_view> pieces, const FileWriteSpec& spec,
                      std::string& error, FileWriteStep* failedStep = nullptr);
bool replaceFileBytes(const std::string& path, std::string_view bytes, const FileWriteSpec& spec, std::string& error,
                      FileWriteStep* failedStep = nullptr);

}  // namespace bkn
