// The panel system's import table: the host writes the address of its panel service table into
// it before module init, and every panel service is reached through that table. The record is
// one of the module's two exported records; the top floor defines it beside the other.
#pragma once

#include "platform/gauge_records.h"

extern "C" {
extern QN_EXPORTED ImportTableRecord ImportTable;
}
