/*
 * Binds a loopback socket in the constructor and serves it from a single background thread, while
 * the test thread sets the answer and reads back what arrived. A connection is accepted, read
 * until the request is whole, recorded, then answered, held or dropped by the mode in force at
 * that moment, and closed. The answer's text is built last, so a status or body set during a hold
 * still reaches the held client. One mutex guards what the two threads share, apart from the two
 * atomic flags that the waiting loops poll. Check running() before using the port, since a failed
 * set-up leaves no thread.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the upload tests: one thread accepts
// one connection at a time, keeps each request (method, path, headers, body)
// and answers with the status and body the test set. It can also hold a
// request unanswered until released, or close the connection without a word.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bkn::test {

// The path is the raw text between the first two spaces of the request line, so a query string
// stays in it. A header sent twice keeps its last value.
struct ReceivedRequest {
    std::string                        method;
    std::string                        path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string                        body;
};

// listener_ and port_ are written before the thread starts and so need no lock; the mode, the
// answer's parts and the request list change while it runs and do.
class LocalHttpServer {
public:
    enum class Mode {
        Answer,     // the status and body set
        Hold,       // nothing until release(), then the status and body set
        HangUp,     // the connection closed without an answer
    };

    // A failed step returns early with port_ still 0 and no thread started; the destructor copes
    // with that half-built state.
    LocalHttpServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;  // any free port
        socklen_t length = sizeof address;
        // getsockname must follow bind: it replaces the 0 in address with the port the system
        // picked.
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port_ = ntohs(address.sin_port);
        // Started last, and in the body rather than an initialiser, so the flags and the mutex
        // declared after thread_ already exist when serve() uses them.
        thread_ = std::thread([this] { serve(); });
    }
    // The order matters: the flag ends the loops, the join waits for them, and only then is the
    // socket closed, so the thread does not poll a descriptor that is gone. An idle server notices
    // the flag within about 50 ms.
    ~LocalHttpServer() {
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
    }
    // The thread holds this object's address, so a copy would have no thread of its own and would
    // close the same socket again.
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    bool        running() const { return port_ != 0; }
    int         port() const { return port_; }
    // The path is appended as it stands and must bring its own leading slash.
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // extraHeaders: whole lines, each ending in "\r\n".
    void setAnswer(int status, const std::string& body, const std::string& extraHeaders = "") {
        // The three parts change under one lock, so an answer cannot mix an old status with a new
        // body.
        std::lock_guard<std::mutex> lock(mutex_);
        status_ = status;
        body_ = body;
        extraHeaders_ = extraHeaders;
    }
    void setMode(Mode mode) {
        // Affects requests recorded from now on; one already held keeps the mode it was recorded
        // with.
        std::lock_guard<std::mutex> lock(mutex_);
        mode_ = mode;
    }
    // Lets a held request have its answer.
    void release() { released_ = true; }

    // Returns a copy, because the server thread may append to the list as soon as the lock is
    // gone.
    std::vector<ReceivedRequest> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // A request counts once it is read whole, before its answer, so a test can wait for the count
    // to rise and know that a held request has arrived.
    size_t requestCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_.size();
    }

    // A port on 127.0.0.1 that nothing listens on (free a moment ago).
    static int closedPort() {
        // Bound but not put to listening: that is enough to be given a free port number, and a
        // connection to it is refused once the socket is closed.
        const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Stays 0 when a step fails, which callers can tell from a real port.
        int port = 0;
        if (probe >= 0 && ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        if (probe >= 0) ::close(probe);
        return port;
    }

private:
    // Waits up to 50 ms for fd to be readable, so that a stop is seen soon.
    static bool readable(int fd) {
        pollfd entry{fd, POLLIN, 0};
        // A timeout gives 0 and an error -1, and both read as not readable. A closed peer does
        // count as readable, so the recv that follows sees the end.
        return ::poll(&entry, 1, 50) > 0;
    }

    void serve() {
        while (!stopping_) {
            if (!readable(listener_)) continue;
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            // The client may have gone between poll and accept; the loop just waits for the next
            // one.
            if (connection < 0) continue;
            handle(connection);
            ::close(connection);
        }
    }

    void sendAll(int fd, const std::string& bytes) {
        size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed connection into an error return instead of a SIGPIPE that would end the
            // test program.
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += size_t(n);
        }
    }

    // Reads one request; false when the client went away or the server stops first.
    bool readRequest(int fd, ReceivedRequest& request) {
        std::string bytes;
        // npos means that the blank line ending the headers has not arrived yet. Without a
        // Content-Length the body length stays 0, so "GET /a HTTP/1.1" and its blank line are
        // complete at 15 + 4 = 19 bytes.
        size_t headerEnd = std::string::npos;
        size_t bodyLength = 0;
        char buffer[65536];
        for (;;) {
            if (headerEnd == std::string::npos) {
                headerEnd = bytes.find("\r\n\r\n");
                if (headerEnd != std::string::npos) {
                    parseHead(bytes.substr(0, headerEnd), request);
                    const auto length = request.headers.find("content-length");
                    if (length != request.headers.end()) bodyLength = std::strtoull(length->second.c_str(), nullptr, 10);
                    const auto expect = request.headers.find("expect");
                    // A client that sends Expect holds its body back until it sees this interim
                    // answer, so without it the upload would stall.
                    if (expect != request.headers.end()) sendAll(fd, "HTTP/1.1 100 Continue\r\n\r\n");
                }
            }
            if (headerEnd != std::string::npos && bytes.size() >= headerEnd + 4 + bodyLength) {
                request.body = bytes.substr(headerEnd + 4, bodyLength);
                return true;
            }
            if (stopping_) return false;
            // Nothing arrived within the wait: go round again, mainly to look at stopping_.
            if (!readable(fd)) continue;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            bytes.append(buffer, size_t(n));
        }
    }

    static void parseHead(const std::string& head, ReceivedRequest& request) {
        size_t lineEnd = head.find("\r\n");
        const std::string first = head.substr(0, lineEnd);
        const size_t space = first.find(' ');
        const size_t space2 = first.find(' ', space + 1);
        request.method = first.substr(0, space);
        // For "POST /up HTTP/1.1" the spaces are at 4 and 8, so the path is the 8 - 4 - 1 = 3
        // characters from 5: "/up".
        request.path = first.substr(space + 1, space2 - space - 1);
        while (lineEnd != std::string::npos) {
            const size_t start = lineEnd + 2;
            lineEnd = head.find("\r\n", start);
            const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
            const size_t colon = line.find(':');
            // lineEnd has already moved to the next line, so skipping a line without a colon
            // cannot loop for ever.
            if (colon == std::string::npos) continue;
            std::string name = line.substr(0, colon);
            // tolower is undefined for negative values, so each character passes through unsigned
            // char.
            std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
            const size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request.headers[name] = valueStart == std::string::npos ? "" : line.substr(valueStart);
        }
    }

    void handle(int fd) {
        ReceivedRequest request;
        if (!readRequest(fd, request)) return;
        Mode mode;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Recorded before the mode acts, so that dropped and held requests show up in
            // requests() too.
            requests_.push_back(request);
            mode = mode_;
        }
        if (mode == Mode::HangUp) return;
        // Waits without the mutex; holding it here would block the test's setAnswer() and
        // requests() calls.
        if (mode == Mode::Hold)
            while (!released_ && !stopping_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (stopping_) return;
        std::string answer;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // The length is counted from the body under the same lock, so the two agree.
            // Connection: close tells the client not to reuse a connection that ends after one
            // answer.
            answer = "HTTP/1.1 " + std::to_string(status_) + " Answer\r\nContent-Type: text/plain\r\n" + extraHeaders_ +
                     "Content-Length: " + std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
        }
        sendAll(fd, answer);
    }

    int                          listener_ = -1;
    int                          port_ = 0;
    std::thread                  thread_;
    std::atomic<bool>            stopping_{false};
    // Nothing sets it back: after one release(), later requests in Hold mode are answered at once.
    std::atomic<bool>            released_{false};
    // Mutable so that the const readers can lock it.
    mutable std::mutex           mutex_;
    Mode                         mode_ = Mode::Answer;
    int                          status_ = 201;
    std::string                  body_;
    std::string                  extraHeaders_;
    std::vector<ReceivedRequest> requests_;
};

}  // namespace bkn::test
