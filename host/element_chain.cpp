/*
 * Builds a linked chain over two vectors; both get their final size before any address is taken,
 * since a later resize could leave the links dangling.
 */
#include "host/element_chain.h"

#include <cstddef>

void layElements(ElementChain& chain, GaugeHeader& gauge, const StaticImageElement& pattern,
                 const std::vector<uint32_t>& imageWords) {
    chain.elements.assign(imageWords.size(), pattern);
    chain.successors.assign(imageWords.size(), {nullptr, nullptr});
    for (std::size_t i = 0; i < chain.elements.size(); ++i) {
        ElementHeader& element = chain.elements[i].header;
        element.gauge = &gauge;
        element.previous = i > 0 ? &chain.elements[i - 1].header : nullptr;
        element.successors = nullptr;
        // For two words, element 0 gets the list {element 1, null} and element 1 a null list.
        if (i + 1 < chain.elements.size()) {
            chain.successors[i][0] = &chain.elements[i + 1].header;
            element.successors = chain.successors[i].data();
        }
        chain.elements[i].imageData[kImageDataWordAtOffset80] = imageWords[i];
    }
    chain.first = chain.elements.empty() ? nullptr : &chain.elements[0].header;
}
