#include "controls/connection.h"
#include "module/gauge_entry.h"

void QN_STDCALL moduleInit() {
    openConnection();
}

void QN_STDCALL moduleDeinit() {
    closeConnection();
}
