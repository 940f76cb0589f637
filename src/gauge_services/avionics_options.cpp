#include "gauge_services/avionics_options.h"

#include "panel/panel_services.h"
#include "registry/avionics_keywords.h"
#include "registry/cockpit_variables.h"

namespace {

ElementHeader* nextElement(const ElementHeader& element) {
    return element.successors != nullptr ? element.successors[0] : nullptr;
}

// The image-data word the panel system fills once it has loaded the element's bitmap.
uint32_t loadedImageWord(const ElementHeader& element) {
    const auto& image = reinterpret_cast<const StaticImageElement&>(element);
    return image.imageData[kImageDataWordAtOffset80];
}

// Options are only ever switched on; nothing in the module switches them off again, so a later
// gauge without a keyword leaves the fit in place.
void setAvionicsOptions(const char* parameter) {
    const AvionicsOption* option = avionicsOptionNamed(parameter);
    if (option == nullptr) {
        return;
    }
    for (CockpitVariable variable : option->sets) {
        set_named_variable_value(cockpitVarId(variable), 1.0);
    }
}

}  // namespace

void installAvionicsOptions(ElementList& elements, ElementHeader*& rememberedElement,
                            const GaugeHeader& header) {
    clearElements(elements);
    rememberedElement = nullptr;
    ElementHeader* first = firstElementOf(header);
    if (first == nullptr) {
        return;
    }
    for (ElementHeader* element = first; element != nullptr; element = nextElement(*element)) {
        // A list that can't grow only loses the record of the later elements; the walk itself
        // and the options depend on the first element alone.
        appendElement(elements, element);
    }
    if (loadedImageWord(*first) == 0) {
        return;
    }
    rememberedElement = first;
    // An empty string matches no keyword.
    if (header.parameters != nullptr) {
        setAvionicsOptions(header.parameters);
    }
}
