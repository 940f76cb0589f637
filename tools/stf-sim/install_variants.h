// The aircraft variants of one aircraft.cfg, each as the module will meet it: the title that
// names its state file, and the panel whose gauge lines load the module and choose its option.
#pragma once

#include <filesystem>
#include <string>

#include "tools/stf-sim/install_cfg_text.h"
#include "tools/stf-sim/install_report.h"

// Every [fltsim.N] section of the aircraft.cfg at `cfgPath`; what can't be read goes to `unread`.
AircraftFile readAircraftFile(const std::filesystem::path& root,
                              const std::filesystem::path& cfgPath, Findings& unread);

// The gauge lines of a variant's panel.cfg (shown as `panelPath`) that load the module or were
// meant to, each with the avionics option its parameter selects.
void findGaugeLines(const CfgFile& panel, const std::string& panelPath, Variant& variant);
