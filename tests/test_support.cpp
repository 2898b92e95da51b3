/*
 * Puts the process into a known state for a test and undoes it afterwards: a folder, a locale or
 * an environment variable is set up in a constructor and put back or removed in the destructor.
 * The data helpers fill such a folder through its write or by copying the shipped one. The last
 * helper forks a child under a file size limit and gets its result back over a pipe.
 */
#include "test_support.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bkn::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    root = fs::temp_directory_path() /
           ("bkn-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A run that died earlier may have had the same process id and left files here.
    fs::remove_all(root);
    fs::create_directories(root);
}

LocaleScope::LocaleScope(const char* name) {
    // A null name only asks for the current locale. The next setlocale may overwrite the returned
    // text, so it is copied first.
    if (const char* was = std::setlocale(LC_ALL, nullptr)) previous_ = was;
    active = std::setlocale(LC_ALL, name) != nullptr;
}

LocaleScope::~LocaleScope() { std::setlocale(LC_ALL, previous_.c_str()); }

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) {
        had_ = true;
        old_ = old;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_)
        setenv(name_.c_str(), old_.c_str(), 1);
    else
        unsetenv(name_.c_str());
}

TempDir::~TempDir() {
    // The error_code form reports a failure instead of throwing, which in a destructor would end
    // the program.
    std::error_code ec;
    fs::remove_all(root, ec);
}

std::string TempDir::write(const std::string& relative, const std::string& text) const {
    fs::path p = root / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << text;
    return p.string();
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string sourceDir() { return BKN_SOURCE_DIR; }
std::string shippedDataDir() { return std::string(BKN_SOURCE_DIR) + "/data"; }

std::string copyShippedData(const TempDir& dir) {
    fs::path target = dir.path() / "data";
    fs::copy(shippedDataDir(), target, fs::copy_options::recursive);
    return target.string();
}

std::string writeMinimalData(const TempDir& dir, const std::string& folder) {
    static const char* const files[] = {
        "sounds.ini",    "voices.ini", "maps.ini",    "models.ini",   "weapons.ini", "units.ini",
        "buildings.ini", "rules.ini",  "terrain.ini", "wildlife.ini", "sky.ini",     "factions.ini",
        "zoning.ini",    "ai.ini",     "prefabs.ini", "citykit.ini",  "kremlin.ini",
    };
    for (const char* name : files) dir.write(folder + "/" + name, "; nothing here\n");
    // write truncates, so these three replace the placeholders from the loop.
    dir.write(folder + "/models.ini", "[Model HQ]\n");
    dir.write(folder + "/buildings.ini", "[Building HQ]\n");
    dir.write(folder + "/rules.ini", "; rules\n[Rules]\nStartBuilding = HQ\n");
    return (dir.path() / folder).string();
}

std::pair<bool, std::string> runWithFileSizeLimit(const uint64_t limit,
                                                  const std::function<std::pair<bool, std::string>()>& work) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {false, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        const auto [ok, text] = work();
        const std::string reply = (ok ? "1" : "0") + text;
        if (write(pipeFds[1], reply.data(), reply.size()) < 0) _exit(2);
        // _exit skips the exit handlers and stream flushing that the child inherited from the test
        // program.
        _exit(0);
    }
    // Reading ends only when no write end is open, so the parent drops its own first.
    close(pipeFds[1]);
    std::string reply;
    char        buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) reply.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    // Waiting comes after reading: a reply larger than the pipe holds would otherwise block the
    // child forever.
    waitpid(child, &status, 0);
    if (reply.empty()) return {false, "the child said nothing"};
    return {reply[0] == '1', reply.substr(1)};
}

}  // namespace bkn::test
