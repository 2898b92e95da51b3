#pragma once
// Reading a whole regular file into memory, bounded, without ever blocking.

#include <cstddef>
#include <cstdio>
#include <string>

namespace bkn {

// No data file (INI text, map picture) is read past this: the largest shipped
// file is a few hundred kilobytes, and a map picture of the biggest map stays
// well below it, so anything larger is a mistake or an attack.
constexpr size_t kMaxDataFileBytes = size_t(64) << 20;

// Reads the file at path into bytes. Only a regular file is read: a missing
// file, a folder, a link loop, a FIFO or a device gives "cannot open <path>";
// a failed read gives "cannot read <path>", a file past maxBytes
// "cannot read <path>: larger than <n> MB".
bool readRegularFile(const std::string& path, std::string& bytes, std::string& error,
                     size_t maxBytes = kMaxDataFileBytes);

// The same, but a longer file gives its first maxBytes bytes.
bool readRegularFilePrefix(const std::string& path, std::string& bytes, std::string& error, size_t maxBytes);

// Closes a file opened with fopen when it goes out of scope.
struct FileCloser {
    std::FILE* file = nullptr;
    ~FileCloser() {
        if (file != nullptr) std::fclose(file);
    }
};

}  // namespace bkn
