// Post-install: the gauge object learns its elements, and the parameter string of the gauge's
// panel entry selects the avionics options the cockpit shows.
#pragma once

#include "gauge_services/element_list.h"
#include "platform/gauge_records.h"

// Refills the gauge object's element list from the header's chain of elements and, when the first
// element's image is loaded, remembers that element and sets the options its parameter names.
void installAvionicsOptions(ElementList& elements, ElementHeader*& rememberedElement,
                            const GaugeHeader& header);
