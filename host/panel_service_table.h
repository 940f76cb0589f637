// The panel service table the module is handed: plain function pointers, so each offered slot is
// a trampoline to the one host that is running; every slot the panel system does not offer ends
// the run, naming the slot.
#pragma once

#include <vector>

#include "platform/panel_service_layout.h"

class PanelHost;

// Fills `table` (every slot of it) and makes `host` the one its services reach; a second host
// while one runs ends the run.
void openPanelServices(PanelHost& host, std::vector<panel::ServiceSlot>& table);
// The services reach no host from now on.
void closePanelServices();
