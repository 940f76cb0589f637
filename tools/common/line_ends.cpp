/*
 * Puts stdout and stderr into the C runtime's binary mode, each judged by its own handle, and does
 * nothing on other platforms.
 */
#include "tools/common/line_ends.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

void lfWhereKept(DWORD handle, std::FILE* stream) {
    HANDLE where = GetStdHandle(handle);
    if (where != nullptr && where != INVALID_HANDLE_VALUE && GetFileType(where) != FILE_TYPE_CHAR) {
        // Text already buffered goes out under the old mode before the switch.
        std::fflush(stream);
        _setmode(_fileno(stream), _O_BINARY);
    }
}

}  // namespace

void writeLfLineEnds() {
    lfWhereKept(STD_OUTPUT_HANDLE, stdout);
    lfWhereKept(STD_ERROR_HANDLE, stderr);
}
#else
void writeLfLineEnds() {}
#endif
