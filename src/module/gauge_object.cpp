#include "module/gauge_object.h"

#include "cockpit/cockpit_variables.h"

QN_247_STF::QN_247_STF() {
    registerCockpitVariables();
    resolveCockpitReferences();
}

QN_247_STF::~QN_247_STF() {
    releaseElements(elements);
}
