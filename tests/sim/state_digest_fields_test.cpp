// The state digest changes with every hashed field and stays with every field it leaves out.

#include "state_digest_fixture.h"

#include <gtest/gtest.h>

namespace bkn {
namespace {

using namespace test::digest;

// Each row changes one value of the world; the digest must change for every
// hashed value and stay for every value only the drawing or the set-up uses.
TEST(StateDigest, EveryHashedFieldChangesTheDigestAndLeftOutFieldsDoNot) {
    using Change = std::function<void(DigestRichWorld&)>;
    // One entry of the table that the loop at the end runs: what to change, the name to print on
    // failure, and whether the digest has to move. The two helpers below both set hashed
    // explicitly, so the default is used only by a row built some other way.
    struct Row {
        std::string name;
        Change      change;
        bool        hashed = true;
    };
    // Order matters in this list. The changes are applied to a single world and never undone, so a
    // row starts from whatever the rows above it left behind. Before moving a row, check which
    // values it and its neighbours write.
    std::vector<Row> rows;
    // Adds a row whose change must alter the digest. Such a row holds only if the change gives the
    // field a value it does not have at that moment, which is why the rows below prefer steps and
    // flips to fixed values where they can.
    const auto hashed = [&](std::string name, Change change) {
        rows.push_back({std::move(name), std::move(change), true});
    };
    // Adds a row whose change must leave the digest as it was. The row would also pass if the
    // change did nothing, so an assigned value has to differ from the one the fixture starts with
    // for the row to prove anything.
    const auto leftOut = [&](std::string name, Change change) {
        rows.push_back({std::move(name), std::move(change), false});
    };

    // ---- Players
    hashed("tick", [](DigestRichWorld& s) { ++s.w.tickCount; });
    hashed("playerCount", [](DigestRichWorld& s) { ++s.w.playerCount; });
    // The bound is a fixed eight and does not follow playerCount, which the row above has just
    // raised. Every seat's values must therefore count, however many players the world says it
    // has.
    for (size_t seat = 0; seat < 8; ++seat) {
        const std::string p = "seat " + std::to_string(seat) + " ";
        // The seat is captured by value because the row runs long after this loop has ended. A
        // captured reference would then point at a dead loop variable.
        hashed(p + "faction", [seat](DigestRichWorld& s) {
            // A reference to the pointer, so the next line changes the seat itself. East turns
            // into west, and anything else, null included, turns into east; the result differs
            // from the start in each case.
            const FactionDef*& f = s.w.seats[seat].faction;
            f = f == &s.east ? &s.west : &s.east;
        });
        hashed(p + "money", [seat](DigestRichWorld& s) { ++s.w.seats[seat].money; });
        hashed(p + "powerMade", [seat](DigestRichWorld& s) { ++s.w.seats[seat].powerMade; });
        hashed(p + "powerUsed", [seat](DigestRichWorld& s) { ++s.w.seats[seat].powerUsed; });
        hashed(p + "incomeScale", [seat](DigestRichWorld& s) { digestNudge(s.w.seats[seat].incomeScale); });
        hashed(p + "team", [seat](DigestRichWorld& s) { ++s.w.seats[seat].team; });
        // The running total is hashed, while the mission's earnedAtStart for a seat is expected to
        // be left out further down.
        hashed(p + "earned", [seat](DigestRichWorld& s) { ++s.w.seats[seat].earned; });
    }
    // Comes after the seat loop, which has left seat 0 with east or west, so null is a real change
    // here. No later row sets this faction again, so the rest of the table and the closing byte
    // check run with a seat that has no faction.
    hashed("a faction made null", [](DigestRichWorld& s) { s.w.seats[0].faction = nullptr; });

    // ---- Towns, Pings
    hashed("Town owner", [](DigestRichWorld& s) { ++s.w.towns[0].owner; });
    hashed("Town capturer", [](DigestRichWorld& s) { ++s.w.towns[0].capturer; });
    hashed("Town progress", [](DigestRichWorld& s) { digestNudge(s.w.towns[0].progress); });
    hashed("Town incomeCarry", [](DigestRichWorld& s) { digestNudge(s.w.towns[0].incomeCarry); });
    // Negating the current value makes the row work whether the fixture starts with true or false.
    hashed("Town contested", [](DigestRichWorld& s) { s.w.towns[0].contested = !s.w.towns[0].contested; });
    hashed("Town income", [](DigestRichWorld& s) { ++s.w.towns[0].income; });
    hashed("Town remainingWorth", [](DigestRichWorld& s) { digestNudge(s.w.towns[0].remainingWorth); });
    hashed("Ping seat", [](DigestRichWorld& s) { ++s.w.pings[0].seat; });
    // The second argument of digestNudge picks the component of a point. Ground points have two,
    // so 0 is x and 1 is z here, and each gets its own row so that a digest that skipped one of
    // them would be caught.
    hashed("Ping point x", [](DigestRichWorld& s) { digestNudge(s.w.pings[0].point, 0); });
    hashed("Ping point z", [](DigestRichWorld& s) { digestNudge(s.w.pings[0].point, 1); });
    hashed("Ping kind", [](DigestRichWorld& s) { ++s.w.pings[0].kind; });
    hashed("Ping tick", [](DigestRichWorld& s) { ++s.w.pings[0].tick; });

    // ---- Mission
    const auto mission = [](DigestRichWorld& s) -> MissionRuntime& { return s.w.missionRuntime; };
    // The accessor above spells out its reference return type because a plain auto return would
    // hand back a copy, and the edit would be lost. It captures nothing, so [=] stores a harmless
    // copy of it in the row. The row itself needs the fixture to start with a mission other than
    // ford.
    hashed("mission id", [=](DigestRichWorld& s) { mission(s).mission = &s.ford; });
    hashed("clock", [=](DigestRichWorld& s) { digestNudge(mission(s).clock); });
    hashed("started", [=](DigestRichWorld& s) { mission(s).started = !mission(s).started; });
    // A fixed value, so the fixture must start with an outcome other than 2. The same holds for
    // the rows below that assign a constant, such as Failed, true or 1.
    hashed("outcome", [=](DigestRichWorld& s) { mission(s).outcome = 2; });
    hashed("objectiveStates[1]", [=](DigestRichWorld& s) { mission(s).objectiveStates[1] = ObjectiveState::Failed; });
    // Index 1 is used for the trigger, objective, tag and tracked rows, so a digest that read only
    // the first entry of those lists would fail.
    hashed("TriggerState enabled", [=](DigestRichWorld& s) { mission(s).triggerStates[1].enabled = true; });
    hashed("TriggerState fired", [=](DigestRichWorld& s) { ++mission(s).triggerStates[1].fired; });
    hashed("TriggerState lastFired", [=](DigestRichWorld& s) { digestNudge(mission(s).triggerStates[1].lastFired); });
    hashed("tagCounts[1]", [=](DigestRichWorld& s) { ++mission(s).tagCounts[1]; });
    // Changes the list by adding an entry and leaves the existing texts alone, so the digest has
    // to notice the longer list.
    hashed("messages (one more)", [=](DigestRichWorld& s) { mission(s).messages.push_back("Again."); });
    hashed("BarrageRound dueAt", [=](DigestRichWorld& s) { digestNudge(mission(s).barrageRounds[0].dueAt); });
    hashed("BarrageRound originX", [=](DigestRichWorld& s) { digestNudge(mission(s).barrageRounds[0].originX); });
    hashed("BarrageRound originZ", [=](DigestRichWorld& s) { digestNudge(mission(s).barrageRounds[0].originZ); });
    hashed("BarrageRound aimX", [=](DigestRichWorld& s) { digestNudge(mission(s).barrageRounds[0].aimX); });
    hashed("BarrageRound aimZ", [=](DigestRichWorld& s) { digestNudge(mission(s).barrageRounds[0].aimZ); });
    hashed("BarrageRound weapon", [=](DigestRichWorld& s) { mission(s).barrageRounds[0].weapon = &s.rocket; });
    // Follows the rocket row on the same round, so it goes from a set weapon to none. The digest
    // must accept a null weapon and tell it from a real one.
    hashed("BarrageRound weapon null", [=](DigestRichWorld& s) { mission(s).barrageRounds[0].weapon = nullptr; });
    hashed("BarrageRound owner", [=](DigestRichWorld& s) { ++mission(s).barrageRounds[0].owner; });
    hashed("barrageCount", [=](DigestRichWorld& s) { ++mission(s).barrageCount; });
    hashed("timerEnd", [=](DigestRichWorld& s) { digestNudge(mission(s).timerEnd); });
    hashed("wave", [=](DigestRichWorld& s) { ++mission(s).wave; });
    hashed("waveStartedAt", [=](DigestRichWorld& s) { digestNudge(mission(s).waveStartedAt); });
    hashed("nextWaveAt", [=](DigestRichWorld& s) { digestNudge(mission(s).nextWaveAt); });
    hashed("waveBeaten", [=](DigestRichWorld& s) { mission(s).waveBeaten = true; });
    hashed("waveUnitsLeft", [=](DigestRichWorld& s) { ++mission(s).waveUnitsLeft; });
    hashed("tracked[1]", [=](DigestRichWorld& s) { mission(s).tracked[1] = 1; });
    hashed("ScriptTag tag", [](DigestRichWorld& s) { ++s.r.get<ScriptTag>(s.tank).tag; });
    // From here to the marks row the mission values must not count. They sit in the same
    // MissionRuntime as the hashed ones above, so a field added to that struct needs a decision
    // and a row in one of the two groups.
    leftOut("baseFlags", [=](DigestRichWorld& s) { mission(s).baseFlags[3] = 1; });
    leftOut("restricted", [=](DigestRichWorld& s) { mission(s).restricted[2] = 1; });
    leftOut("allowed", [=](DigestRichWorld& s) { mission(s).allowed[1].push_back("Tank"); });
    leftOut("seed", [=](DigestRichWorld& s) { ++mission(s).seed; });
    leftOut("earnedAtStart", [=](DigestRichWorld& s) { ++mission(s).earnedAtStart[4]; });
    leftOut("produceOrders", [=](DigestRichWorld& s) { ++mission(s).produceOrders[0].remaining; });
    // Only the text of the timer is left out; timerEnd, which belongs to the same timer, has a
    // hashed row above.
    leftOut("timerText", [=](DigestRichWorld& s) { mission(s).timerText = "Other"; });
    // Writes to entry 0, so the fixture has to supply at least one flare, just as the
    // produceOrders row needs one order.
    leftOut("flares", [=](DigestRichWorld& s) { mission(s).flares[0].label = "There"; });
    leftOut("marks", [=](DigestRichWorld& s) { mission(s).marks.push_back({.tag = 1, .label = "Us"}); });

    // ---- City
    hashed("CityState hitPoints[1]", [](DigestRichWorld& s) { digestNudge(s.r.ctx().get<CityState>().hitPoints[1]); });

    // ---- Transform, PrevTransform, Owner, Health
    hashed("Transform x", [](DigestRichWorld& s) { digestNudge(s.r.get<Transform>(s.tank).x); });
    hashed("Transform y", [](DigestRichWorld& s) { digestNudge(s.r.get<Transform>(s.tank).y); });
    hashed("Transform z", [](DigestRichWorld& s) { digestNudge(s.r.get<Transform>(s.tank).z); });
    hashed("Transform yaw", [](DigestRichWorld& s) { digestNudge(s.r.get<Transform>(s.tank).yaw); });
    // The previous transform of an entity is hashed along with the current one. That is not so for
    // other previous values: the rows for a train's previousPosition, a turret's prevYaw and a
    // projectile's prevPos expect the digest to stay.
    hashed("PrevTransform x", [](DigestRichWorld& s) { digestNudge(s.r.get<PrevTransform>(s.tank).x); });
    hashed("PrevTransform y", [](DigestRichWorld& s) { digestNudge(s.r.get<PrevTransform>(s.tank).y); });
    hashed("PrevTransform z", [](DigestRichWorld& s) { digestNudge(s.r.get<PrevTransform>(s.tank).z); });
    hashed("PrevTransform yaw", [](DigestRichWorld& s) { digestNudge(s.r.get<PrevTransform>(s.tank).yaw); });
    hashed("Owner seat", [](DigestRichWorld& s) { ++s.r.get<Owner>(s.tank).seat; });
    hashed("Health hp", [](DigestRichWorld& s) { digestNudge(s.r.get<Health>(s.tank).hp); });
    hashed("Health maxHp", [](DigestRichWorld& s) { digestNudge(s.r.get<Health>(s.tank).maxHp); });

    // ---- Unit, Submerged, SubmarineHit, trains, EntrainOrder
    const auto unit = [](DigestRichWorld& s) -> Unit& { return s.r.get<Unit>(s.tank); };
    // The fixture's tank carries the components for most of the rows from here on, even ones that
    // would hardly meet on one unit, such as Jet, Cargo and Harvester. A component newly added to
    // the table must be put on the entity in the fixture before a row can edit it.
    hashed("Unit def", [=](DigestRichWorld& s) { unit(s).def = &s.rifle; });
    hashed("Unit speed", [=](DigestRichWorld& s) { digestNudge(unit(s).speed); });
    // Flipping the lowest bit turns 0 into 1 and 1 into 0, so the row changes the flag from either
    // start.
    hashed("Unit swimming", [=](DigestRichWorld& s) { unit(s).swimming ^= 1; });
    hashed("Unit holding", [=](DigestRichWorld& s) { unit(s).holding ^= 1; });
    hashed("Unit avoidTick", [=](DigestRichWorld& s) { ++unit(s).avoidTick; });
    hashed("Unit detour x", [=](DigestRichWorld& s) { digestNudge(unit(s).detour, 0); });
    hashed("Unit detour z", [=](DigestRichWorld& s) { digestNudge(unit(s).detour, 1); });
    hashed("Unit avoidCap", [=](DigestRichWorld& s) { digestNudge(unit(s).avoidCap); });
    hashed("Unit detouring", [=](DigestRichWorld& s) { unit(s).detouring ^= 1; });
    hashed("Unit giveUp", [=](DigestRichWorld& s) { unit(s).giveUp ^= 1; });
    hashed("Unit followingLeader", [=](DigestRichWorld& s) { unit(s).followingLeader ^= 1; });
    // Flips the top bit of a byte rather than the lowest: 0x01 would become 0x81, for example. A
    // digest that took in only the lower bits of the mask would not notice.
    hashed("Submerged seenBy", [](DigestRichWorld& s) { s.r.get<Submerged>(s.tank).seenBy ^= 0x80; });
    hashed("Submerged exposure", [](DigestRichWorld& s) { digestNudge(s.r.get<Submerged>(s.tank).exposure); });
    hashed("SubmarineHit hits", [](DigestRichWorld& s) { ++s.r.get<SubmarineHit>(s.tank).hits; });
    hashed("SubmarineHit attacker", [](DigestRichWorld& s) {
        // Bound by reference so that the assignment on the next line writes back into the
        // component. The helper is given the current entity because the replacement has to be a
        // different one.
        Entity& e = s.r.get<SubmarineHit>(s.tank).attacker;
        e = digestOtherEntity(e);
    });
    const auto train = [](DigestRichWorld& s) -> Train& { return s.w.trains[0]; };
    // Trains are records in the world's own list, not components, so the accessor above goes
    // through s.w and takes the first train. The fixture must hold at least one, with somebody in
    // both aboard and cargo.
    hashed("Train position", [=](DigestRichWorld& s) { digestNudge(train(s).position); });
    hashed("Train speed", [=](DigestRichWorld& s) { digestNudge(train(s).speed); });
    hashed("Train wait", [=](DigestRichWorld& s) { digestNudge(train(s).wait); });
    // A change of sign needs a value other than zero: 1 becomes -1, but 0 would stay 0 and the row
    // would fail. The same goes for the side of a jet and the step of a patrol.
    hashed("Train direction", [=](DigestRichWorld& s) { train(s).direction = -train(s).direction; });
    hashed("Train lastStation", [=](DigestRichWorld& s) { ++train(s).lastStation; });
    hashed("Train owner", [=](DigestRichWorld& s) { ++train(s).owner; });
    hashed("Train flats", [=](DigestRichWorld& s) { ++train(s).flats; });
    hashed("Train targetStation", [=](DigestRichWorld& s) { ++train(s).targetStation; });
    hashed("Train standTime", [=](DigestRichWorld& s) { digestNudge(train(s).standTime); });
    hashed("Train state", [=](DigestRichWorld& s) { ++train(s).state; });
    hashed("aboard passenger def", [=](DigestRichWorld& s) { train(s).aboard[0].def = &s.tankDef; });
    hashed("aboard passenger health", [=](DigestRichWorld& s) { digestNudge(train(s).aboard[0].health); });
    hashed("aboard passenger tag", [=](DigestRichWorld& s) { ++train(s).aboard[0].tag; });
    // The two passenger lists have the same fields, and both are covered. This row also uses null
    // instead of another definition, so the digest has to cope with a passenger that has none.
    hashed("cargo passenger def", [=](DigestRichWorld& s) { train(s).cargo[0].def = nullptr; });
    hashed("cargo passenger health", [=](DigestRichWorld& s) { digestNudge(train(s).cargo[0].health); });
    hashed("cargo passenger tag", [=](DigestRichWorld& s) { ++train(s).cargo[0].tag; });
    hashed("EntrainOrder train", [](DigestRichWorld& s) { ++s.r.get<EntrainOrder>(s.tank).train; });
    hashed("EntrainOrder ticks", [](DigestRichWorld& s) { ++s.r.get<EntrainOrder>(s.tank).ticks; });
    leftOut("Train line", [=](DigestRichWorld& s) { ++train(s).line; });
    leftOut("Train side", [=](DigestRichWorld& s) { train(s).side = -2.0f; });
    // The counterpart of the position row above: the current position counts and the previous one
    // does not.
    leftOut("Train previousPosition", [=](DigestRichWorld& s) { digestNudge(train(s).previousPosition); });

    // ---- Turret
    const auto turret = [](DigestRichWorld& s) -> Turret& { return s.r.get<Turret>(s.tank); };
    hashed("Turret yaw", [=](DigestRichWorld& s) { digestNudge(turret(s).yaw); });
    hashed("Turret reload", [=](DigestRichWorld& s) { digestNudge(turret(s).reload); });
    hashed("Turret recoil", [=](DigestRichWorld& s) { digestNudge(turret(s).recoil); });
    hashed("Turret target", [=](DigestRichWorld& s) { turret(s).target = digestOtherEntity(turret(s).target); });
    hashed("Turret engaged", [=](DigestRichWorld& s) { turret(s).engaged ^= 1; });
    hashed("Turret salvoCount", [=](DigestRichWorld& s) { ++turret(s).salvoCount; });
    hashed("Turret refillTime", [=](DigestRichWorld& s) { digestNudge(turret(s).refillTime); });
    // Four separate rows, one for each magazine slot, so that a failure names the slot that the
    // digest missed. The index is copied into the row by [=], as the loop is over when the row
    // runs.
    for (size_t k = 0; k < 4; ++k)
        hashed("Turret magazine[" + std::to_string(k) + "]", [=](DigestRichWorld& s) { --turret(s).magazine[k]; });
    hashed("Turret retargetTicks", [=](DigestRichWorld& s) { ++turret(s).retargetTicks; });
    hashed("Turret shotCount", [=](DigestRichWorld& s) { ++turret(s).shotCount; });
    for (size_t k = 0; k < 3; ++k) {
        const std::string p = "Turret extra[" + std::to_string(k) + "] ";
        hashed(p + "reload", [=](DigestRichWorld& s) { digestNudge(turret(s).extra[k].reload); });
        // Assigning null is a change only if the entry had a target, so the fixture must give one
        // to all three extras.
        hashed(p + "target", [=](DigestRichWorld& s) { turret(s).extra[k].target = kNullEntity; });
        hashed(p + "engaged", [=](DigestRichWorld& s) { turret(s).extra[k].engaged ^= 1; });
        hashed(p + "salvoCount", [=](DigestRichWorld& s) { ++turret(s).extra[k].salvoCount; });
    }
    // The bound is the constant itself, so raising kMaxTurretLines adds rows for the new lines
    // without an edit here.
    for (size_t k = 0; k < kMaxTurretLines; ++k) {
        const std::string p = "Turret lines[" + std::to_string(k) + "] ";
        hashed(p + "yaw", [=](DigestRichWorld& s) { digestNudge(turret(s).lines[k].yaw); });
        hashed(p + "reload", [=](DigestRichWorld& s) { digestNudge(turret(s).lines[k].reload); });
        hashed(p + "salvoCount", [=](DigestRichWorld& s) { ++turret(s).lines[k].salvoCount; });
        hashed(p + "readyTime", [=](DigestRichWorld& s) { digestNudge(turret(s).lines[k].readyTime); });
        // Recoil is treated in two ways: the turret's own value is hashed above, but the value in
        // each line is not.
        leftOut(p + "recoil", [=](DigestRichWorld& s) { digestNudge(turret(s).lines[k].recoil); });
    }
    for (size_t k = 0; k < 4; ++k)
        hashed("Turret launcherNext[" + std::to_string(k) + "]",
               [=](DigestRichWorld& s) { ++turret(s).launcherNext[k]; });
    leftOut("Turret prevYaw", [=](DigestRichWorld& s) { digestNudge(turret(s).prevYaw); });

    // ---- Projectile
    const auto shot = [](DigestRichWorld& s) -> Projectile& { return s.r.get<Projectile>(s.shellShot); };
    for (int32_t axis = 0; axis < 3; ++axis) {
        // Picks one letter from the literal and makes a string of length one, so axis 1 gives "y"
        // and the row is called "Projectile pos y". Unlike ground points, these positions have
        // three components, and axis 2 is z.
        const std::string a = std::string(1, "xyz"[axis]);
        hashed("Projectile pos " + a, [=](DigestRichWorld& s) { digestNudge(shot(s).pos, axis); });
        hashed("Projectile origin " + a, [=](DigestRichWorld& s) { digestNudge(shot(s).origin, axis); });
        hashed("Projectile aim " + a, [=](DigestRichWorld& s) { digestNudge(shot(s).aim, axis); });
        // The previous position is expected to be left out on all three axes, next to pos, origin
        // and aim, which are hashed on all three.
        leftOut("Projectile prevPos " + a, [=](DigestRichWorld& s) { digestNudge(shot(s).prevPos, axis); });
    }
    hashed("Projectile flightTime", [=](DigestRichWorld& s) { digestNudge(shot(s).flightTime); });
    hashed("Projectile elapsed", [=](DigestRichWorld& s) { digestNudge(shot(s).elapsed); });
    hashed("Projectile arcHeight", [=](DigestRichWorld& s) { digestNudge(shot(s).arcHeight); });
    hashed("Projectile weapon", [=](DigestRichWorld& s) { shot(s).weapon = &s.rocket; });
    hashed("Projectile owner", [=](DigestRichWorld& s) { ++shot(s).owner; });
    hashed("Projectile shooter", [=](DigestRichWorld& s) { shot(s).shooter = digestOtherEntity(shot(s).shooter); });
    hashed("Projectile superweapon", [=](DigestRichWorld& s) { shot(s).superweapon = &s.storm; });
    // Needs the storm row before it only in the sense that the pointer is then certainly set; null
    // must give a different digest from any definition.
    hashed("Projectile superweapon null", [=](DigestRichWorld& s) { shot(s).superweapon = nullptr; });
    hashed("Projectile homing", [=](DigestRichWorld& s) { shot(s).homing ^= 1; });
    hashed("Projectile target", [=](DigestRichWorld& s) { shot(s).target = digestOtherEntity(shot(s).target); });
    hashed("Projectile shotTarget",
           [=](DigestRichWorld& s) { shot(s).shotTarget = digestOtherEntity(shot(s).shotTarget); });
    hashed("Projectile decoyChecked", [=](DigestRichWorld& s) { shot(s).decoyChecked ^= 1; });

    // ---- Jet, Chaff, Carrier, SuperCharge
    const auto jet = [](DigestRichWorld& s) -> Jet& { return s.r.get<Jet>(s.tank); };
    // The fixture's jet must start in another mode for this to be a change.
    hashed("Jet mode", [=](DigestRichWorld& s) { jet(s).mode = JetFinalApproach; });
    hashed("Jet home", [=](DigestRichWorld& s) { jet(s).home = digestOtherEntity(jet(s).home); });
    hashed("Jet slot", [=](DigestRichWorld& s) { ++jet(s).slot; });
    hashed("Jet stores", [=](DigestRichWorld& s) { ++jet(s).stores; });
    hashed("Jet rearmTimer", [=](DigestRichWorld& s) { digestNudge(jet(s).rearmTimer); });
    for (size_t k = 0; k < 4; ++k)
        hashed("Jet rounds[" + std::to_string(k) + "]", [=](DigestRichWorld& s) { ++jet(s).rounds[k]; });
    hashed("Jet overshootTimer", [=](DigestRichWorld& s) { digestNudge(jet(s).overshootTimer); });
    hashed("Jet turnCooldown", [=](DigestRichWorld& s) { digestNudge(jet(s).turnCooldown); });
    hashed("Jet step", [=](DigestRichWorld& s) { ++jet(s).step; });
    hashed("Jet side", [=](DigestRichWorld& s) { jet(s).side = -jet(s).side; });
    hashed("Jet orbitTurned", [=](DigestRichWorld& s) { digestNudge(jet(s).orbitTurned); });
    hashed("Jet orbitBearing", [=](DigestRichWorld& s) { digestNudge(jet(s).orbitBearing); });
    hashed("Jet orbitCentre x", [=](DigestRichWorld& s) { digestNudge(jet(s).orbitCentre, 0); });
    hashed("Jet orbitCentre z", [=](DigestRichWorld& s) { digestNudge(jet(s).orbitCentre, 1); });
    hashed("Jet fuelTimer", [=](DigestRichWorld& s) { digestNudge(jet(s).fuelTimer); });
    hashed("Jet deckPos x", [=](DigestRichWorld& s) { digestNudge(jet(s).deckPos, 0); });
    hashed("Jet deckPos z", [=](DigestRichWorld& s) { digestNudge(jet(s).deckPos, 1); });
    hashed("Jet deckYaw", [=](DigestRichWorld& s) { digestNudge(jet(s).deckYaw); });
    hashed("Jet lane", [=](DigestRichWorld& s) { ++jet(s).lane; });
    hashed("Jet taxiStartTick", [=](DigestRichWorld& s) { ++jet(s).taxiStartTick; });
    hashed("Jet rebaseTo", [=](DigestRichWorld& s) { jet(s).rebaseTo = digestOtherEntity(jet(s).rebaseTo); });
    // The one jet value in this group that must not count, among timers, bearings and positions
    // that do.
    leftOut("Jet progress", [=](DigestRichWorld& s) { digestNudge(jet(s).progress); });
    hashed("Chaff cooldown", [](DigestRichWorld& s) { digestNudge(s.r.get<Chaff>(s.tank).cooldown); });
    // Assigns false, so the fixture must start with a busy deck.
    hashed("Carrier deck busy", [](DigestRichWorld& s) { s.r.get<Carrier>(s.tank).deckBusy = false; });
    hashed("SuperCharge charge", [](DigestRichWorld& s) { digestNudge(s.r.get<SuperCharge>(s.depot).charge); });
    hashed("SuperCharge launches", [](DigestRichWorld& s) { ++s.r.get<SuperCharge>(s.depot).launches; });

    // ---- structures and the economy
    const auto building = [](DigestRichWorld& s) -> Building& { return s.r.get<Building>(s.depot); };
    hashed("Building def", [=](DigestRichWorld& s) { building(s).def = &s.mill; });
    hashed("Building groundRelief", [=](DigestRichWorld& s) { digestNudge(building(s).groundRelief); });
    for (size_t k = 0; k < 8; ++k)
        hashed("Building seenBy[" + std::to_string(k) + "]", [=](DigestRichWorld& s) { building(s).seenBy[k] ^= 1; });
    // Puts the component on an entity that must not have it yet. Together with the next row this
    // pins down the rule: having Civilian counts, but the tag stored in it does not.
    hashed("Civilian (one more)", [](DigestRichWorld& s) { s.r.emplace<Civilian>(s.engineer); });
    leftOut("Civilian tag", [](DigestRichWorld& s) { ++s.r.get<Civilian>(s.depot).tag; });
    hashed("Construction progress", [](DigestRichWorld& s) { digestNudge(s.r.get<Construction>(s.depot).progress); });
    hashed("Construction builder", [](DigestRichWorld& s) { s.r.get<Construction>(s.depot).builder = s.engineer; });
    const auto cargo = [](DigestRichWorld& s) -> Cargo& { return s.r.get<Cargo>(s.tank); };
    hashed("Cargo unload", [=](DigestRichWorld& s) { cargo(s).unload = !cargo(s).unload; });
    hashed("CargoItem def", [=](DigestRichWorld& s) { cargo(s).items[0].def = &s.tankDef; });
    hashed("CargoItem hp", [=](DigestRichWorld& s) { digestNudge(cargo(s).items[0].hp); });
    hashed("CargoItem tag", [=](DigestRichWorld& s) { ++cargo(s).items[0].tag; });
    // The added item is an exact copy of item 0 as the three rows above left it. The digest must
    // change although no new value appears, so it has to take in how many items there are.
    hashed("Cargo items (one more)", [=](DigestRichWorld& s) { cargo(s).items.push_back(cargo(s).items[0]); });
    hashed("BoardOrder transport", [](DigestRichWorld& s) {
        Entity& e = s.r.get<BoardOrder>(s.tank).transport;
        e = digestOtherEntity(e);
    });
    hashed("BoardOrder ticks", [](DigestRichWorld& s) { ++s.r.get<BoardOrder>(s.tank).ticks; });
    hashed("Rally point x", [](DigestRichWorld& s) { digestNudge(s.r.get<Rally>(s.depot).point, 0); });
    hashed("Rally point z", [](DigestRichWorld& s) { digestNudge(s.r.get<Rally>(s.depot).point, 1); });
    const auto queue = [](DigestRichWorld& s) -> ProductionQueue& { return s.r.get<ProductionQueue>(s.depot); };
    hashed("ProductionQueue progress", [=](DigestRichWorld& s) { digestNudge(queue(s).progress); });
    hashed("ProductionQueue entry", [=](DigestRichWorld& s) { queue(s).queue[0] = &s.tankDef; });
    hashed("ProductionQueue (one more)", [=](DigestRichWorld& s) { queue(s).queue.push_back(&s.rifle); });
    hashed("SupplyPile amount", [](DigestRichWorld& s) { --s.r.get<SupplyPile>(s.depot).amount; });
    hashed("SupplyPile initialAmount", [](DigestRichWorld& s) { ++s.r.get<SupplyPile>(s.depot).initialAmount; });
    const auto builder = [](DigestRichWorld& s) -> Builder& { return s.r.get<Builder>(s.tank); };
    // This row and the next clear the tank's two targets, so both must be set at the start. The
    // accessor returns the tank's Builder, while the bridge rows also use the engineer's.
    hashed("Builder site", [=](DigestRichWorld& s) { builder(s).site = kNullEntity; });
    hashed("Builder repairTarget", [=](DigestRichWorld& s) { builder(s).repairTarget = kNullEntity; });
    hashed("Builder working", [=](DigestRichWorld& s) { builder(s).working ^= 1; });
    hashed("Builder autoRepair", [=](DigestRichWorld& s) { builder(s).autoRepair ^= 1; });
    // Uses the engineer because it starts with no bridge job. The flag is expected to count only
    // while there is one, and the flip made here stays in the world unseen.
    leftOut("Builder wireBridge without a bridge job",
            [](DigestRichWorld& s) { s.r.get<Builder>(s.engineer).wireBridge ^= 1; });
    // Any negative number is expected to stand for no job, so -2 must hash like the negative value
    // that was there before. The engineer keeps -2 until a later row gives it bridge 1.
    leftOut("Builder bridge without a job either way",
            [](DigestRichWorld& s) { s.r.get<Builder>(s.engineer).bridge = -2; });
    hashed("Patient structure", [](DigestRichWorld& s) { s.r.get<Patient>(s.tank).structure = s.depot; });
    hashed("Patient treated", [](DigestRichWorld& s) { s.r.get<Patient>(s.tank).treated ^= 1; });
    const auto harvester = [](DigestRichWorld& s) -> Harvester& { return s.r.get<Harvester>(s.tank); };
    hashed("Harvester pile", [=](DigestRichWorld& s) { harvester(s).pile = s.depot; });
    hashed("Harvester load", [=](DigestRichWorld& s) { ++harvester(s).load; });
    hashed("Harvester timer", [=](DigestRichWorld& s) { digestNudge(harvester(s).timer); });
    hashed("Harvester attempts", [=](DigestRichWorld& s) { ++harvester(s).attempts; });
    hashed("Harvester avoidPile", [=](DigestRichWorld& s) { harvester(s).avoidPile = kNullEntity; });
    hashed("Harvester avoidUntil", [=](DigestRichWorld& s) { ++harvester(s).avoidUntil; });
    hashed("Harvester spotTarget", [=](DigestRichWorld& s) { harvester(s).spotTarget = s.depot; });
    hashed("Harvester spotIndex", [=](DigestRichWorld& s) { ++harvester(s).spotIndex; });

    // ---- orders
    const auto move = [](DigestRichWorld& s) -> MoveOrder& { return s.r.get<MoveOrder>(s.tank); };
    hashed("MoveOrder goal x", [=](DigestRichWorld& s) { digestNudge(move(s).goal, 0); });
    hashed("MoveOrder goal z", [=](DigestRichWorld& s) { digestNudge(move(s).goal, 1); });
    hashed("MoveOrder attackMove", [=](DigestRichWorld& s) { move(s).attackMove ^= 1; });
    hashed("MoveOrder bestRemaining", [=](DigestRichWorld& s) { digestNudge(move(s).bestRemaining); });
    hashed("MoveOrder stuckTicks", [=](DigestRichWorld& s) { ++move(s).stuckTicks; });
    hashed("MoveOrder formationId", [=](DigestRichWorld& s) { ++move(s).formationId; });
    hashed("MoveOrder groupSpeed", [=](DigestRichWorld& s) { digestNudge(move(s).groupSpeed); });
    hashed("FormationPick kind", [](DigestRichWorld& s) { ++s.r.get<FormationPick>(s.tank).kind; });
    hashed("FaceOnArrival heading", [](DigestRichWorld& s) { digestNudge(s.r.get<FaceOnArrival>(s.tank).heading); });
    hashed("GuardOrder target", [](DigestRichWorld& s) { s.r.get<GuardOrder>(s.tank).target = kNullEntity; });
    hashed("GuardOrder point x", [](DigestRichWorld& s) { digestNudge(s.r.get<GuardOrder>(s.tank).point, 0); });
    hashed("GuardOrder point z", [](DigestRichWorld& s) { digestNudge(s.r.get<GuardOrder>(s.tank).point, 1); });
    const auto patrol = [](DigestRichWorld& s) -> PatrolOrder& { return s.r.get<PatrolOrder>(s.tank); };
    hashed("PatrolOrder next", [=](DigestRichWorld& s) { ++patrol(s).next; });
    hashed("PatrolOrder step", [=](DigestRichWorld& s) { patrol(s).step = -patrol(s).step; });
    hashed("PatrolOrder loop", [=](DigestRichWorld& s) { patrol(s).loop ^= 1; });
    hashed("PatrolOrder tries", [=](DigestRichWorld& s) { ++patrol(s).tries; });
    hashed("PatrolOrder leashPoint x", [=](DigestRichWorld& s) { digestNudge(patrol(s).leashPoint, 0); });
    hashed("PatrolOrder leashPoint z", [=](DigestRichWorld& s) { digestNudge(patrol(s).leashPoint, 1); });
    hashed("PatrolOrder points[1] x", [=](DigestRichWorld& s) { digestNudge(patrol(s).points[1], 0); });
    hashed("PatrolOrder points[1] z", [=](DigestRichWorld& s) { digestNudge(patrol(s).points[1], 1); });
    // Has to stay below the points[1] rows. If the route has just two points, this removes the
    // very one they edit, and running it first would make them index past the end.
    hashed("PatrolOrder points (one fewer)", [=](DigestRichWorld& s) { patrol(s).points.pop_back(); });
    hashed("HoldOrder point x", [](DigestRichWorld& s) { digestNudge(s.r.get<HoldOrder>(s.tank).point, 0); });
    hashed("HoldOrder point z", [](DigestRichWorld& s) { digestNudge(s.r.get<HoldOrder>(s.tank).point, 1); });
    const auto path = [](DigestRichWorld& s) -> Path& { return s.r.get<Path>(s.tank); };
    hashed("Path next", [=](DigestRichWorld& s) { ++path(s).next; });
    hashed("Path goal x", [=](DigestRichWorld& s) { digestNudge(path(s).goal, 0); });
    hashed("Path goal z", [=](DigestRichWorld& s) { digestNudge(path(s).goal, 1); });
    hashed("Path age", [=](DigestRichWorld& s) { ++path(s).age; });
    hashed("Path partial", [=](DigestRichWorld& s) { path(s).partial ^= 1; });
    hashed("Path points[0] x", [=](DigestRichWorld& s) { digestNudge(path(s).points[0], 0); });
    hashed("Path points[0] z", [=](DigestRichWorld& s) { digestNudge(path(s).points[0], 1); });
    // Appends a waypoint after the rows that edit points[0], so both the content and the length of
    // the route are covered.
    hashed("Path points (one more)", [=](DigestRichWorld& s) { path(s).points.push_back({15.0f, 16.0f}); });
    leftOut("Path moveClass", [=](DigestRichWorld& s) { path(s).moveClass = MoveShip; });

    // ---- Bridges, CityTarget, AttackOrder
    const auto bridge = [](DigestRichWorld& s) -> Bridge& { return s.r.ctx().get<BridgeState>().bridges[1]; };
    // Bridges live in the registry context, not on an entity. The row takes the second bridge, so
    // the state needs at least two.
    hashed("Bridge hitPoints", [=](DigestRichWorld& s) { digestNudge(bridge(s).hitPoints); });
    hashed("Bridge down", [=](DigestRichWorld& s) { bridge(s).down = !bridge(s).down; });
    hashed("Bridge workProgress", [=](DigestRichWorld& s) { digestNudge(bridge(s).workProgress); });
    // Gives the tank bridge 0, which is a real job since only negative numbers mean none. The row
    // below depends on it: wireBridge counts there because the job is now set.
    hashed("Builder bridge at work", [=](DigestRichWorld& s) { builder(s).bridge = 0; });
    hashed("Builder wireBridge at work", [=](DigestRichWorld& s) { builder(s).wireBridge ^= 1; });
    // Takes the engineer from -2, left by an earlier row, to 1. Going from no job to a job must
    // show, which completes the set: negative to negative is silent, negative to a bridge is not.
    hashed("Builder taking a bridge job", [](DigestRichWorld& s) { s.r.get<Builder>(s.engineer).bridge = 1; });
    hashed("BridgeTarget bridge", [](DigestRichWorld& s) { ++s.r.get<BridgeTarget>(s.depot).bridge; });
    hashed("CityTarget building", [](DigestRichWorld& s) { ++s.r.get<CityTarget>(s.depot).building; });
    hashed("AttackOrder target", [](DigestRichWorld& s) {
        Entity& e = s.r.get<AttackOrder>(s.tank).target;
        e = digestOtherEntity(e);
    });

    // ---- Fog
    hashed("visibleNow of team 3", [](DigestRichWorld& s) { s.w.fog.visibleNow[3][100] = 1; });
    // Fog is stored for each team, and this cell must start at 0. The row above sets a cell in
    // visibleNow, so both maps are shown to count, for teams 3 and 7.
    hashed("explored of team 7", [](DigestRichWorld& s) { s.w.fog.explored[7][0] = 1; });

    // ---- records the digest never reads
    leftOut("Selected", [](DigestRichWorld& s) { s.r.remove<Selected>(s.tank); });
    leftOut("Immobile", [](DigestRichWorld& s) { digestNudge(s.r.get<Immobile>(s.tank).x); });
    leftOut("FromMap", [](DigestRichWorld& s) { ++s.r.get<FromMap>(s.tank).tag; });
    // Adds a whole component and still expects no change, unlike the Civilian row, where the mere
    // presence counts.
    leftOut("SelfPowered", [](DigestRichWorld& s) { s.r.emplace<SelfPowered>(s.depot); });
    leftOut("Body", [](DigestRichWorld& s) { digestNudge(s.r.get<Body>(s.tank).radius); });
    leftOut("ConvoyRun", [](DigestRichWorld& s) { ++s.r.get<ConvoyRun>(s.tank).amount; });
    // Only the maximum is left out; the current hitPoints of the city have a hashed row further
    // up.
    leftOut("CityState maxHitPoints",
            [](DigestRichWorld& s) { digestNudge(s.r.ctx().get<CityState>().maxHitPoints[0]); });

    // Each change alone, one after the other on one world.
    DigestRichWorld s;
    // The rows take the world as an argument, so it can be built after the table. The pointers
    // they store lead to definitions inside this same fixture, which outlives every use of them
    // below.
    uint64_t        before = stateDigest(s.w);
    for (const Row& row : rows) {
        row.change(s);
        const uint64_t after = stateDigest(s.w);
        // EXPECT rather than ASSERT keeps the loop going after a failure, so one run lists by name
        // all the rows that disagree.
        if (row.hashed) EXPECT_NE(after, before) << row.name;
        else EXPECT_EQ(after, before) << row.name;
        // The next row is compared with the world as this one left it, not with the fresh world. A
        // wrong row therefore fails alone and does not drag the later ones along.
        before = after;
    }
    std::vector<uint8_t> bytes;
    // Asks for the bytes behind the digest of the world as it stands after all the changes. At
    // this point the variable before holds the digest of that same world.
    stateDigestBytes(s.w, bytes);
    // Ties the two functions together: a separate, plain FNV over the listed bytes must give the
    // value stateDigest returned. If one function gained a field and the other did not, this would
    // be the check to fail.
    EXPECT_EQ(digestPlainFnv(bytes.data(), bytes.size()), before);
}

}  // namespace
}  // namespace bkn
