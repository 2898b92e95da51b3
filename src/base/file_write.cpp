#include "base/file_write.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace bkn {

namespace file_write {

// The system's words on an error number, safe on any thread (caches are written from workers); a call
// that failed without one is taken as an I/O error.
std::string systemText(const int code) { return std::generic_category().message(code != 0 ? code : EIO); }

// All of bytes, after short writes and interruptions; false with errno set.
bool writeAll(const int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(fd, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = EIO;  // no progress and no reason: it would loop for ever
            return false;
        }
        bytes.remove_prefix(size_t(put));
    }
    return true;
}

// A device or a file system that can't sync has nothing more to put on the disk.
bool syncAll(const int fd) {
    while (::fsync(fd) != 0) {
        if (errno == EINTR) continue;
        return errno == EINVAL || errno == EROFS || errno == ENOTSUP;
    }
    return true;
}

}  // namespace file_write

bool replaceFileBytes(const std::string& path, const std::span<const std::string_view> pieces,
                      const FileWriteSpec& spec, std::string& error, FileWriteStep* const failedStep) {
    const auto fail = [&](const FileWriteStep step, const int code) {
        error = file_write::systemText(code);
        if (failedStep != nullptr) *failedStep = step;
        return false;
    };
    // An empty path would make the temporary file in the working folder under the suffix alone.
    if (path.empty()) return fail(FileWriteStep::Create, ENOENT);
    const std::string temporary = path + spec.suffix;
    // Non-blocking, so that a FIFO at the temporary name fails at once instead of waiting for a reader.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0) return fail(FileWriteStep::Create, errno);  // nothing of ours to take away

    // A full disk may show only at the sync or the close: the first failing call gives the reason.
    int failure = 0;
    for (const std::string_view piece : pieces) {
        if (file_write::writeAll(fd, piece)) continue;
        failure = errno != 0 ? errno : EIO;
        break;
    }
    if (failure == 0 && spec.sync && !file_write::syncAll(fd)) failure = errno != 0 ? errno : EIO;
    // After an interrupted close the descriptor is gone all the same, and the data went through.
    if (::close(fd) != 0 && errno != EINTR && failure == 0) failure = errno != 0 ? errno : EIO;
    if (failure != 0) {
        ::unlink(temporary.c_str());  // a partial copy would only fill the disk
        return fail(FileWriteStep::Write, failure);
    }
    // Beside the file, so this is a rename on one volume, never a copy.
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int code = errno;
        ::unlink(temporary.c_str());
        return fail(FileWriteStep::Replace, code);
    }
    return true;
}

bool replaceFileBytes(const std::string& path, const std::string_view bytes, const FileWriteSpec& spec,
                      std::string& error, FileWriteStep* const failedStep) {
    return replaceFileBytes(path, std::span<const std::string_view>(&bytes, 1), spec, error, failedStep);
}

}  // namespace bkn
