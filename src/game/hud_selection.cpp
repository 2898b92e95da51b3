// The match HUD's selection panel: the tab on the bar's top edge beside the
// radar that names what is selected and one figure of it.

#include "game/game.h"

#include <cstdint>
#include <string>

#include <glm/gtc/type_ptr.hpp>

#include "data/building_def.h"
#include "data/unit_def.h"
#include "data/weapon_def.h"
#include "render/font.h"

namespace bkn {

namespace {

// Builds two short texts about the current selection and draws them as a tab sitting on the top
// edge of the HUD bar. The drawing method asks the text builder first and draws nothing when that
// returns false. The builder only reads the world's registry: one pass over the selected entities
// settles the title, then further passes fill a single status string. The drawing method sizes the
// tab from the measured width of both texts.
constexpr float kSelectionBack[4] = {0.02f, 0.025f, 0.02f, 0.72f};

// "Name 3 / 4" and the like: a word, two figures and a hint.
std::string selectionFigure(const std::string& word, int64_t have, int64_t of, const char* hint) {
    // The hint is appended as it stands, so callers put its leading spaces in it and pass "" for
    // none.
    return word + " " + std::to_string(have) + " / " + std::to_string(of) + hint;
}

}  // namespace

bool Game::selectionPanelTexts(std::string& title, std::string& status) const {
    title.clear();
    status.clear();
    if (world == nullptr) return false;
    const Registry& registry = world->registry;

    // Title: walked in the view's order, which is the storage from last to first.
    int32_t            count = 0;
    bool               mixed = false;
    // Untyped, so that a building's def and a unit's def can be compared by address alone.
    const void*        previous = nullptr;
    const std::string* name = nullptr;
    registry.view<Selected>().each([&](Entity e) {
        const void*        def = nullptr;
        const std::string* named = nullptr;
        if (const Building* b = registry.tryGet<Building>(e); b != nullptr) {
            def = b->def;
            named = b->def != nullptr ? &b->def->Name : nullptr;
        } else if (const Unit* u = registry.tryGet<Unit>(e); u != nullptr) {
            def = u->def;
            named = u->def != nullptr ? &u->def->Name : nullptr;
        }
        // Comparing neighbours is enough: if no entity differs from the one before it, all share
        // one def. The first has no neighbour, hence the count test.
        if (count > 0 && def != previous) mixed = true;
        previous = def;
        name = named;
        ++count;
    });
    // The name is that of the last entity walked, so a selection ending on one without a def shows
    // no panel, even when others have names.
    if (count == 0 || name == nullptr) return false;
    if (mixed) title = std::to_string(count) + " selected";
    else if (count >= 2) title = std::to_string(count) + " x " + *name;
    else title = *name;

    // Status: each figure that applies replaces the one before.
    if (!mixed) {
        registry.view<Selected, Building>().findIf([&](Entity e, const Selected&, const Building& b) {
            if (b.def == nullptr || b.def->Repairs == RepairsNothing) return false;
            int32_t patients = 0;
            // Patients point at their building, so the count goes through every patient in the
            // world and keeps those whose structure is this one.
            registry.view<Patient>().each([&](Entity, const Patient& p) { patients += p.structure == e ? 1 : 0; });
            status = selectionFigure(b.def->Repairs == RepairsInfantry ? "Treating" : "Repairing", patients,
                                     b.def->RepairSlots, "");
            return true;
        });
    }

    int64_t aboard = 0, capacity = 0;
    registry.view<Selected, Cargo, Unit>().each([&](Entity, const Selected&, const Cargo& cargo, const Unit& u) {
        aboard += static_cast<int64_t>(cargo.items.size());
        // The first operand is widened so that the sum is made in 64 bits. Two carriers with room
        // for 8 each and 5 and 3 items aboard read "Aboard 8 / 16".
        if (u.def != nullptr) capacity += int64_t{u.def->Capacity} + u.def->VehicleCapacity;
    });
    if (capacity > 0)
        status = selectionFigure("Aboard", aboard, capacity,
                                 aboard > 0 ? "  (U unload)" : "  (RMB it with infantry or vehicles)");

    if (count == 1) {
        registry.view<Selected, Turret, Unit>().each([&](Entity, const Selected&, const Turret& turret, const Unit& u) {
            if (u.def == nullptr) return;
            for (int32_t slot = 0; slot < 4; ++slot) {
                const int32_t full = u.def->magazines[static_cast<size_t>(slot)];
                // Slots without a magazine are passed over; the first one that has a magazine
                // supplies the figure and ends the loop.
                if (full <= 0) continue;
                const WeaponDef* weapon = u.def->weapon(slot);
                const int32_t    left = turret.magazine[static_cast<size_t>(slot)];
                status = selectionFigure(weapon != nullptr ? weapon->Name : std::string("Missiles"), left, full,
                                         left == 0 ? "  (reloads by its yard)" : "");
                break;
            }
        });
    }

    int64_t shots = 0, ammo = 0, slots = 0, homed = 0;
    registry.view<Selected, Jet, Unit>().each([&](Entity, const Selected&, const Jet& jet, const Unit& u) {
        shots += jet.stores;
        if (u.def != nullptr) ammo += u.def->Ammo;
    });
    registry.view<Selected>().each([&](Entity e) {
        const int32_t n = world->jetSlotCount(e);
        if (n <= 0) return;
        slots += n;
        // Free slots are taken from the total: 4 slots with 1 free add 3, giving "Jets 3 / 4".
        homed += n - world->freeJetSlots(e);
    });
    if (ammo > 0) status = selectionFigure("Ammo", shots, ammo, shots < ammo ? "  (re-arms where it lands)" : "");
    else if (slots > 0) status = selectionFigure("Jets", homed, slots, "");
    return true;
}

void Game::drawSelectionPanel() {
    std::string title, status;
    if (!selectionPanelTexts(title, status)) return;
    const float s = hudScale(), top = hudBarTop();
    const float x0 = 224.0f * s;  // the radar square's 210 s and a 14 s gap
    const float y = top - 30.0f * s;
    const float tw = textWidth(title.c_str(), 1.6f * s);
    // The 18 px gap belongs to the status, so a lone title gets a tab without it.
    const float sw = status.empty() ? 0.0f : textWidth(status.c_str(), 1.35f * s) + 18.0f * s;
    renderer.fillRect({x0 - 8.0f * s, y - 6.0f * s}, {x0 + tw + sw + 10.0f * s, top}, kSelectionBack);
    // Drawn after the backing, so this 3 px amber strip lies over its left edge.
    renderer.fillRect({x0 - 8.0f * s, y - 6.0f * s}, {x0 - 5.0f * s, top}, glm::value_ptr(hudAmber()));
    renderer.drawText({x0, y}, title.c_str(), 1.6f * s, glm::value_ptr(hud_palette::kTextWhite));
    if (!status.empty())
        renderer.drawText({x0 + tw + 18.0f * s, y + 2.0f * s}, status.c_str(), 1.35f * s,
                          glm::value_ptr(hudAmber()));
}

}  // namespace bkn
