// A growable list of element addresses that never throws: when memory runs out an append leaves
// the list as it was.
#pragma once

#include <cstddef>

#include "platform/gauge_records.h"

struct ElementList {
    ElementHeader** items = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
};

void appendElement(ElementList& list, ElementHeader* element);
void clearElements(ElementList& list);
void releaseElements(ElementList& list);
