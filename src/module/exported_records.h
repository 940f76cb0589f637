// The module's exported records and the one gauge they describe.
#pragma once

#include "panel/service_table.h"
#include "platform/gauge_records.h"
#include "shared/code_layout.h"

extern "C" {
extern QN_EXPORTED LinkageRecord Linkage;
}

// The gauge header of `STF`, as the module's own gauge table lists it.
extern QN_MODULE_LOCAL GaugeHeader stfGaugeHeader;

// The first element of `STF`: what the element routines always hand to the host.
ElementHeader* stfFirstElement();
