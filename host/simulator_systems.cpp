/*
 * Turns a key event into a change of one simulator variable. A fixed table gives the variable,
 * units, index and action for an event; actOnSystem looks the event up there, changes the stored
 * value in place and describes the change as text. An event the table lacks changes nothing and
 * names no variable.
 */
#include "host/simulator_systems.h"

#include "host/number_text.h"
#include "host/panel_host.h"

namespace {

using Action = PanelHost::SystemEffect::Action;

// The systems the cockpit keeps in line with its switches. The two engine levers are the
// stand-in's own names: the module only ever moves them, it never reads them back.
constexpr PanelHost::SystemEffect kSystemEffects[] = {
    {66494, "GENERAL ENG FUEL VALVE", "bool", 1, Action::Toggle},
    {65767, "ENGINE LEVER 1", "position 16k", 1, Action::SetValue},
    {65773, "ENGINE LEVER 2", "position 16k", 1, Action::SetValue},
    {66241, "ELECTRICAL MASTER BATTERY", "bool", 0, Action::Toggle},
    {66379, "LIGHT NAV", "bool", 0, Action::Toggle},
    {66701, "AVIONICS MASTER SWITCH", "bool", 0, Action::SetOnOff},
    {66242, "GENERAL ENG MASTER ALTERNATOR", "bool", 1, Action::Toggle},
    {66239, "LIGHT BEACON", "bool", 0, Action::Toggle},
    {66040, "KOHLSMAN SETTING MB", "millibars", 0, Action::SetSixteenths},
};

}  // namespace

// The result points into the constant table, so it stays valid for the whole run; null means no
// row has this event.
const PanelHost::SystemEffect* PanelHost::systemEffect(uint32_t event) {
    for (const SystemEffect& effect : kSystemEffects) {
        if (effect.event == event) {
            return &effect;
        }
    }
    return nullptr;
}

std::string actOnSystem(SimulatorVariables& variables, uint32_t event, uint32_t value) {
    const PanelHost::SystemEffect* effect = PanelHost::systemEffect(event);
    if (effect == nullptr) {
        return {};
    }
    // A variable not stored yet is created here as 0, so its first toggle gives 1.
    double& state = variables.at(effect->variable, effect->units, effect->index);
    double old = state;
    switch (effect->action) {
        case Action::Toggle:
            // Any nonzero state counts as on and toggles to exactly 0.
            state = old == 0.0 ? 1.0 : 0.0;
            break;
        case Action::SetOnOff:
            state = value != 0 ? 1.0 : 0.0;
            break;
        case Action::SetValue:
            state = static_cast<double>(value);
            break;
        case Action::SetSixteenths:
            // The event carries sixteenths of a unit: 16212 becomes 1013.25.
            state = static_cast<double>(value) / 16.0;
            break;
    }
    return std::string(effect->variable) + ":" + std::to_string(effect->index) + " in " +
           effect->units + " " + formatNumber(old) + " -> " + formatNumber(state);
}
