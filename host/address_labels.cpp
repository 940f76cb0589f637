/*
 * Turns an address into trace text; null is answered before the lookup, so labelling null never
 * changes its text.
 */
#include "host/address_labels.h"

#include <cstdio>

std::string AddressLabels::text(const void* address) const {
    if (address == nullptr) {
        return "null";
    }
    auto label = labels_.find(address);
    if (label != labels_.end()) {
        return label->second;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
}
