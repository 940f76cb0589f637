#include "module/gauge_object.h"

// No gauge service other than connect and disconnect has work to do yet.
void QN_247_STF::handleService(GaugeHeader* /*header*/, int32_t /*service*/) {}
