// What a seat owns and may build: counts of builders, structures, factories
// and units, the mission's build lists, nearest builders and structures, and
// the defeat test.

#include "sim/match_world.h"

namespace bkn {

int32_t MatchWorld::countBuilders(int32_t) const { return 0; }
int32_t MatchWorld::countStructuresOfDef(int32_t, const BuildingDef*, bool) const { return 0; }
bool    MatchWorld::factoryCanMake(Entity, const UnitDef&) const { return false; }
int32_t MatchWorld::countFactoriesFor(int32_t, const UnitDef&) const { return 0; }
int32_t MatchWorld::queuedCount(int32_t, const UnitDef&) const { return 0; }
int32_t MatchWorld::countOfDef(int32_t, const UnitDef&) const { return 0; }
float   MatchWorld::productionProgressOf(int32_t, const UnitDef&) const { return 0.0f; }
bool    MatchWorld::missionAllows(int32_t, const std::string&) const { return true; }
bool    MatchWorld::canPlayerBuild(int32_t, const UnitDef&) const { return false; }
bool    MatchWorld::mayBuildStructure(int32_t, const BuildingDef&) const { return false; }
Entity  MatchWorld::nearestBuilder(int32_t, glm::vec2, bool) const { return kNullEntity; }
Entity  MatchWorld::nearestStructureWhere(int32_t, glm::vec2, const std::function<bool(const BuildingDef&)>&) const {
    return kNullEntity;
}
bool MatchWorld::isPlayerDefeated(int32_t) const { return false; }

}  // namespace bkn
