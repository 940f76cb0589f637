// qnst: shows, creates and edits the module's per-aircraft state files (.qnst).
#include "tools/common/line_ends.h"
#include "tools/qnst/qnst_command.h"

int main(int argc, char** argv) {
    writeLfLineEnds();
    return runQnst(argc, argv);
}
