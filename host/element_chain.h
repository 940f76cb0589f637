// A gauge instance's element records as the panel system keeps them: copies of the module's
// first element record, whose image data the panel system fills, one per image word (the word at
// byte offset 80), each the only successor of the one before; the last has no successor list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gauge_records.h"

struct ElementChain {
    std::vector<StaticImageElement> elements;
    std::vector<std::array<ElementHeader*, 2>> successors;  // the next element, then null
    ElementHeader* first = nullptr;  // the word the header's element list points at
};

// Lays the chain out anew for `gauge`, from `pattern`; no words: no elements.
void layElements(ElementChain& chain, GaugeHeader& gauge, const StaticImageElement& pattern,
                 const std::vector<uint32_t>& imageWords);
