// The session's Transport face: game-traffic lines to and from the turn code.

#include "net/net_clock.h"
#include "net/net_session.h"

#include <algorithm>

namespace bkn {

void NetSession::Adapter::send(const int32_t seat, const std::string& bytes) {
    if (session == nullptr || seat < 0 || size_t(seat) >= session->peers.size()) return;
    const int32_t peer = session->peers[size_t(seat)];
    // The host's own seat has no peer.
    if (peer < 0) return;
    session->link().send(peer, bytes);
}

bool NetSession::Adapter::receive(int32_t& seat, std::string& text) {
    if (session == nullptr) return false;
    if (session->traffic.empty()) session->poll();
    if (session->traffic.empty()) return false;
    auto& oldest = session->traffic.front();
    seat = oldest.first;
    text = std::move(oldest.second);
    session->trafficBytes -= std::min(session->trafficBytes, text.size());
    session->traffic.pop_front();
    return true;
}

double NetSession::Adapter::nowMs() { return double(netNowNs()) / 1e6; }

}  // namespace bkn
