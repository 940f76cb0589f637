// A scenario played for a picture: the module file loaded into the stand-in simulator as for any
// scenario, and what each line made the module do, read from the calls the host recorded. The
// pictures draw only that; none of them computes what the module would do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/panel_host.h"
#include "tools/stf-sim/scenario_text.h"

// A value the module sent the simulator for one of its events, by the simulator's name for the
// event: the client event the module transmitted, looked up in the module's own mapping.
struct Transmission {
    std::string simEvent;
    int32_t value;
};

struct KeyEventSent {
    uint32_t event;
    uint32_t value;
};

// One line once it is done: what the module sent while it ran, and the host as it stands after.
struct PlayedLine {
    const ScenarioLine& line;
    const std::vector<Transmission>& transmissions;
    const std::vector<KeyEventSent>& keyEvents;
    PanelHost& host;
};

using LineReader = std::function<void(const PlayedLine&)>;

// Plays the lines against the module in a fresh working folder, removed afterwards, handing each
// line to `reader` when it is done. False, and why in `problem`, when the scenario is wrong, can't
// be carried out or an expectation in it fails: a picture is drawn from a run that held.
bool playForPicture(const std::string& modulePath, const std::vector<ScenarioLine>& lines,
                    const LineReader& reader, std::string& problem);

// Lines written by a picture itself, as a scenario file would hold them; `name` stands for the
// file in messages.
std::vector<ScenarioLine> scenarioLines(const std::string& name,
                                        const std::vector<std::string>& texts);

// The values sent for that simulator event, in order.
std::vector<int32_t> valuesSent(const std::vector<Transmission>& transmissions,
                                const std::string& simEvent);
