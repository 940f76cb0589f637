/*
 * Routes the simulator's service calls for the gauge: post-install sets up the avionics options,
 * pre-initialize runs the first initialisation, pre-update runs the schedule, and other services
 * do nothing.
 */
#include "cockpit/avionics_options.h"
#include "cockpit/cockpit_sync.h"
#include "module/gauge_object.h"

void QN_247_STF::handleService(GaugeHeader* header, int32_t service) {
    switch (service) {
        case gauge_service::kPostInstall:
            installAvionicsOptions(*this, *header);
            return;
        case gauge_service::kPreInitialize:
            firstInitialisation();
            return;
        case gauge_service::kPreUpdate:
            preUpdateSchedule();
            return;
        default:
            return;
    }
}
