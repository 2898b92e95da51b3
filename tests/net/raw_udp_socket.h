#pragma once
// A plain UDP socket on 127.0.0.1 for tests that speak to a link byte by byte,
// the link's datagram layout, and a pump loop bounded in count and time.

#include "net/udp_link.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace bkn::test {

constexpr uint32_t kLoopbackIp = 0x7F000001;

class RawUdpSocket {
public:
    RawUdpSocket() {
        fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        if (fd < 0) return;
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
        sockaddr_in local{};
        local.sin_family      = AF_INET;
        local.sin_addr.s_addr = htonl(kLoopbackIp);
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) return;
        socklen_t size = sizeof local;
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
        port = ntohs(local.sin_port);
    }
    ~RawUdpSocket() {
        if (fd >= 0) ::close(fd);
    }
    RawUdpSocket(const RawUdpSocket&)            = delete;
    RawUdpSocket& operator=(const RawUdpSocket&) = delete;

    UdpAddress address() const { return {kLoopbackIp, port}; }

    void sendTo(uint16_t toPort, const std::string& bytes) const {
        sockaddr_in to{};
        to.sin_family      = AF_INET;
        to.sin_addr.s_addr = htonl(kLoopbackIp);
        to.sin_port        = htons(toPort);
        (void)::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    // The next datagram that has come in; false when none has.
    bool take(std::string& bytes) const {
        char buffer[65536];
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0) return false;
        bytes.assign(buffer, size_t(got));
        return true;
    }

    int      fd   = -1;
    uint16_t port = 0;
};

// A datagram of the local link: marker, type, link id and sequence little-endian, payload.
inline std::string linkDatagram(char type, uint32_t linkId, uint32_t sequence, const std::string& payload = "") {
    std::string out{char(0x42), type};
    for (const uint32_t value : {linkId, sequence})
        for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(value >> (8 * i))));
    return out + payload;
}

// Calls step until done holds, at most 20000 times and 5 s; whether done holds.
// Loopback datagrams arrive at once, so the loop normally ends on its first turns.
template <class Step, class Done>
bool pumpUntil(Step step, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < 20000 && std::chrono::steady_clock::now() < end; ++i) {
        step();
        if (done()) return true;
        std::this_thread::yield();
    }
    return done();
}

}  // namespace bkn::test
