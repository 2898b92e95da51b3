#pragma once
// Records of the Game whose systems come later: multiplayer. Each holds what the
// Game's frame and start-up read of it now, and does nothing yet.

namespace bkn {

struct NetSession {};
struct LockstepState {};

}  // namespace bkn
