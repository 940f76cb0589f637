// The module's avionics options as its own table gives them, one a line: the keyword, then the
// variables it sets, in the order it sets them. check_examples.sh reads the example panel lines
// against it.
#include <cstdio>

#include "registry/avionics_keywords.h"

int main() {
    for (const AvionicsOption& option : kAvionicsOptions) {
        std::printf("%s", option.keyword);
        for (CockpitVariable variable : option.sets) {
            std::printf(" %s", rowOf(variable).name);
        }
        std::printf("\n");
    }
    return 0;
}
