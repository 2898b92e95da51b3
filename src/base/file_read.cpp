#include "base/file_read.h"

#include <cerrno>
#include <algorithm>
#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bkn {

namespace {

// Closes the descriptor however the read ends.
struct FileHandle {
    int fd = -1;
    ~FileHandle() {
        if (fd >= 0) ::close(fd);
    }
};

// Reads up to maxBytes; past it the whole read fails unless cut is set, which keeps the first maxBytes.
bool readBounded(const std::string& path, std::string& bytes, std::string& error, size_t maxBytes, bool cut) {
    bytes.clear();
    // Non-blocking, so that opening a FIFO returns at once instead of waiting
    // for a writer; the kind check below then refuses it.
    FileHandle file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    struct stat status {};
    if (file.fd < 0 || ::fstat(file.fd, &status) != 0) {
        error = "cannot open " + path;
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "cannot open " + path + ": not a regular file";
        return false;
    }
    auto tooLarge = [&] {
        bytes.clear();
        bytes.shrink_to_fit();
        error = "cannot read " + path + ": larger than " + std::to_string(maxBytes >> 20) + " MB";
        return false;
    };
    if (!cut && status.st_size > 0 && uint64_t(status.st_size) > uint64_t(maxBytes)) return tooLarge();
    // Otherwise the size is a hint only: files under /proc say 0 and still hold text.
    if (status.st_size > 0) bytes.reserve(size_t(std::min<uint64_t>(uint64_t(status.st_size), maxBytes)));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(file.fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            bytes.clear();
            error = "cannot read " + path;
            return false;
        }
        if (bytes.size() + size_t(got) > maxBytes) {
            if (!cut) return tooLarge();
            bytes.append(buffer, maxBytes - bytes.size());
            break;
        }
        bytes.append(buffer, size_t(got));
    }
    return true;
}

}  // namespace

bool readRegularFile(const std::string& path, std::string& bytes, std::string& error, size_t maxBytes) {
    return readBounded(path, bytes, error, maxBytes, false);
}

bool readRegularFilePrefix(const std::string& path, std::string& bytes, std::string& error, size_t maxBytes) {
    return readBounded(path, bytes, error, maxBytes, true);
}

}  // namespace bkn
