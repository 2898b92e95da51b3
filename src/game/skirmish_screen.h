#pragma once
// The skirmish set-up's rules apart from the drawing: seat colours, the seat
// kinds and teams a click steps through, the start money, whether the seats
// make a match, the order of battle and the map rows' facts.

#include "frontend/user_settings.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace bkn {

class Game;
struct DifficultyDef;
struct MapDef;

using SeatSlots = std::array<SettingsSlot, kSettingsSlots>;

// The start money a stepper offers, in its order.
inline constexpr std::array<int32_t, 4> kStartMoneyChoices = {2000, 3000, 5000, 10000};

// A new skirmish from the settings, which are saved first: the flags of other kinds of match cleared.
void                 startSkirmish(Game& game);
// Seats of the set-up for a map: its player count held to 0..8; 2 without a map.
int32_t              skirmishSeatCount(const MapDef* map);
// The colour index of a seat: -1 outside 0..count-1 or Closed, 0 for the Human seat,
// else 1 when a Human seat is among the first count (else 0) plus the AI and Remote seats above.
int32_t              seatColourIndex(const SeatSlots& slots, int32_t seat, int32_t count);
// The eight seat colours, by index modulo 8.
glm::vec3            seatPaletteColour(int32_t index);
// A faction colour turned round for a second seat of the same side: 1 - 0.8 c per channel.
glm::vec3            complementColour(glm::vec3 colour);
// Near-black on a light badge, white on a dark one.
glm::vec4            badgeTextColour(glm::vec3 fill);
// "Needs at least two players", "Everyone is on the same team", or empty when the seats make a match.
std::string          skirmishSetupProblem(const SeatSlots& slots, int32_t count);
// "2 v 2", "1 v 1 v 1", "2 v 1": the teams' sizes, then one for each open seat without a team.
std::string          orderOfBattle(const SeatSlots& slots, int32_t count);
// The position of the money among the choices; 0 for an amount that is not one.
int32_t              startMoneyChoice(int32_t money);
// The amount step places round the choices from the money's position.
int32_t              stepStartMoney(int32_t money, int32_t step);
// The seat kind step places round You, AI, Closed (lobby: You, Remote, AI, Closed).
int32_t              stepSeatKind(int32_t kind, int32_t step, bool lobby);
// The seat takes the kind; a new Human seat turns every other Human seat into AI.
void                 setSeatKind(SeatSlots& slots, int32_t seat, int32_t kind);
// The team step places round 0..4.
int32_t              stepSeatTeam(int32_t team, int32_t step);
// The map's team digits onto the first seats; the rest keep theirs.
void                 applyTeamLayout(SeatSlots& slots, const std::string& teams);
// The difficulty of a seat without one: the last marked default, else the first; null for none.
const DifficultyDef* defaultDifficulty(const std::vector<DifficultyDef*>& list);
// "Yours  .  768 m  .  4 players": a map row's facts.
std::string          mapRowInfo(const MapDef& map);

}  // namespace bkn
