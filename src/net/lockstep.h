#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bkn {

class MatchWorld;

// The turn settings a multiplayer match starts with, carried by START.
struct LockstepSettings {
    int32_t                seatCount  = 2;
    int32_t                localSeat  = 0;
    std::array<int32_t, 8> seatIds    = {0, 1, 2, 3, 4, 5, 6, 7};  // per seat, the match seat it plays
    int32_t                turnTicks  = 6;
    int32_t                delayTurns = 2;
    bool                   option     = true;
    uint64_t               history    = 1200;
    double                 shortLimit = 20000.0;
    double                 longLimit  = 120000.0;
};

// How the turn code sends and receives its game-traffic lines and reads the clock.
class Transport {
public:
    virtual ~Transport() = default;
    virtual void   send(int32_t seat, const std::string& bytes) = 0;
    virtual bool   receive(int32_t& seat, std::string& text)    = 0;
    virtual double nowMs()                                      = 0;
};

// The inputs of one player for one turn: the turn code's own lines.
using TurnInputs = std::vector<std::string>;

// The turn state of one multiplayer match: its settings and the figures the
// game's warnings and the session log read. The turn exchange keeps them.
struct LockstepState {
    MatchWorld*      world     = nullptr;
    Transport*       transport = nullptr;
    LockstepSettings settings;
    std::map<std::pair<int64_t, int32_t>, TurnInputs> inputs;  // by (turn, player)
    int32_t          turnDelay = 2;
    std::array<int64_t, 8>                   leftAtTurn;
    std::array<std::pair<double, double>, 8> roundTrip;  // ms and deviation; negative: unmeasured
    int64_t          desyncTurn   = -1;
    int32_t          desyncPlayer = -1;
    int32_t          stalledSteps = 0;
    double           startMs      = 0.0;

    LockstepState(MatchWorld& world, Transport& transport, const LockstepSettings& settings);

    int64_t              turnOf() const;
    bool                 hasLeft(int32_t seat) const;
    std::vector<int32_t> missingSeats() const;
    int32_t              worstRoundTrip() const;
};

}  // namespace bkn
