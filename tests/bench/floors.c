/* Repeats in plain C the arithmetic and host calls of the measured events, working on the one
   FloorWorld passed in. The stick and trim floors combine centre and stick into one axis value and
   transmit it; the pre-update floors read simulator variables through the service table and
   advance the tick. The table, handle, units and IDs must be filled in before the first call. The
   define has to precede the header, which picks export or import by it on Windows. */
#define QN_BUILDING_FLOORS 1
#include "floors.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

/* The panel services' byte offsets in the 32-bit table, a slot every four bytes. */
enum { kSlotGetNamed = 212 / 4, kSlotCalculator = 276 / 4, kSlotVarget = 300 / 4 };

/* Table slots are stored as functions without arguments; each is cast back to its real signature
   before the call. */
typedef double(FLOOR_STDCALL* Varget)(int32_t var, int32_t units, int32_t index);
typedef double(FLOOR_STDCALL* GetNamed)(int32_t id);
typedef int32_t(FLOOR_STDCALL* Calculator)(const char* code, double* floatOut, int32_t* intOut,
                                           const char** stringOut);

static double varget(const struct FloorWorld* w, int32_t var, int32_t units, int32_t index) {
    return ((Varget)w->serviceTable[kSlotVarget])(var, units, index);
}

static double named(const struct FloorWorld* w, int32_t id) {
    return ((GetNamed)w->serviceTable[kSlotGetNamed])(id);
}

/* The stick is scaled to the travel left on its side of the centre, so full stick still ends near
   the limit. With centre 0.5 and stick 16383, k is 8191.5, cut to 8191; 8191.5 + 8191 is 16382.5,
   cut to 16382. */
static int32_t combine(double centre, int32_t stick) {
    double s = stick;
    double k = stick > 0 ? (1.0 - centre) * s : (1.0 + centre) * s;
    return (int32_t)(centre * 16383.0 + (int32_t)k);
}

static void send(const struct FloorWorld* w, int32_t value) {
    w->transmit(w->handle, 0, 10, (uint32_t)value, 1900000000u, 16);
}

void floorStick(struct FloorWorld* w, int32_t value) {
    send(w, combine(w->centre, value));
}

void floorTrimStep(struct FloorWorld* w) {
    /* Set to zero first, so a host that leaves the output unwritten reads as a dead bus and the
       centre stays put. */
    double volts = 0.0;
    ((Calculator)w->serviceTable[kSlotCalculator])("(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)", &volts,
                                                   0, 0);
    if (volts != 0.0 && w->centre < 1.0) {
        w->centre += 0.01;
    }
    send(w, combine(w->centre, w->stick));
}

static void preUpdateReads(struct FloorWorld* w) {
    w->snapshot[0] = varget(w, w->varDecisionHeight, w->unitsFeet, 0);
    w->snapshot[1] = varget(w, w->varKohlsman, w->unitsMillibars, 0);
}

static void busTest(struct FloorWorld* w) {
    ++w->tick;
    if (varget(w, w->varBus, w->unitsVolts, 0) == 0.0) {
        w->centre = 0.0;
    }
}

void floorPreUpdate(struct FloorWorld* w) {
    preUpdateReads(w);
    busTest(w);
}

static int off(double v) {
    return v == 0.0;
}

/* With switches and systems in line none of the -1 stores runs, and the cost is that of the reads
   and comparisons. */
void floorPreUpdateCheck(struct FloorWorld* w) {
    preUpdateReads(w);
    double valve = varget(w, w->varFuelValve, w->unitsBool, 1);
    if (off(named(w, w->idOnOff)) && !off(valve)) {
        w->tick = -1;
    }
    double nav = varget(w, w->varNavLight, w->unitsBool, 0);
    if (off(named(w, w->idNavLight)) != off(nav)) {
        w->tick = -1;
    }
    double battery = varget(w, w->varBattery, w->unitsBool, 0);
    if (off(named(w, w->idBattery)) != off(battery)) {
        w->tick = -1;
    }
    double avionics = varget(w, w->varAvionics, w->unitsBool, 0);
    double key = named(w, w->idKeyOn);
    /* The key's sign is dropped, so -1 matches an avionics value of 1; the negated equality makes
       a NaN count as a mismatch. */
    if (!((key < 0 ? -key : key) == avionics)) {
        w->tick = -1;
    }
    /* The bus test then raises this to 1, which is why checks lie 70 pre-updates apart although
       the first needs 71. */
    w->tick = 0;
    busTest(w);
}

void FLOOR_STDCALL floorKeyEvent(uint32_t event, uint32_t value, void* userData) {
    (void)value;
    /* The user data is touched for this event alone; volatile keeps the store from being optimised
       away. */
    if (event == 65575) {
        *(volatile int*)userData = 1;
    }
}

#if !defined(_WIN32)
int floorRestore(const char* path, void* record) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) {
        return -1;
    }
    /* A short read counts as failure, and the descriptor is closed before the length is judged. */
    ssize_t got = read(fd, record, 80);
    close(fd);
    return got == 80 ? 0 : -1;
}

int floorSave(const char* path, const void* record) {
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        return -1;
    }
    ssize_t put = write(fd, record, 80);
    close(fd);
    return put == 80 ? 0 : -1;
}
#endif
