#include "cockpit/cockpit_variables.h"
#include "module/gauge_object.h"

// Of the gauge's services, only pre-update has work yet: the snapshot that a later save stores.
void QN_247_STF::handleService(GaugeHeader* /*header*/, int32_t service) {
    if (service == gauge_service::kPreUpdate) {
        refreshSystemSnapshot();
    }
}
