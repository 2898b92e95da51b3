// Mission trains: sent to a station, they set their cargo down, take on the
// units ordered to entrain and leave the map with them.

#include "sim/match_world.h"

namespace bkn {

glm::vec2 MatchWorld::pointBesideCar(const Train&, int32_t, float) const { return glm::vec2(0.0f); }

bool MatchWorld::spawnTrain(int32_t, glm::vec2, glm::vec2, int32_t, float, std::vector<TrainPassenger>) {
    return false;
}

void MatchWorld::stepMissionTrain(Train&, float) {}

void MatchWorld::updateEntraining() {}

}  // namespace bkn
