/*
 * Constructing a gauge object prepares the cockpit variables and state; destroying it frees its
 * element list.
 */
#include "module/gauge_object.h"

#include "registry/cockpit_variables.h"
#include "state_file/state_file.h"

QN_247_STF::QN_247_STF() {
    registerCockpitVariables();
    resolveCockpitReferences();
    restoreCockpitState(readAircraftTitle(), false);
}

QN_247_STF::~QN_247_STF() {
    releaseElements(elements);
}
