#pragma once
// Small helpers shared by the tests: temporary folders and text files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>

#include "data/folders.h"

namespace bkn::test {

// The program is built with AddressSanitizer, which keeps its own allocator and
// makes large allocations slow.
constexpr bool kAddressSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

// Sets the user folder for one test and clears it afterwards.
class UserFolderScope {
public:
    explicit UserFolderScope(const std::string& path) { setUserFolder(path); }
    ~UserFolderScope() { setUserFolder(""); }
    UserFolderScope(const UserFolderScope&) = delete;
    UserFolderScope& operator=(const UserFolderScope&) = delete;
};

// A locale set for the whole process for the object's life; the previous one comes back.
// active: the system has the locale.
class LocaleScope {
public:
    explicit LocaleScope(const char* name);
    ~LocaleScope();
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

    bool active = false;

private:
    std::string previous_ = "C";
};

// An environment variable set (or unset, for null) for the object's life; the old value comes back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool        had_ = false;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return root; }
    std::string                  str() const { return root.string(); }
    // Writes text to a file below the folder, making folders on the way.
    std::string write(const std::string& relative, const std::string& text) const;

private:
    std::filesystem::path root;
};

std::string sourceDir();  // the repository
// The whole file's bytes; empty when it can't be read.
std::string fileBytes(const std::string& path);
std::string shippedDataDir();

// Copies the shipped data folder into dir/data and returns that path.
std::string copyShippedData(const TempDir& dir);

// Writes the smallest data folder that loads (the 17 required files, one
// structure as the start building) into dir/<folder> and returns its path.
std::string writeMinimalData(const TempDir& dir, const std::string& folder = "data");

// Runs work in a child process whose files can't grow past limit bytes (the
// tests run as root, so file modes can't make a write fail); what work said:
// its result and its text. A child that says nothing gives false.
std::pair<bool, std::string> runWithFileSizeLimit(uint64_t limit,
                                                  const std::function<std::pair<bool, std::string>()>& work);

}  // namespace bkn::test
