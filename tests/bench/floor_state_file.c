/* The floor of the state file's paths, beside the module's key-event handler, its save and its
 * restore (src/state_file/state_file.cpp) and the path of a title
 * (src/state_format/state_path.cpp, title_names.cpp). */
#define QN_BUILDING_FLOORS 1
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

#include "floor_services.h"
#include "floors.h"

enum { kSaveKey = 65575, kRecordSize = 80, kPathCapacity = 260 };

/* The floor's files lie where the module's do, under a name of their own. */
static const char kFolder[] = "Vornal/TK247/";
static const char kExtension[] = ".floor";

/* The bytes no Windows name may hold, looked up at once: the control characters and
 * < > : " / \ | ? *. Filled at the first save. */
static unsigned char forbidden[256];

static void fillForbidden(void) {
    if (forbidden[0]) {
        return;
    }
    memset(forbidden, 1, 32);
    for (const char* c = "<>:\"/\\|?*"; *c != '\0'; ++c) {
        forbidden[(unsigned char)*c] = 1;
    }
}

/* The path must take the title only if it fits and names a file: its folder, the title, the
 * extension. */
static int statePath(const char* title, char* path) {
    size_t length = 0;
    if (title == 0) {
        return 0;
    }
    for (; title[length] != '\0'; ++length) {
        if (forbidden[(unsigned char)title[length]]) {
            return 0;
        }
    }
    if (length == 0 || sizeof kFolder - 1 + length + sizeof kExtension > kPathCapacity) {
        return 0;
    }
    memcpy(path, kFolder, sizeof kFolder - 1);
    memcpy(path + sizeof kFolder - 1, title, length);
    memcpy(path + sizeof kFolder - 1 + length, kExtension, sizeof kExtension);
    return 1;
}

/* The save must read the title, make its path, read the old record (what it holds of the
 * pilot's fields stays), put in the values the save stores and write the record back. */
static void save(struct FloorWorld* w) {
    const char* title = 0;
    char path[kPathCapacity];
    unsigned char record[kRecordSize];
    fillForbidden();
    floorCalculator(w, "(A:TITLE, String)", 0, &title);
    if (!statePath(title, path)) {
        return;
    }
    int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0644);
    if (fd < 0) {
        return;
    }
    if (pread(fd, record, sizeof record, 0) != (ssize_t)sizeof record) {
        memset(record, 0, sizeof record);
    }
    double sunshade = floorNamed(w, w->idSunshade);
    memcpy(record + 32, &w->snapshot[0], sizeof(double));
    memcpy(record + 40, &w->snapshot[1], sizeof(double));
    memcpy(record + 56, &sunshade, sizeof sunshade);
    pwrite(fd, record, sizeof record, 0);
    close(fd);
}

/* The handler must let every key event but the save key pass at once. */
void FLOOR_STDCALL floorKeyEvent(uint32_t event, uint32_t value, void* userData) {
    (void)value;
    if (event == kSaveKey) {
        save((struct FloorWorld*)userData);
    }
}

int floorRestore(const char* path, void* record) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    ssize_t got = read(fd, record, kRecordSize);
    close(fd);
    return got == kRecordSize ? 0 : -1;
}
