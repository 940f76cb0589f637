// The gauge object's services, the one place where the cockpit and the force trim meet on them:
// the pre-update's bus test reads the cockpit's main bus and clears the force trim's centres, as
// the last step of every pre-update.
#include "controls/connection.h"
#include "gauge_services/avionics_options.h"
#include "gauge_services/cockpit_sync.h"
#include "module/gauge_object.h"

void QN_247_STF::handleService(GaugeHeader* header, int32_t service) {
    // Every frame's service first; the others come once an instance.
    if (service == gauge_service::kPreUpdate) {
        preUpdateSchedule();
        if (mainBusUnpowered()) {
            clearTrimCentres();
        }
        return;
    }
    switch (service) {
        case gauge_service::kPostInstall:
            installAvionicsOptions(elements, rememberedElement, *header);
            return;
        case gauge_service::kPreInitialize:
            firstInitialisation();
            return;
        default:
            return;
    }
}
