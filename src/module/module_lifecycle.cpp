/*
 * Starting the module registers the key handler, then opens the connection; stopping it undoes
 * both, handler first again.
 */
#include "controls/connection.h"
#include "module/gauge_entry.h"
#include "panel/panel_services.h"
#include "state_file/state_file.h"

void QN_STDCALL moduleInit() {
    register_key_event_handler(stateKeyHandler, nullptr);
    openConnection();
}

void QN_STDCALL moduleDeinit() {
    unregister_key_event_handler(stateKeyHandler, nullptr);
    closeConnection();
}
