#pragma once
// Working pieces shared by the session's sources: the word reader of the
// protocol and the small steps the host and client sides share.

#include "net/net_session.h"

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace bkn::net_session_local {

// Reads a message word by word, split at white space. Once a read fails every
// later read fails too, so a value past a bad one stays as it was.
struct WordReader {
    std::string_view text;
    size_t           pos    = 0;
    bool             failed = false;

    explicit WordReader(std::string_view message) : text(message) {}

    static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

    // The next word; empty, and failed, when there is none.
    std::string_view word() {
        if (failed) return {};
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        if (pos == text.size()) {
            failed = true;
            return {};
        }
        const size_t start = pos;
        while (pos < text.size() && !isSpace(text[pos])) ++pos;
        return text.substr(start, pos - start);
    }

    // A whole word in decimal; out unchanged on failure.
    template <typename Int>
    bool number(Int& out) {
        const std::string_view w = word();
        if (failed) return false;
        Int value{};
        const auto [end, code] = std::from_chars(w.data(), w.data() + w.size(), value);
        if (code != std::errc() || end != w.data() + w.size()) {
            failed = true;
            return false;
        }
        out = value;
        return true;
    }

    // The characters after the last word read, up to the next line feed.
    std::string_view restOfLine() const {
        if (failed) return {};
        const std::string_view rest = text.substr(pos);
        return rest.substr(0, rest.find('\n'));
    }
};

// The side of the protocol this machine speaks: the host's in its lobby and,
// as seat 0, in the match.
inline bool isHostSide(const NetSession& session) {
    return session.role == NetSession::kHosting || (session.role == NetSession::kRunning && session.localSeat == 0);
}

// The client's host peer, or -1 before it is known.
inline int32_t hostPeer(const NetSession& session) { return session.peers.empty() ? -1 : session.peers[0]; }

inline void sendTo(NetSession& session, int32_t peer, const std::string& message) {
    if (peer >= 0) session.link().send(peer, message);
}

// Host: to every client, seat 1 on.
inline void sendToClients(NetSession& session, const std::string& message) {
    for (size_t seat = 1; seat < session.peers.size(); ++seat) sendTo(session, session.peers[seat], message);
}

// The chat queue keeps the newest lines: no one may be reading it.
inline void pushChat(NetSession& session, IncomingChat line) {
    while (session.chat.size() >= kMaxChatQueued) session.chat.pop_front();
    session.chat.push_back(std::move(line));
}

inline bool bitOf(const std::vector<bool>& bits, int32_t index) {
    return index >= 0 && size_t(index) < bits.size() && bits[size_t(index)];
}

// The rules' data fingerprint as HELLO carries it.
std::string dataHashText();
// A build identity up to its first '+'.
std::string_view versionOf(std::string_view build);
// Host, in the lobby: drops the seat, tells every client its seat again, then the lobby.
void            removeLobbySeat(NetSession& session, int32_t seat);
void            handleHostMessage(NetSession& session, int32_t peer, std::string_view command, WordReader& reader);
void            handleClientMessage(NetSession& session, int32_t peer, std::string_view command, WordReader& reader,
                                    const std::string& text);

}  // namespace bkn::net_session_local
