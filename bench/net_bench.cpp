// Multiplayer over loopback. Two sessions on 127.0.0.1, then eight (a host and
// seven clients), each machine on a thread of its own, play the test turn
// driver's scripted match at full speed. Printed: how long a seat's turn takes
// from being sent to being complete at another machine (median and 99th
// percentile), the wire bytes per turn and seat with the link headers' and the
// acknowledgements' shares, and NetSession::poll's time per message taken;
// beside them, in the same run, a bare UDP ping-pong of the same lines between
// two threads, and the same driver and match over two bare UDP sockets. The
// two-machine runs are repeated (--repeat, 5) and the best kept.
//
//   bkn_net_bench [ticks] [--repeat N] [--screens] [data folder]
//   taskset -c 4 tests/with_xvfb.sh build/bench/bkn_net_bench --screens
//
// A machine that has to wait sleeps in poll(2) on its socket, as the ping-pong
// does; nothing spins.
//
// First, the multiplayer screens at 1920 x 1080 on the calling thread: a frame
// of the multiplayer menu whose game browser lists 200 made-up rows, and one of
// the lobby with 8 seats, each beside the menu's frame with nothing listed; for
// reference, the browser's table alone over the menu's backdrop, header and
// title, against those alone. Two tables: the frames only queued, as a
// window's frame queues them but drawn by nobody; then, under an X server
// (tests/with_xvfb.sh), whole frames drawn on the window's renderer and waited
// for. Goal: each drawn screen within 1.5 times the empty menu's frame.
// --screens runs only these.

#include "bench_support.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <SDL3/SDL_video.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/rules.h"
#include "defs/map_def.h"
#include "game/game.h"
#include "net/lockstep.h"
#include "net/loopback_match.h"
#include "net/net_session.h"
#include "net/scripted_match.h"
#include "net/steam_services.h"
#include "net/turn_driver.h"
#include "records/match_staging.h"
#include "render/font.h"
#include "render/gl_api.h"
#include "sim/match_world.h"

namespace net_bench {

using namespace bkn;

// Bytes the link adds to each data datagram, and the size of its acknowledgement.
constexpr double kLinkHeaderBytes = double(kUdpHeaderBytes);

// CPU time of the calling thread, in nanoseconds.
int64_t threadCpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1'000'000'000 + int64_t(t.tv_nsec);
}

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Spread {
    double median = 0.0, p99 = 0.0;
};

Spread spreadOf(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const auto at = [&](double q) { return values[std::min(values.size() - 1, size_t(q * double(values.size())))]; };
    return {at(0.5), at(0.99)};
}

// ---------------------------------------------------------------------------
// The session run
// ---------------------------------------------------------------------------

// The session's adapter with its polls timed, and the lines sent kept for the ping-pong.
class TimedTransport : public Transport {
public:
    explicit TimedTransport(NetSession& session) : session_(session) {}

    void send(int32_t seat, const std::string& bytes) override {
        session_.adapter.send(seat, bytes);
        if (keepLines) sentLines.push_back(bytes);
    }
    bool receive(int32_t& seat, std::string& text) override {
        if (session_.traffic.empty()) {
            const int64_t cpu   = threadCpuNs();
            const int64_t start = nowNs();
            session_.poll();
            const int64_t spent = nowNs() - start;
            const int64_t used  = threadCpuNs() - cpu;
            if (session_.traffic.empty()) {
                idlePollNs += spent;
                ++idlePolls;
            } else {
                busyPollNs += spent;
                busyCpuNs += used;
                ++busyPolls;
                messages += session_.traffic.size();
            }
        }
        return !session_.traffic.empty() && session_.adapter.receive(seat, text);
    }
    double nowMs() override { return session_.adapter.nowMs(); }

    bool                     keepLines = false;
    std::vector<std::string> sentLines;
    int64_t                  busyPollNs = 0, idlePollNs = 0, busyCpuNs = 0;
    uint64_t                 busyPolls = 0, idlePolls = 0, messages = 0;

private:
    NetSession& session_;
};

struct SessionRun {
    bool                      ok = false;
    double                    wallMs = 0.0;
    int32_t                   seats = 0;
    uint64_t                  turns = 0;
    std::vector<double>       hostHopMs;    // one hop: host to client or client to host
    std::vector<double>       relayedMs;    // client to client through the host
    std::vector<double>       awaitedMs;    // one hop, the receiver standing waiting for the turn
    std::vector<int32_t>      stalled;
    double                    payloadBytes = 0, headerBytes = 0, ackBytes = 0;
    uint64_t                  datagrams = 0, resends = 0;
    int64_t                   busyPollNs = 0, idlePollNs = 0, busyCpuNs = 0;
    uint64_t                  busyPolls = 0, idlePolls = 0, messages = 0;
    std::vector<std::string>  hostLines, clientLines;  // seat 0's and seat 1's, for the ping-pong
    bool                      inStep = true;
};

// One machine's loop: steps while it can, sleeps on its socket while it waits;
// once at the end it keeps taking lines (the host relays) until all are there.
void playMachine(const MatchWorld& world, test::TurnDriver& driver, const int socket, const uint64_t ticks,
                 std::atomic<int>& finished, const int total) {
    bool counted = false;
    for (;;) {
        if (world.tickCount < ticks) {
            if (driver.step()) continue;
        } else {
            if (!counted) {
                counted = true;
                finished.fetch_add(1);
            }
            if (finished.load() == total) return;
            driver.takeLines();
        }
        // At most 1 ms: the link's resend clock keeps running.
        pollfd wait{socket, POLLIN, 0};
        ::poll(&wait, 1, 1);
    }
}

SessionRun runSessions(const int32_t seats, const uint64_t ticks) {
    SessionRun run;
    run.seats = seats;
    test::LoopbackMatch match;
    std::string         error;
    if (!match.open(seats, error) ||
        !match.start(test::scriptedMatchSpec(seats), rules(), &test::scriptedOrders, error)) {
        std::fprintf(stderr, "%d sessions: %s\n", seats, error.c_str());
        return run;
    }
    // The drivers run over timed adapters in place of the plain ones.
    std::vector<std::unique_ptr<TimedTransport>> transports;
    for (test::LoopbackMachine& m : match.machines) {
        transports.push_back(std::make_unique<TimedTransport>(*m.session));
        transports.back()->keepLines = transports.size() <= 2;
        m.state  = std::make_unique<LockstepState>(*m.world, *transports.back(), m.session->lockstep);
        m.driver = std::make_unique<test::TurnDriver>(*m.state, &test::scriptedOrders);
    }

    std::atomic<int>         finished{0};
    std::vector<std::thread> threads;
    const auto               start = std::chrono::steady_clock::now();
    for (test::LoopbackMachine& m : match.machines)
        threads.emplace_back(playMachine, std::cref(*m.world), std::ref(*m.driver), m.session->udp.socket, ticks,
                             std::ref(finished), seats);
    for (std::thread& t : threads) t.join();
    run.wallMs = bench::msSince(start);
    run.turns  = ticks / uint64_t(match.machines[0].state->settings.turnTicks);

    // Who plays which match seat, to find each turn's sender.
    std::map<int32_t, const test::LoopbackMachine*> byPlayer;
    for (const test::LoopbackMachine& m : match.machines) byPlayer[m.driver->localPlayer()] = &m;
    for (size_t i = 0; i < match.machines.size(); ++i) {
        const test::LoopbackMachine& m = match.machines[i];
        for (const test::TurnArrival& arrival : m.driver->times.arrivals) {
            const test::LoopbackMachine* sender = byPlayer.at(arrival.player);
            const auto                   sent   = sender->driver->times.sentMs.find(arrival.turn);
            if (sent == sender->driver->times.sentMs.end()) continue;
            const bool   oneHop  = i == 0 || sender == &match.machines[0];
            const double latency = arrival.ms - sent->second;
            (oneHop ? run.hostHopMs : run.relayedMs).push_back(latency);
            if (oneHop && arrival.awaited) run.awaitedMs.push_back(latency);
        }
        run.stalled.push_back(m.state->stalledSteps);
        run.inStep = run.inStep && m.state->desyncTurn < 0 &&
                     m.driver->digests == match.machines[0].driver->digests;
        run.payloadBytes += double(m.driver->payloadBytes);
        for (const UdpPeer& peer : m.session->udp.peers) {
            run.datagrams += peer.nextSend;
            run.resends += peer.resends;
            run.ackBytes += kLinkHeaderBytes * double(peer.nextReceive);
        }
        const TimedTransport& t = *transports[i];
        run.busyPollNs += t.busyPollNs;
        run.busyCpuNs += t.busyCpuNs;
        run.idlePollNs += t.idlePollNs;
        run.busyPolls += t.busyPolls;
        run.idlePolls += t.idlePolls;
        run.messages += t.messages;
    }
    run.headerBytes = kLinkHeaderBytes * double(run.datagrams + run.resends);
    run.hostLines   = std::move(transports[0]->sentLines);
    run.clientLines = std::move(transports[1]->sentLines);
    run.ok          = true;
    return run;
}

// ---------------------------------------------------------------------------
// The bare ping-pong
// ---------------------------------------------------------------------------

// Batches of lines as a driver sends them: each ends with its end line.
std::vector<std::vector<std::string>> turnBatches(const std::vector<std::string>& lines) {
    std::vector<std::vector<std::string>> batches(1);
    for (const std::string& line : lines) {
        batches.back().push_back(line);
        if (line[0] == 'E') batches.emplace_back();
    }
    if (batches.back().empty()) batches.pop_back();
    return batches;
}

int boundSocket(uint16_t& port) {
    const int   fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local{};
    local.sin_family      = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    socklen_t size = sizeof local;
    getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size);
    port = ntohs(local.sin_port);
    return fd;
}

void connectTo(const int fd, const uint16_t port) {
    sockaddr_in to{};
    to.sin_family      = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port        = htons(port);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Blocks until count datagrams came in.
void receiveDatagrams(const int fd, const size_t count) {
    char buffer[65536];
    for (size_t got = 0; got < count;) {
        pollfd wait{fd, POLLIN, 0};
        ::poll(&wait, 1, 1000);
        while (got < count && ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) >= 0) ++got;
    }
}

struct PingPong {
    std::vector<double> legMs;  // a batch from its send to its last datagram's arrival
    std::vector<double> roundMs;
};

// Side A sends its batch, B answers with its own once A's is in, and so on.
PingPong runPingPong(const std::vector<std::vector<std::string>>& a, const std::vector<std::vector<std::string>>& b) {
    PingPong       result;
    const size_t   rounds = std::min(a.size(), b.size());
    uint16_t       portA = 0, portB = 0;
    const int      fdA = boundSocket(portA), fdB = boundSocket(portB);
    connectTo(fdA, portB);
    connectTo(fdB, portA);
    std::atomic<int64_t> sentAt{0};
    std::vector<double>  legsB;
    std::thread          answer([&] {
        for (size_t k = 0; k < rounds; ++k) {
            receiveDatagrams(fdB, a[k].size());
            legsB.push_back(double(nowNs() - sentAt.load()) / 1e6);
            sentAt.store(nowNs());
            for (const std::string& line : b[k]) ::send(fdB, line.data(), line.size(), 0);
        }
    });
    for (size_t k = 0; k < rounds; ++k) {
        const int64_t start = nowNs();
        sentAt.store(start);
        for (const std::string& line : a[k]) ::send(fdA, line.data(), line.size(), 0);
        receiveDatagrams(fdA, b[k].size());
        const int64_t end = nowNs();
        result.legMs.push_back(double(end - sentAt.load()) / 1e6);
        result.roundMs.push_back(double(end - start) / 1e6);
    }
    answer.join();
    result.legMs.insert(result.legMs.end(), legsB.begin(), legsB.end());
    ::close(fdA);
    ::close(fdB);
    return result;
}

// ---------------------------------------------------------------------------
// The same driver over bare sockets
// ---------------------------------------------------------------------------

// The driver's lines between two connected sockets: no link, no session.
class BareUdpTransport : public Transport {
public:
    BareUdpTransport(const int socket, const int32_t otherSeat) : socket_(socket), other_(otherSeat) {}

    void send(int32_t seat, const std::string& bytes) override {
        if (seat == other_) ::send(socket_, bytes.data(), bytes.size(), 0);
    }
    bool receive(int32_t& seat, std::string& text) override {
        char          buffer[65536];
        const ssize_t got = ::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got < 0) return false;
        seat = other_;
        text.assign(buffer, size_t(got));
        return true;
    }
    double nowMs() override { return double(nowNs()) / 1e6; }

private:
    int     socket_;
    int32_t other_;
};

struct BareRun {
    double              wallMs = 0.0;
    std::vector<double> latencyMs;
    bool                inStep = false;
};

// Two machines of the scripted match, each on its thread, over bare UDP.
BareRun runBareDrivers(const uint64_t ticks) {
    BareRun  run;
    uint16_t portA = 0, portB = 0;
    const int sockets[2] = {boundSocket(portA), boundSocket(portB)};
    connectTo(sockets[0], portB);
    connectTo(sockets[1], portA);
    std::unique_ptr<MatchWorld>        worlds[2];
    std::unique_ptr<BareUdpTransport>  transports[2];
    std::unique_ptr<LockstepState>     states[2];
    std::unique_ptr<test::TurnDriver>  drivers[2];
    for (int32_t i = 0; i < 2; ++i) {
        worlds[i] = std::make_unique<MatchWorld>(rules());
        stageMatchWorld(*worlds[i], test::scriptedMatchSpec(2));
        transports[i] = std::make_unique<BareUdpTransport>(sockets[i], 1 - i);
        states[i]     = std::make_unique<LockstepState>(*worlds[i], *transports[i], LockstepSettings{.localSeat = i});
        drivers[i]    = std::make_unique<test::TurnDriver>(*states[i], &test::scriptedOrders);
    }
    std::atomic<int>         finished{0};
    std::vector<std::thread> threads;
    const auto               start = std::chrono::steady_clock::now();
    for (int32_t i = 0; i < 2; ++i)
        threads.emplace_back(playMachine, std::cref(*worlds[i]), std::ref(*drivers[i]), sockets[i], ticks,
                             std::ref(finished), 2);
    for (std::thread& t : threads) t.join();
    run.wallMs = bench::msSince(start);
    for (int32_t i = 0; i < 2; ++i)
        for (const test::TurnArrival& arrival : drivers[i]->times.arrivals) {
            const std::map<int64_t, double>& sent  = drivers[1 - i]->times.sentMs;
            const auto                       found = sent.find(arrival.turn);
            if (found != sent.end()) run.latencyMs.push_back(arrival.ms - found->second);
        }
    run.inStep = drivers[0]->digests == drivers[1]->digests && states[0]->desyncTurn < 0 && states[1]->desyncTurn < 0;
    ::close(sockets[0]);
    ::close(sockets[1]);
    return run;
}

// ---------------------------------------------------------------------------
// The multiplayer screens
// ---------------------------------------------------------------------------

constexpr int32_t kScreenWidth = 1920, kScreenHeight = 1080;
constexpr int     kScreenBatches = 7;  // the fastest batch counts
constexpr int     kDrawnBatches = 3;   // a drawn frame takes a software rasteriser a tenth of a second and more
constexpr double  kScreenGoal = 1.5;   // a screen's frame / the empty menu frame

void clearOverlay(Renderer& renderer) {
    for (OverlayLayer& layer : renderer.overlayLayers) {
        layer.vertices.clear();
        layer.runs.clear();
    }
    renderer.overlayLayer = 1;
}

size_t queuedVertices(const Renderer& renderer) {
    return renderer.overlayLayers[0].vertices.size() + renderer.overlayLayers[1].vertices.size();
}

// A frame's work with its clock, and what it queued.
struct ScreenFrame {
    const char*           label;
    std::function<void()> draw;
    double                us = 1e30;
    size_t                vertices = 0;
};

// The multiplayer menu's backdrop, header and title; the y under the title.
float drawMenuHead(Game& game) {
    game.drawMenuBackdrop(true);
    game.drawScreenHeader("Multiplayer", -1.0f);
    return game.drawScreenTitle(game.menuMargin(), 78.0f, "OPERATIONS  //  02", "MULTIPLAYER", 5.6f, -1.0f);
}

// The host's lobby of eight seats: a map of the most starts, row 0 the host and the others players who join.
void stageLobby(Game& game) {
    const MapDef* widest = nullptr;
    for (const MapDef* map : rules().mapOrder)
        if (!map->fromUserFolder && (widest == nullptr || map->players > widest->players)) widest = map;
    if (widest != nullptr) game.settings.skirmishMap = widest->id;
    for (size_t row = 0; row < kSettingsSlots; ++row)
        game.settings.slots[row].seatKind = row == 0 ? kSlotHuman : kSlotRemote;
    game.session = std::make_unique<NetSession>(cachedBuildId());
    NetSession& session = *game.session;
    session.role = NetSession::kHosting;
    session.maxSeats = 8;
    session.localSeat = 0;
    session.names = {"Harrier", "Bjorn", "Quartermaster", "Hollowell", "Ferryman", "Kestrel", "Tollgate", "Wren"};
    session.peers = {-1, 0, 1, 2, 3, 4, 5, 6};
    session.leftSeats.assign(8, false);
    session.chatOffSeats.assign(8, false);
    session.ownName = session.names[0];
    game.multiplayer.roomAddress = "192.168.1.20";
    game.screen = 6;
}

// The menu with nothing listed, the menu with 200 online and 50 local-network
// rows (the mouse on the Steam table's fourth row, which is the selected one),
// the lobby, and the Steam panel's table alone over the backdrop, header and
// title against those alone: each a Game of its own. The first Game holds the
// window when there is one; the others' renderers share its context.
struct ScreenGames {
    Game                     empty, listed, lobby, table;
    int32_t                  width = kScreenWidth, height = kScreenHeight;
    std::vector<GameListing> rows;
    BrowseSelection          selection{.selected = 3};
    glm::vec2                tableMin{0.0f}, tableMax{0.0f};
    std::vector<ScreenFrame> screens;
    std::vector<Game*>       owners;  // the Game of each screen

    std::vector<Game*> games() { return {&empty, &listed, &lobby, &table}; }
};

// With drawn false, glyphs are queued as a window with the font queues them and
// the map pictures are stand-in names: nothing draws with GL. With drawn true
// the renderers are live and the pictures real textures, made here once.
void stageScreens(ScreenGames& s, const bool drawn) {
    for (Game* game : s.games()) {
        game->input.pixelWidth = s.width;
        game->input.pixelHeight = s.height;
        game->elapsed = 12.3;
        game->screen = 5;
        game->input.mouseX = 400.0f;
        game->input.mouseY = 494.0f;
        if (!drawn && loadFont().usable) game->renderer.fontTexture = 1;
        for (const MapDef* map : rules().mapOrder) {
            if (drawn) game->mapPreviewTexture(map);
            else game->mapPreviews[map] = 1u;
        }
    }
    s.rows = makeFakeGames(200, true, cachedBuildId());
    s.listed.session = std::make_unique<NetSession>(cachedBuildId());
    s.listed.session->steamGames = s.rows;
    s.listed.session->lanGames = makeFakeGames(50, false, cachedBuildId());
    s.listed.multiplayer.steamBrowse.selected = 3;
    stageLobby(s.lobby);

    const float m = s.table.menuMargin();
    clearOverlay(s.table.renderer);
    s.tableMin = {m + 12.0f, drawMenuHead(s.table) + 70.0f + 46.0f};
    s.tableMax = {float(s.width) - m - 12.0f, float(s.height) - 114.0f - 172.0f - 16.0f - 10.0f};
    s.screens = {
        {"multiplayer menu, nothing listed", [&s] { s.empty.drawMultiplayerMenu(); }},
        {"  with 200 online rows and 50 on the network", [&s] { s.listed.drawMultiplayerMenu(); }},
        {"  lobby, 8 seats", [&s] { s.lobby.drawLobbyScreen(); }},
        {"backdrop, header and title alone", [&s] { drawMenuHead(s.table); }},
        {"  with the 200 rows' table", [&s] {
             drawMenuHead(s.table);
             s.table.drawGameBrowser(s.tableMin, s.tableMax, s.rows, s.selection, true, "No open games yet");
         }},
    };
    s.owners = {&s.empty, &s.listed, &s.lobby, &s.table, &s.table};
    for (size_t i = 0; i < s.screens.size(); ++i) {
        clearOverlay(s.owners[i]->renderer);
        s.screens[i].draw();
        s.screens[i].vertices = queuedVertices(s.owners[i]->renderer);
        clearOverlay(s.owners[i]->renderer);
    }
}

// Each screen's frames timed in turns, so that a busy moment of the machine falls on all alike.
void timeScreens(ScreenGames& s, const int batches, const int frames, const std::function<void(size_t)>& frame) {
    for (int round = 0; round < 3; ++round)
        for (size_t i = 0; i < s.screens.size(); ++i) {
            const double ms = bench::fastestMs(batches, [&](int) {
                for (int f = 0; f < frames; ++f) frame(i);
            });
            s.screens[i].us = std::min(s.screens[i].us, 1000.0 * ms / frames);
        }
}

// The table; the goal only where frames are drawn, the whole frame's measure.
void printScreens(const ScreenGames& s, const bool goals) {
    for (size_t i = 0; i < s.screens.size(); ++i) {
        const ScreenFrame& base = s.screens[i < 3 ? 0 : 3];
        // Drawn frames take milliseconds, queued ones microseconds.
        if (goals)
            std::printf("  %-46s %8.1f ms/frame %7zu vertices", s.screens[i].label, s.screens[i].us / 1000.0,
                        s.screens[i].vertices);
        else
            std::printf("  %-46s %8.1f us/frame %7zu vertices", s.screens[i].label, s.screens[i].us,
                        s.screens[i].vertices);
        const double ratio = s.screens[i].us / std::max(base.us, 1e-9);
        if ((i == 1 || i == 2) && goals)
            std::printf("  ratio %.2f, goal %.1f: %s", ratio, kScreenGoal, bench::goalText(ratio <= kScreenGoal));
        else if (i == 1 || i == 2 || i == 4)
            std::printf("  ratio %.2f%s", ratio, goals ? " (no goal)" : "");
        std::printf("\n");
    }
}

// Only the overlay queued, as a window's frame queues it, and drawn by nobody.
void benchQueuedScreens(const int frames) {
    auto s = std::make_unique<ScreenGames>();
    stageScreens(*s, false);
    timeScreens(*s, kScreenBatches, frames, [&](size_t i) {
        clearOverlay(s->owners[i]->renderer);
        s->screens[i].draw();
    });
    std::printf("Multiplayer screens at %d x %d on one thread, queued for a window but not drawn; fastest of %d "
                "batches of %d frames\n",
                s->width, s->height, kScreenBatches, frames);
    printScreens(*s, false);
    for (Game* game : s->games()) {
        game->renderer.fontTexture = 0;  // never made, so never released
        game->mapPreviews.clear();
    }
}

// Whole frames on the window: begun, the screen queued, the overlay drawn and
// the GPU waited on. A menu frame with no world behind it is begun as the 2-D
// frame straight into the window, which the loading screen uses too.
void benchDrawnScreens(const int frames) {
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        std::printf("Multiplayer screens drawn: no display (run under tests/with_xvfb.sh)\n");
        return;
    }
    auto s = std::make_unique<ScreenGames>();
    Window& window = s->empty.window;
    if (!window.open("Multiplayer screens bench", kScreenWidth, kScreenHeight)) {
        std::printf("Multiplayer screens drawn: no window\n");
        return;
    }
    for (Game* game : s->games())
        if (!game->renderer.init()) {
            std::printf("Multiplayer screens drawn: no renderer\n");
            return;
        }
    const auto finish = reinterpret_cast<PFNGLFINISHPROC>(SDL_GL_GetProcAddress("glFinish"));
    window.pixelSize(s->width, s->height);
    stageScreens(*s, true);
    const auto drawFrame = [&](size_t i) {
        Renderer& renderer = s->owners[i]->renderer;
        renderer.beginOverlayFrame(s->width, s->height);
        s->screens[i].draw();
        renderer.endFrame();
        finish();
    };
    while (bkn::glGetError() != GL_NO_ERROR) {}
    for (size_t i = 0; i < s->screens.size(); ++i) drawFrame(i);
    const GLenum drawError = bkn::glGetError();
    timeScreens(*s, kDrawnBatches, frames, drawFrame);
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::printf("Multiplayer screens at %d x %d drawn on %s (LP_NUM_THREADS %s), the GPU waited on each frame; "
                "fastest of %d batches of %d frames\n",
                s->width, s->height, reinterpret_cast<const char*>(bkn::glGetString(GL_RENDERER)),
                threads != nullptr ? threads : "unset", kDrawnBatches, frames);
    if (drawError != GL_NO_ERROR) std::printf("  OpenGL error 0x%x in the first frames\n", unsigned(drawError));
    printScreens(*s, true);
    // The window's Game releases its own at its end; the others' objects live in its context.
    for (Game* game : s->games())
        if (game != &s->empty) {
            game->dropMapPreviews();
            game->renderer.releaseWorld();
        }
}

void benchScreens(const int queuedFrames, const int drawnFrames) {
    SteamServicesState& steam = steamServicesState();
    const bool          steamWas = steam.available;
    steam.available = true;  // both lists shown, as with Steam running
    benchQueuedScreens(queuedFrames);
    benchDrawnScreens(drawnFrames);
    steam.available = steamWas;
}

// ---------------------------------------------------------------------------
// Report
// ---------------------------------------------------------------------------

// The same script on one world without a network: what the simulation alone
// costs, and every component type made once before the threads start.
double plainMatchMs(const uint64_t ticks) {
    MatchWorld world(rules());
    stageMatchWorld(world, test::scriptedMatchSpec(8));
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t tick = 0; tick < ticks; ++tick) {
        if (tick % 6 == 0)
            for (int32_t seat = 0; seat < world.seatsInPlay(); ++seat)
                for (Command& c : test::scriptedOrders(world, seat, int64_t(tick / 6))) {
                    c.seat = seat;
                    world.pendingCommands.push_back(std::move(c));
                }
        world.tick(kTickSeconds);
        world.events.clear();
    }
    return bench::msSince(start);
}

void printRun(const SessionRun& run, const Spread& pingLeg, const Spread& bare) {
    std::printf("%d sessions: %.0f ms for the match, digests %s, stalled steps per machine:", run.seats, run.wallMs,
                run.inStep ? "equal every turn" : "DIFFER");
    for (const int32_t s : run.stalled) std::printf(" %d", s);
    std::printf("\n");
    const Spread hop = spreadOf(run.hostHopMs);
    std::printf("  turn latency, host <-> client   median %7.3f ms   99th %7.3f ms   (%zu turns)\n", hop.median,
                hop.p99, run.hostHopMs.size());
    if (!run.relayedMs.empty()) {
        const Spread relayed = spreadOf(run.relayedMs);
        std::printf("  turn latency, relayed by host   median %7.3f ms   99th %7.3f ms   (%zu turns)\n", relayed.median,
                    relayed.p99, run.relayedMs.size());
    }
    const Spread awaited = spreadOf(run.awaitedMs);
    std::printf("  turn latency, waited for        median %7.3f ms   99th %7.3f ms   (%zu turns)\n", awaited.median,
                awaited.p99, run.awaitedMs.size());
    const double ratio        = hop.median / std::max(pingLeg.median, 1e-9);
    const double awaitedRatio = awaited.median / std::max(pingLeg.median, 1e-9);
    std::printf("  median against the ping-pong's leg: %.2fx, waited for %.2fx (goal 1.2x: %s, %s);"
                " against the driver over bare UDP %.2fx\n",
                ratio, awaitedRatio, bench::goalText(ratio <= 1.2), bench::goalText(awaitedRatio <= 1.2),
                hop.median / std::max(bare.median, 1e-9));

    const double total    = run.payloadBytes + run.headerBytes + run.ackBytes;
    const double perTurn  = total / double(run.turns) / double(run.seats);
    const double beyond   = (run.headerBytes + run.ackBytes) / double(std::max<uint64_t>(run.datagrams, 1));
    std::printf("  wire bytes per turn per seat %.0f: payload %.0f%%, headers %.0f%%, acks %.0f%%; %" PRIu64
                " messages, %" PRIu64 " resent\n",
                perTurn, 100.0 * run.payloadBytes / total, 100.0 * run.headerBytes / total,
                100.0 * run.ackBytes / total, run.datagrams, run.resends);
    std::printf("  bytes a message beyond its payload %.1f (goal 20: %s)\n", beyond, bench::goalText(beyond <= 20.0));
    const double perMessageUs = double(run.busyPollNs) / 1e3 / double(std::max<uint64_t>(run.messages, 1));
    const double messages = double(std::max<uint64_t>(run.messages, 1));
    std::printf("  NetSession::poll %.2f us a message (%" PRIu64 " messages in %" PRIu64
                " polls; goal 2 us: %s), %.2f us of it on the CPU; an empty poll %.2f us (%" PRIu64 ")\n",
                perMessageUs, run.messages, run.busyPolls, bench::goalText(perMessageUs < 2.0),
                double(run.busyCpuNs) / 1e3 / messages,
                double(run.idlePollNs) / 1e3 / double(std::max<uint64_t>(run.idlePolls, 1)), run.idlePolls);
}

}  // namespace net_bench

int net_bench::run(int argc, char** argv) {
    using namespace net_bench;
    uint64_t    ticks   = 3000;
    int         repeats = 5;
    bool        screensOnly = false;
    std::string folder  = BKN_DATA_DIR;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--repeat" && i + 1 < argc)
            repeats = std::max(1, std::atoi(argv[++i]));
        else if (std::string(argv[i]) == "--screens")
            screensOnly = true;
        else if (std::atoi(argv[i]) > 0)
            ticks = uint64_t(std::atoi(argv[i]));
        else
            folder = argv[i];
    }
    std::string error;
    if (!Rules::loadAll(rules(), folder, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    benchScreens(200, 5);
    if (screensOnly) return 0;
    ticks = (ticks + 5) / 6 * 6;
    std::printf("Multiplayer on loopback, %" PRIu64 " ticks of the scripted match, a thread a machine; load %s\n",
                ticks, bench::loadAverageText().c_str());
    std::printf("one world without a network, 8 seats: %.0f ms\n", plainMatchMs(ticks));

    // The two-machine runs are repeated and the one of the lowest median kept:
    // on a shared machine a busy thread's wake-up waits for others' time slices.
    SessionRun two;
    PingPong   pingPong;
    BareRun    bareRun;
    Spread     leg{1e30, 0.0}, bare{1e30, 0.0}, hop{1e30, 0.0};
    std::printf("medians of %d runs each (ms): sessions", repeats);
    for (int r = 0; r < repeats; ++r) {
        SessionRun run = runSessions(2, ticks);
        if (!run.ok) return 1;
        const Spread spread = spreadOf(run.hostHopMs);
        std::printf(" %.3f", spread.median);
        if (spread.median < hop.median) {
            hop = spread;
            two = std::move(run);
        }
    }
    std::printf("; ping-pong legs");
    for (int r = 0; r < repeats; ++r) {
        PingPong     run    = runPingPong(turnBatches(two.hostLines), turnBatches(two.clientLines));
        const Spread spread = spreadOf(run.legMs);
        std::printf(" %.3f", spread.median);
        if (spread.median < leg.median) {
            leg      = spread;
            pingPong = std::move(run);
        }
    }
    std::printf("; bare drivers");
    for (int r = 0; r < repeats; ++r) {
        BareRun      run    = runBareDrivers(ticks);
        const Spread spread = spreadOf(run.latencyMs);
        std::printf(" %.3f", spread.median);
        if (spread.median < bare.median) {
            bare    = spread;
            bareRun = std::move(run);
        }
    }
    std::printf("\n");
    const Spread roundTrip = spreadOf(pingPong.roundMs);
    std::printf("bare UDP ping-pong of the same lines, %zu rounds: leg median %.3f ms, 99th %.3f ms; round trip "
                "median %.3f ms\n",
                pingPong.roundMs.size(), leg.median, leg.p99, roundTrip.median);
    std::printf("the same driver and match over bare UDP, 2 machines: %.0f ms, digests %s; turn latency median %.3f ms,"
                " 99th %.3f ms\n",
                bareRun.wallMs, bareRun.inStep ? "equal every turn" : "DIFFER", bare.median, bare.p99);
    printRun(two, leg, bare);

    const SessionRun eight = runSessions(8, ticks);
    if (!eight.ok) return 1;
    printRun(eight, leg, bare);
    return 0;
}
