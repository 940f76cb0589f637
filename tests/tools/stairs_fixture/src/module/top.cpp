#include "cockpit/state_file.h"
#include "controls/connection.h"
#include "panel/panel_services.h"
#include "shared/simulation_start.h"
