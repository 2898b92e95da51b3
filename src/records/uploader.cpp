// The outbox uploader and its worker thread.
//
// Index:
// [SECTION] Outbox files
// [SECTION] Start, queue and status
// [SECTION] Shutdown
// [SECTION] The worker

#include "records/uploader.h"

#include "base/file_read.h"
#include "base/file_write.h"

#include <SDL3/SDL_log.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace bkn {

namespace fs = std::filesystem;

namespace {

// No summary or report leaves the machine until BKN_MATCH_URL names a service.
constexpr const char* kNowhere = "none";

// [SECTION] Outbox files

bool hasJsonExtension(const fs::path& path) { return path.extension().string() == ".json"; }

// The ".json" files of the outbox; a folder that cannot be listed has none.
std::vector<fs::path> listOutbox(const std::string& outboxPath) {
    std::vector<fs::path> paths;
    std::error_code error;
    for (fs::directory_iterator it(outboxPath, error), end; !error && it != end; it.increment(error))
        if (hasJsonExtension(it->path())) paths.push_back(it->path());
    return paths;
}

// Keeps the newest kOutboxKeep reports; a file whose time cannot be read counts as the oldest.
void trimOutbox(const std::string& outboxPath) {
    std::vector<fs::path> paths = listOutbox(outboxPath);
    if (paths.size() <= kOutboxKeep) return;
    std::vector<std::pair<fs::file_time_type, fs::path>> byAge;
    for (fs::path& path : paths) {
        std::error_code error;
        fs::file_time_type time = fs::last_write_time(path, error);
        if (error) time = fs::file_time_type::min();
        byAge.emplace_back(time, std::move(path));
    }
    std::stable_sort(byAge.begin(), byAge.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < byAge.size() - kOutboxKeep; ++i) {
        std::error_code ignored;
        fs::remove(byAge[i].second, ignored);
    }
}

void removeQuietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

void wake(Uploader::State& state) {
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.workPending = true;
    }
    state.wakeUp.notify_all();
}

}  // namespace

// [SECTION] Start, queue and status

Uploader::~Uploader() { shutdown(); }

void Uploader::start(const std::string& outboxPath, const std::string& version) {
    if (state_) return;
    state_ = std::make_shared<State>();
    state_->outboxPath = outboxPath;
    state_->version = version;
    std::error_code ignored;
    fs::create_directories(outboxPath, ignored);
    state_->matchesUrl = kNowhere;
    state_->bugsUrl = kNowhere;
    const char* address = std::getenv("BKN_MATCH_URL");
    if (address && *address) {
        const std::string url = address;
        state_->matchesUrl = url;
        const std::string matches = "/matches";
        if (url.size() > 7 && url.ends_with(matches)) state_->bugsUrl = url.substr(0, url.size() - 7) + "bugs";
    }
    // The log rides in bug reports: no user, password or query in it.
    const std::string where = state_->matchesUrl == kNowhere ? "nowhere (BKN_MATCH_URL=none)"
                                                               : addressForLog(state_->matchesUrl);
    SDL_Log("Uploads to %s (outbox %s)", where.c_str(), outboxPath.c_str());
    worker_ = std::thread(&Uploader::workerMain, state_);
    wake(*state_);
}

bool Uploader::queue(bool isBug, const std::string& json) {
    if (!state_) return false;
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const long long milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count();
    ++nameCounter_;
    const std::string name = std::string(isBug ? "bug-" : "match-") + std::to_string(milliseconds) + "-" +
                             std::to_string(nameCounter_) + ".json";
    const fs::path finalPath = fs::path(state_->outboxPath) / name;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Written as "<name>.part" first: the worker takes ".json" files only, and never a part of one.
        std::string reason;
        if (!replaceFileBytes(finalPath.string(), json, {.suffix = ".part"}, reason)) return false;
        trimOutbox(state_->outboxPath);
    }
    wake(*state_);
    return true;
}

int32_t Uploader::attemptCount() const { return state_ ? state_->attempts.load() : 0; }

int32_t Uploader::lastStatus() const { return state_ ? state_->lastStatus.load() : 0; }

std::string Uploader::lastResultText() const {
    if (!state_) return {};
    std::lock_guard<std::mutex> lock(state_->mutex);
    return state_->lastResult;
}

bool Uploader::sendingEnabled() const { return state_ && state_->matchesUrl != kNowhere; }

// [SECTION] Shutdown

void Uploader::shutdown() {
    if (!worker_.joinable()) {
        state_.reset();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->stopRequested = true;
    }
    state_->wakeUp.notify_all();
    // An upload under way is finished first; one stuck on the network is not
    // waited for longer than 3 s.
    for (int i = 0; i < 30 && !state_->done.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (state_->done.load())
        worker_.join();
    else
        worker_.detach();  // it keeps its own reference to the state
    state_.reset();
}

// [SECTION] The worker

void Uploader::workerMain(std::shared_ptr<State> state) {
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        // Without news, a pass every 10 minutes tries what is left.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        state->wakeUp.wait_until(lock, deadline, [&] { return state->workPending || state->stopRequested; });
        if (state->stopRequested) break;
        state->workPending = false;
        lock.unlock();
        sendOutbox(*state);
        lock.lock();
    }
    lock.unlock();
    state->done.exchange(true);
    state.reset();
}

void Uploader::sendOutbox(State& state) {
    if (state.matchesUrl == kNowhere) return;
    std::vector<fs::path> paths;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        paths = listOutbox(state.outboxPath);
    }
    // By name: bug reports before match summaries, each oldest first.
    std::sort(paths.begin(), paths.end());
    for (const fs::path& path : paths) {
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            if (state.stopRequested) return;
        }
        const std::string name = path.filename().string();
        std::string content, error;
        if (!readRegularFile(path.string(), content, error)) {
            // Kept: it may be readable later, and the trim removes it in time.
            SDL_Log("Upload %s kept: %s", name.c_str(), error.c_str());
            continue;
        }
        if (content.empty()) {
            removeQuietly(path);
            continue;
        }
        const bool isBug = name.starts_with("bug-");
        const std::string& address = isBug ? state.bugsUrl : state.matchesUrl;
        // With no address for bug reports, they wait and the summaries behind them go on.
        if (address == kNowhere) continue;
        const HttpReply answer = httpPostJson(address, state.version, content);
        std::string outcome;
        bool kept = false;
        if (answer.status == 200 || answer.status == 201) {
            removeQuietly(path);
            outcome = "Sent";
            SDL_Log("Uploaded %s", name.c_str());
        } else if (answer.status == 400 || answer.status == 413) {
            removeQuietly(path);
            outcome = "Not accepted (" + std::to_string(answer.status) + "): " + answer.reply;
            SDL_Log("Upload %s refused (%d), dropped: %s", name.c_str(), int(answer.status), answer.reply.c_str());
        } else {
            kept = true;
            outcome = "Will retry later: ";
            if (answer.status != 0) outcome += "HTTP " + std::to_string(answer.status) + " ";
            outcome += answer.reply;
            SDL_Log("Upload %s: %s", name.c_str(), outcome.c_str());
        }
        {
            std::lock_guard<std::mutex> lock(state.mutex);
            state.lastResult = outcome;
            state.lastStatus.exchange(answer.status);
            state.attempts.fetch_add(1);
        }
        if (kept) return;
    }
}

}  // namespace bkn
