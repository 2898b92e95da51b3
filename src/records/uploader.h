#pragma once
// The outbox: match summaries and bug reports are written as JSON files into a
// folder, and one worker thread posts them to the match-data service, deleting
// what it accepted or refused and keeping the rest for a later pass. Nothing
// is lost when the service cannot be reached, and the caller never waits on
// the network.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace bkn {

// Reports kept in the outbox at most; the oldest go first.
constexpr size_t kOutboxKeep = 50;

// What one POST brought back: the HTTP status, or 0 with the reason when no
// answer came; the first 300 bytes of the body unless the status is 200 or 201.
struct HttpReply {
    int32_t     status = 0;
    std::string reply;
};

// One JSON POST with the user agent "Quillmoor/<version>": proxy from the
// environment, 10 s to resolve and connect, a transfer stalled for 15 s ends,
// certificates checked. Status 0 with "bad URL <address>", "no network",
// "could not connect" or "no answer (error N)".
HttpReply httpPostJson(const std::string& address, const std::string& version, const std::string& body);

// The address without its user, password, query and fragment, for the log.
std::string addressForLog(const std::string& address);
// The host the address names, without user, password or port; empty for no
// address or "none", where nothing is sent.
std::string matchDataHost(const std::string& address);

class Uploader {
public:
    // Shared by the main thread and the worker.
    struct State {
        std::string             outboxPath;
        std::string             version;
        std::string             matchesUrl;  // "none": nothing is sent
        std::string             bugsUrl;
        std::mutex              mutex;       // the flags, lastResult and every write to and listing of the outbox
        std::condition_variable wakeUp;
        bool                    workPending = false;
        bool                    stopRequested = false;
        std::atomic<bool>       done{false};
        std::atomic<int32_t>    lastStatus{0};
        std::atomic<int32_t>    attempts{0};  // finished upload attempts
        std::string             lastResult;
    };

    Uploader() = default;
    ~Uploader();
    Uploader(const Uploader&) = delete;
    Uploader& operator=(const Uploader&) = delete;

    // Once: the outbox folder made, the addresses chosen (BKN_MATCH_URL), the
    // worker started with a first pass at once.
    void        start(const std::string& outboxPath, const std::string& version);
    // Writes the text into the outbox as bug-<ms>-<n>.json or match-<ms>-<n>.json
    // and wakes the worker; true when the file stands under its final name.
    bool        queue(bool isBug, const std::string& json);
    int32_t     attemptCount() const;
    int32_t     lastStatus() const;
    std::string lastResultText() const;
    // Started and the summaries' address is not "none".
    bool        sendingEnabled() const;
    // Stops the worker: joined when it ends within 3 s, else left to end on its own.
    void        shutdown();

private:
    static void workerMain(std::shared_ptr<State> state);
    // One pass over the outbox: bug reports first, each group oldest first.
    static void sendOutbox(State& state);

    std::shared_ptr<State> state_;
    std::thread            worker_;
    uint64_t               nameCounter_ = 0;
};

}  // namespace bkn
