// The outbox uploader against a local HTTP server: what one POST sends and
// brings back, where each kind of report goes, which files are sent, dropped
// or kept, the outbox's names and bound, and a shutdown that never hangs.

#include "records/uploader.h"

#include "local_http_server.h"
#include "test_support.h"

#include <SDL3/SDL_log.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bkn::uploader_test {

namespace fs = std::filesystem;

// ---------------------------------------------------------------------------
// Helpers
// ---------------------------------------------------------------------------

// SDL log lines from any thread, kept while the object lives. Whatever logs
// through it must have ended before it goes.
class LogCapture {
public:
    LogCapture() {
        SDL_GetLogOutputFunction(&previous_, &previousData_);
        SDL_SetLogOutputFunction(&LogCapture::keep, this);
    }
    ~LogCapture() { SDL_SetLogOutputFunction(previous_, previousData_); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    bool has(const std::string& line) const {
        const std::vector<std::string> all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }

private:
    static void keep(void* self, int, SDL_LogPriority, const char* message) {
        auto* capture = static_cast<LogCapture*>(self);
        std::lock_guard<std::mutex> lock(capture->mutex_);
        capture->lines_.emplace_back(message);
    }
    mutable std::mutex       mutex_;
    std::vector<std::string> lines_;
    SDL_LogOutputFunction    previous_ = nullptr;
    void*                    previousData_ = nullptr;
};

// Waits for the worker: true once done() holds, false after 20 s.
bool waitFor(const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The names of every file in a folder, sorted.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Every test has a fresh outbox, and a proxy set for the machine never comes
// between the uploader and the local server.
class UploaderTest : public ::testing::Test {
protected:
    test::ScopedEnv noProxy{"no_proxy", "127.0.0.1"};
    test::ScopedEnv noProxyUpper{"NO_PROXY", "127.0.0.1"};
    test::TempDir   dir;

    fs::path    outbox() const { return dir.path() / "outbox"; }
    std::string outboxText() const { return outbox().string(); }
    // Files placed before the start, for the first pass.
    void place(const std::string& name, const std::string& text) const {
        fs::create_directories(outbox());
        writeFile(outbox() / name, text);
    }
};

// ---------------------------------------------------------------------------
// One POST
// ---------------------------------------------------------------------------

using HttpPostJson = UploaderTest;

TEST_F(HttpPostJson, SendsTheUserAgentTheContentTypeAndTheWholeBodyToThePath) {
    test::LocalHttpServer server;
    ASSERT_TRUE(server.running());
    // Long enough that a client would otherwise ask for "100 Continue" first.
    const std::string body = "{\"name\":\"R\xC3\xA9gis\",\"pad\":\"" + std::string(5000, 'p') + "\"}";
    const HttpReply answer = httpPostJson(server.url("/api/matches"), "0.22a", body);
    EXPECT_EQ(answer.status, 201);
    const std::vector<test::ReceivedRequest> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const test::ReceivedRequest& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/matches");
    EXPECT_EQ(request.headers.at("user-agent"), "Quillmoor/0.22a");
    EXPECT_EQ(request.headers.at("content-type"), "application/json");
    EXPECT_EQ(request.headers.count("expect"), 0u);
    EXPECT_EQ(request.body, body);
}

TEST_F(HttpPostJson, TheReplyIsKeptOnlyForOtherStatusesAndCutAt300Bytes) {
    struct Case {
        const char* name;
        int         status;
        std::string body;
        std::string extraHeaders;
        std::string reply;
    };
    const std::string long1000(1000, 'e');
    const std::string endless(200000, 's');  // read only to about 2 KB
    const Case cases[] = {
        {"201 created", 201, "created", "", ""},
        {"200 ok", 200, "fine", "", ""},
        {"400 with a short body", 400, "bad field \"seed\"", "", "bad field \"seed\""},
        {"413 with a long body", 413, long1000, "", long1000.substr(0, 300)},
        {"500 with an empty body", 500, "", "", ""},
        {"500 with a body far past the read", 500, endless, "", endless.substr(0, 300)},
        {"302 is not followed", 302, "moved", "Location: /elsewhere\r\n", "moved"},
    };
    for (const Case& c : cases) {
        test::LocalHttpServer server;
        ASSERT_TRUE(server.running());
        server.setAnswer(c.status, c.body, c.extraHeaders);
        const HttpReply answer = httpPostJson(server.url("/m"), "0.22a", "{}");
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.reply, c.reply) << c.name;
        EXPECT_EQ(server.requestCount(), 1u) << c.name;
    }
}

TEST_F(HttpPostJson, StatusZeroWithTheReasonWhenNoAnswerComes) {
    test::LocalHttpServer hangUp;
    ASSERT_TRUE(hangUp.running());
    hangUp.setMode(test::LocalHttpServer::Mode::HangUp);
    const std::string closed = "http://127.0.0.1:" + std::to_string(test::LocalHttpServer::closedPort()) + "/m";
    const std::string ftp = "ftp://127.0.0.1:" + std::to_string(hangUp.port()) + "/m";
    struct Case {
        std::string address;
        std::string reply;
    };
    const Case cases[] = {
        {"", "bad URL "},
        {"not an address", "bad URL not an address"},
        {"http://", "bad URL http://"},
        {ftp, "bad URL " + ftp},
        {"file:///etc/hostname", "bad URL file:///etc/hostname"},
        // The reason reaches the log and the report screen: no credentials or query in it.
        {"ftp://u:secret@127.0.0.1/m?key=k", "bad URL ftp://127.0.0.1/m"},
        {closed, "could not connect"},
        // The connection closed without a word: libcurl's "got nothing".
        {hangUp.url("/m"), "no answer (error 52)"},
    };
    for (const Case& c : cases) {
        const HttpReply answer = httpPostJson(c.address, "0.22a", "{}");
        EXPECT_EQ(answer.status, 0) << c.address;
        EXPECT_EQ(answer.reply, c.reply) << c.address;
    }
    EXPECT_EQ(hangUp.requestCount(), 1u);  // not the ftp address
}

TEST(AddressForLog, LeavesOutUserPasswordQueryAndFragment) {
    struct Case {
        const char* address;
        const char* shown;
    };
    const Case cases[] = {
        {"https://u:secret@h/m?key=k", "https://h/m"},
        {"https://h/api/matches", "https://h/api/matches"},
        {"https://user@h:8443/m", "https://h:8443/m"},
        {"https://u:p@ss@h/m", "https://h/m"},
        {"https://h/a@b/m", "https://h/a@b/m"},
        {"https://h/m#part", "https://h/m"},
        {"https://u:p@h?key=k", "https://h"},
        {"http://h", "http://h"},
        {"none", "none"},
        {"u:p@h/m?key=k", "h/m"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(addressForLog(c.address), c.shown) << c.address;
}

// ---------------------------------------------------------------------------
// Where reports go
// ---------------------------------------------------------------------------

using UploaderAddress = UploaderTest;

TEST_F(UploaderAddress, NoAddressSendsNothingAndSaysSo) {
    const char* const values[] = {nullptr, "", "none"};
    for (const char* value : values) {
        const std::string label = value ? std::string("\"") + value + "\"" : "unset";
        test::TempDir   folder;
        const std::string path = (folder.path() / "outbox").string();
        test::ScopedEnv url("BKN_MATCH_URL", value);
        LogCapture      log;
        {
            Uploader uploader;
            uploader.start(path, "0.22a");
            EXPECT_FALSE(uploader.sendingEnabled()) << label;
            EXPECT_TRUE(uploader.queue(true, "{\"bug\":1}")) << label;
            EXPECT_TRUE(uploader.queue(false, "{\"match\":1}")) << label;
            EXPECT_EQ(uploader.attemptCount(), 0) << label;
            uploader.shutdown();
        }
        EXPECT_EQ(namesIn(path).size(), 2u) << label;
        EXPECT_EQ(log.lines(), std::vector<std::string>{"Uploads to nowhere (BKN_MATCH_URL=none) (outbox " + path + ")"})
            << label;
    }
}

TEST_F(UploaderAddress, TheStartLineShowsNoCredentialsOrQuery) {
    const std::string port = std::to_string(test::LocalHttpServer::closedPort());
    const std::string address = "http://u:secret@127.0.0.1:" + port + "/m?key=k";
    test::ScopedEnv url("BKN_MATCH_URL", address.c_str());
    LogCapture      log;
    {
        Uploader uploader;
        uploader.start(outboxText(), "0.22a");
        EXPECT_TRUE(uploader.sendingEnabled());
        uploader.shutdown();
    }
    EXPECT_EQ(log.lines(),
              std::vector<std::string>{"Uploads to http://127.0.0.1:" + port + "/m (outbox " + outboxText() + ")"});
    EXPECT_TRUE(fs::is_directory(outbox()));
}

TEST_F(UploaderAddress, MatchesGivesBugsAndAnyOtherAddressKeepsBugReports) {
    struct Case {
        const char*              path;       // of BKN_MATCH_URL
        std::vector<std::string> requested;  // paths, in order
        std::vector<std::string> left;       // in the outbox afterwards
    };
    const Case cases[] = {
        {"/api/matches", {"/api/bugs", "/api/matches"}, {}},
        {"/matches", {"/bugs", "/matches"}, {}},
        // Bug reports wait for an address of their own; the summary behind them goes.
        {"/collect", {"/collect"}, {"bug-1700000000000-1.json"}},
        {"/api/Matches", {"/api/Matches"}, {"bug-1700000000000-1.json"}},
    };
    for (const Case& c : cases) {
        test::LocalHttpServer server;
        ASSERT_TRUE(server.running());
        test::TempDir   folder;
        const fs::path  path = folder.path() / "outbox";
        fs::create_directories(path);
        writeFile(path / "bug-1700000000000-1.json", "{\"bug\":1}");
        writeFile(path / "match-1700000000000-2.json", "{\"match\":1}");
        const std::string address = server.url(c.path);
        test::ScopedEnv url("BKN_MATCH_URL", address.c_str());
        Uploader        uploader;
        uploader.start(path.string(), "0.22a");
        EXPECT_TRUE(waitFor([&] { return uploader.attemptCount() == int32_t(c.requested.size()); })) << c.path;
        EXPECT_TRUE(waitFor([&] { return namesIn(path) == c.left; })) << c.path;
        uploader.shutdown();
        std::vector<std::string> requested;
        for (const test::ReceivedRequest& request : server.requests()) requested.push_back(request.path);
        EXPECT_EQ(requested, c.requested) << c.path;
    }
}

// ---------------------------------------------------------------------------
// The outbox
// ---------------------------------------------------------------------------

using UploaderOutbox = UploaderTest;

TEST_F(UploaderOutbox, WithoutStartNothingIsQueuedAndShutdownReturnsAtOnce) {
    Uploader uploader;
    EXPECT_FALSE(uploader.queue(false, "{}"));
    EXPECT_FALSE(uploader.queue(true, "{}"));
    EXPECT_EQ(uploader.attemptCount(), 0);
    EXPECT_EQ(uploader.lastStatus(), 0);
    EXPECT_EQ(uploader.lastResultText(), "");
    EXPECT_FALSE(uploader.sendingEnabled());
    const auto before = std::chrono::steady_clock::now();
    uploader.shutdown();
    // Well below the three seconds a busy worker is given, with room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(2000));
    EXPECT_FALSE(fs::exists(outbox()));
}

TEST_F(UploaderOutbox, EachQueueGetsANameOfItsOwnAndTheTextAsGiven) {
    test::ScopedEnv url("BKN_MATCH_URL", "none");
    Uploader        uploader;
    uploader.start(outboxText(), "0.22a");
    // Queued back to back, usually within one millisecond: the counter tells them apart.
    const std::string texts[] = {"{\"a\":1}", "{\"b\":2}", "{\"c\":\"\xC3\xA9\\t\"}"};
    ASSERT_TRUE(uploader.queue(false, texts[0]));
    ASSERT_TRUE(uploader.queue(false, texts[1]));
    ASSERT_TRUE(uploader.queue(true, texts[2]));
    uploader.shutdown();
    const std::vector<std::string> names = namesIn(outbox());
    ASSERT_EQ(names.size(), 3u);
    const std::regex form(R"((bug|match)-([1-9][0-9]{12})-([0-9]+)\.json)");
    const char* const expected[][2] = {{"bug", "3"}, {"match", "1"}, {"match", "2"}};
    for (size_t i = 0; i < names.size(); ++i) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(names[i], parts, form)) << names[i];
        EXPECT_EQ(parts[1].str(), expected[i][0]) << names[i];
        EXPECT_EQ(parts[3].str(), expected[i][1]) << names[i];
    }
    EXPECT_EQ(test::fileBytes((outbox() / names[0]).string()), texts[2]);
    EXPECT_EQ(test::fileBytes((outbox() / names[1]).string()), texts[0]);
    EXPECT_EQ(test::fileBytes((outbox() / names[2]).string()), texts[1]);
}

TEST_F(UploaderOutbox, BackToBackQueuesGetNamesOfTheirOwn) {
    test::ScopedEnv url("BKN_MATCH_URL", "none");
    Uploader        uploader;
    uploader.start(outboxText(), "0.22a");
    const auto now = [] {
        const auto since = std::chrono::system_clock::now().time_since_epoch();
        return std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    };
    // Forty back to back (below the outbox's bound). Whether any share a millisecond
    // depends on the machine; the counter tells them apart either way.
    const long long first = now();
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(uploader.queue(false, "{}"));
    const long long last = now();
    uploader.shutdown();
    const std::vector<std::string> names = namesIn(outbox());
    ASSERT_EQ(names.size(), 40u);
    const std::regex   form(R"(match-([0-9]+)-([0-9]+)\.json)");
    std::set<int> counters;
    for (const std::string& name : names) {
        std::smatch parts;
        ASSERT_TRUE(std::regex_match(name, parts, form)) << name;
        const long long time = std::stoll(parts[1].str());
        EXPECT_GE(time, first) << name;
        EXPECT_LE(time, last) << name;
        counters.insert(std::stoi(parts[2].str()));
    }
    EXPECT_EQ(counters.size(), 40u);
    EXPECT_EQ(*counters.begin(), 1);
    EXPECT_EQ(*counters.rbegin(), 40);
}

TEST_F(UploaderOutbox, FiftyOneFilesLeaveTheFiftyNewestAndOtherFilesUntouched) {
    test::ScopedEnv url("BKN_MATCH_URL", "none");
    // Fifty reports whose times run against their names: the oldest has the last name.
    const auto now = fs::file_time_type::clock::now();
    for (int i = 0; i < 50; ++i) {
        const std::string name = "match-" + std::to_string(1700000000000 + i) + "-1.json";
        place(name, "{}");
        fs::last_write_time(outbox() / name, now - std::chrono::hours(100 - i));
    }
    fs::last_write_time(outbox() / "match-1700000000049-1.json", now - std::chrono::hours(200));
    place("match-1-1.json.part", "{");
    place("old.JSON", "{}");
    place("notes.txt", "");
    fs::last_write_time(outbox() / "match-1-1.json.part", now - std::chrono::hours(300));
    Uploader uploader;
    uploader.start(outboxText(), "0.22a");
    ASSERT_TRUE(uploader.queue(false, "{\"new\":1}"));
    uploader.shutdown();
    const std::vector<std::string> names = namesIn(outbox());
    EXPECT_EQ(names.size(), 53u);
    size_t json = 0;
    for (const std::string& name : names) json += fs::path(name).extension() == ".json";
    EXPECT_EQ(json, 50u);
    EXPECT_FALSE(fs::exists(outbox() / "match-1700000000049-1.json"));
    EXPECT_TRUE(fs::exists(outbox() / "match-1700000000000-1.json"));
    EXPECT_TRUE(fs::exists(outbox() / "match-1-1.json.part"));
    EXPECT_TRUE(fs::exists(outbox() / "old.JSON"));
    EXPECT_TRUE(fs::exists(outbox() / "notes.txt"));
}

TEST_F(UploaderOutbox, AnOutboxThatCannotBeMadeRefusesEveryQueue) {
    test::ScopedEnv url("BKN_MATCH_URL", "none");
    writeFile(dir.path() / "blocked", "a file where the folder would go");
    Uploader uploader;
    uploader.start((dir.path() / "blocked" / "outbox").string(), "0.22a");
    EXPECT_FALSE(uploader.queue(false, "{}"));
    EXPECT_FALSE(uploader.queue(true, "{}"));
    uploader.shutdown();
}

// ---------------------------------------------------------------------------
// Sending
// ---------------------------------------------------------------------------

using UploaderSending = UploaderTest;

TEST_F(UploaderSending, SentAndRefusedFilesGoOtherAnswersStay) {
    struct Case {
        const char* name;
        int         status;  // 0: nothing listens
        std::string body;
        std::string outcome;
        bool        kept;
        std::string logged;  // after the file name
    };
    const std::string long1000(1000, 'r');
    const Case cases[] = {
        {"201", 201, "created", "Sent", false, ""},
        {"200", 200, "", "Sent", false, ""},
        {"400", 400, "bad field", "Not accepted (400): bad field", false, " refused (400), dropped: bad field"},
        {"413", 413, "too large", "Not accepted (413): too large", false, " refused (413), dropped: too large"},
        {"500", 500, "busy", "Will retry later: HTTP 500 busy", true, ": Will retry later: HTTP 500 busy"},
        {"503 long", 503, long1000, "Will retry later: HTTP 503 " + long1000.substr(0, 300), true,
         ": Will retry later: HTTP 503 " + long1000.substr(0, 300)},
        {"closed port", 0, "", "Will retry later: could not connect", true, ": Will retry later: could not connect"},
    };
    for (const Case& c : cases) {
        test::LocalHttpServer server;
        ASSERT_TRUE(server.running());
        server.setAnswer(c.status, c.body);
        const std::string address =
            c.status ? server.url("/api/matches")
                     : "http://127.0.0.1:" + std::to_string(test::LocalHttpServer::closedPort()) + "/api/matches";
        test::TempDir     folder;
        const std::string path = (folder.path() / "outbox").string();
        const std::string name = "match-1600000000000-1.json";
        fs::create_directories(path);
        writeFile(fs::path(path) / name, "{\"seed\":1962}");
        test::ScopedEnv   url("BKN_MATCH_URL", address.c_str());
        LogCapture        log;
        Uploader          uploader;
        uploader.start(path, "0.22a");
        EXPECT_TRUE(waitFor([&] { return uploader.attemptCount() == 1; })) << c.name;
        EXPECT_EQ(uploader.lastStatus(), c.status) << c.name;
        EXPECT_EQ(uploader.lastResultText(), c.outcome) << c.name;
        EXPECT_EQ(namesIn(path), c.kept ? std::vector<std::string>{name} : std::vector<std::string>{}) << c.name;
        uploader.shutdown();
        const std::string line = c.status == 200 || c.status == 201 ? "Uploaded " + name : "Upload " + name + c.logged;
        EXPECT_TRUE(log.has(line)) << c.name << ": " << line;
        if (c.status) {
            EXPECT_EQ(server.requests().at(0).body, "{\"seed\":1962}") << c.name;
        }
    }
}

TEST_F(UploaderSending, BugReportsFirstAndAKeptFileEndsThePass) {
    test::LocalHttpServer server;
    ASSERT_TRUE(server.running());
    server.setAnswer(500, "later");
    // The bug report is the newest and still goes first.
    place("match-1600000000000-1.json", "{\"m\":1}");
    place("match-1600000000000-2.json", "{\"m\":2}");
    place("bug-1900000000000-3.json", "{\"b\":3}");
    const std::string address = server.url("/api/matches");
    test::ScopedEnv   url("BKN_MATCH_URL", address.c_str());
    Uploader          uploader;
    uploader.start(outboxText(), "0.22a");
    ASSERT_TRUE(waitFor([&] { return uploader.attemptCount() == 1; }));
    EXPECT_EQ(uploader.lastResultText(), "Will retry later: HTTP 500 later");
    EXPECT_EQ(namesIn(outbox()).size(), 3u);
    // The next queue brings the next pass, which takes everything in order.
    server.setAnswer(201, "");
    ASSERT_TRUE(uploader.queue(false, "{\"m\":4}"));
    EXPECT_TRUE(waitFor([&] { return namesIn(outbox()).empty(); }));
    EXPECT_TRUE(waitFor([&] { return uploader.attemptCount() == 5; }));
    uploader.shutdown();
    std::vector<std::string> sent;
    for (const test::ReceivedRequest& request : server.requests()) sent.push_back(request.path + " " + request.body);
    const std::vector<std::string> expected = {"/api/bugs {\"b\":3}", "/api/bugs {\"b\":3}", "/api/matches {\"m\":1}",
                                               "/api/matches {\"m\":2}", "/api/matches {\"m\":4}"};
    EXPECT_EQ(sent, expected);
}

TEST_F(UploaderSending, AnEmptyFileGoesWithoutAnAttempt) {
    test::LocalHttpServer server;
    ASSERT_TRUE(server.running());
    server.setAnswer(500, "x");
    place("bug-1600000000000-1.json", "");
    place("match-1600000000000-2.json", "{}");
    const std::string address = server.url("/matches");
    test::ScopedEnv   url("BKN_MATCH_URL", address.c_str());
    Uploader          uploader;
    uploader.start(outboxText(), "0.22a");
    ASSERT_TRUE(waitFor([&] { return uploader.attemptCount() == 1; }));
    EXPECT_EQ(namesIn(outbox()), std::vector<std::string>{"match-1600000000000-2.json"});
    EXPECT_EQ(uploader.lastStatus(), 500);
    EXPECT_EQ(uploader.lastResultText(), "Will retry later: HTTP 500 x");
    uploader.shutdown();
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/matches");
}

TEST_F(UploaderSending, UnreadableAndOversizedFilesStayAndThePassGoesOn) {
    test::LocalHttpServer server;
    ASSERT_TRUE(server.running());
    // A folder with a report's name, and a report past the read bound (sparse: no disk used).
    fs::create_directories(outbox() / "bug-1600000000000-1.json");
    place("bug-1600000000000-2.json", "");
    fs::resize_file(outbox() / "bug-1600000000000-2.json", (uintmax_t(64) << 20) + 1);
    place("match-1600000000000-3.json", "{}");
    const std::string address = server.url("/matches");
    test::ScopedEnv   url("BKN_MATCH_URL", address.c_str());
    LogCapture        log;
    Uploader          uploader;
    uploader.start(outboxText(), "0.22a");
    ASSERT_TRUE(waitFor([&] { return uploader.attemptCount() == 1; }));
    EXPECT_EQ(uploader.lastResultText(), "Sent");
    uploader.shutdown();
    EXPECT_EQ(namesIn(outbox()), (std::vector<std::string>{"bug-1600000000000-1.json", "bug-1600000000000-2.json"}));
    EXPECT_EQ(fs::file_size(outbox() / "bug-1600000000000-2.json"), (uintmax_t(64) << 20) + 1);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/matches");
    const std::string big = (outbox() / "bug-1600000000000-2.json").string();
    EXPECT_TRUE(log.has("Upload bug-1600000000000-2.json kept: cannot read " + big + ": larger than 64 MB"));
}

// ---------------------------------------------------------------------------
// Shutdown
// ---------------------------------------------------------------------------

using UploaderShutdown = UploaderTest;

TEST_F(UploaderShutdown, AHangingRequestIsLeftToTheWorkerAfterAbout3Seconds) {
    test::LocalHttpServer server;
    ASSERT_TRUE(server.running());
    server.setMode(test::LocalHttpServer::Mode::Hold);
    const std::string address = server.url("/matches");
    test::ScopedEnv   url("BKN_MATCH_URL", address.c_str());
    Uploader          uploader;
    uploader.start(outboxText(), "0.22a");
    ASSERT_TRUE(uploader.queue(false, "{}"));
    ASSERT_TRUE(waitFor([&] { return server.requestCount() == 1; }));
    const auto before = std::chrono::steady_clock::now();
    uploader.shutdown();
    const auto waited = std::chrono::steady_clock::now() - before;
    // About three seconds, never the request's own ten minutes (room for a busy machine).
    EXPECT_LT(waited, std::chrono::seconds(10));
    EXPECT_GE(waited, std::chrono::milliseconds(2900));
    EXPECT_FALSE(uploader.queue(false, "{}"));
    EXPECT_EQ(namesIn(outbox()).size(), 1u);
    // The detached worker finishes its upload once the server answers.
    server.release();
    EXPECT_TRUE(waitFor([&] { return namesIn(outbox()).empty(); }));
}

TEST_F(UploaderShutdown, AnIdleWorkerIsJoinedAndTheUploaderCanBeDestroyed) {
    test::ScopedEnv url("BKN_MATCH_URL", "none");
    auto uploader = std::make_unique<Uploader>();
    uploader->start(outboxText(), "0.22a");
    uploader->start(outboxText(), "0.22a");  // once only
    EXPECT_TRUE(uploader->queue(false, "{}"));
    uploader.reset();  // the destructor stops the worker
    EXPECT_EQ(namesIn(outbox()).size(), 1u);
}

}  // namespace bkn::uploader_test
