/*
 * Keeps element addresses in one C-heap block that doubles when full and is reused after a clear.
 */
#include "gauge_services/element_list.h"

#include <cstdlib>

void appendElement(ElementList& list, ElementHeader* element) {
    if (list.count == list.capacity) {
        std::size_t grown = list.capacity == 0 ? 4 : list.capacity * 2;
        // The list holds element addresses, so its slots are pointer-sized.
        void* moved =
            std::realloc(static_cast<void*>(list.items),
                         grown * sizeof(ElementHeader*));  // NOLINT(bugprone-sizeof-expression)
        // On failure realloc leaves the old block allocated, so items and capacity change only
        // after this check.
        if (moved == nullptr) {
            return;
        }
        list.items = static_cast<ElementHeader**>(moved);
        list.capacity = grown;
    }
    list.items[list.count++] = element;
}

void clearElements(ElementList& list) {
    list.count = 0;
}

void releaseElements(ElementList& list) {
    std::free(static_cast<void*>(list.items));
    // Without the reset a later append would use the freed block.
    list = ElementList{};
}
