/* The panel services the floors call, through the same table and slots as the module. */
#ifndef QN_BENCH_FLOOR_SERVICES_H
#define QN_BENCH_FLOOR_SERVICES_H

#include "floors.h"

/* The services' byte offsets in the 32-bit table, a slot every four bytes. */
enum {
    /* Dividing the byte offset by the 4 bytes of a 32-bit slot gives an array index, so 144
       becomes 36. Indexing then scales by the build's own pointer size, which keeps the numbering
       valid where pointers are 8 bytes. */
    kSlotTriggerKeyEvent = 144 / 4,
    kSlotGetNamed = 212 / 4,
    kSlotCalculator = 276 / 4,
    kSlotVarget = 300 / 4
};

/* Table entries are stored as argumentless FloorSlot pointers and cast back to these types before
   the call. Under __stdcall the callee pops its arguments, so a wrong parameter list here would
   unbalance the stack. */
typedef int32_t(FLOOR_STDCALL* FloorTriggerKeyEvent)(uint32_t event, uint32_t value);
typedef double(FLOOR_STDCALL* FloorVarget)(int32_t var, int32_t units, int32_t index);
typedef double(FLOOR_STDCALL* FloorGetNamed)(int32_t id);
typedef int32_t(FLOOR_STDCALL* FloorCalculator)(const char* code, double* floatOut, int32_t* intOut,
                                                const char** stringOut);

static inline double floorVarget(const struct FloorWorld* w, int32_t var, int32_t units,
                                 int32_t index) {
    return ((FloorVarget)w->serviceTable[kSlotVarget])(var, units, index);
}

static inline double floorNamed(const struct FloorWorld* w, int32_t id) {
    return ((FloorGetNamed)w->serviceTable[kSlotGetNamed])(id);
}

static inline void floorTrigger(const struct FloorWorld* w, uint32_t event, uint32_t value) {
    ((FloorTriggerKeyEvent)w->serviceTable[kSlotTriggerKeyEvent])(event, value);
}

/* The integer output is passed as null; the caller reads a string result through stringOut. */
static inline int32_t floorCalculator(const struct FloorWorld* w, const char* code,
                                      double* floatOut, const char** stringOut) {
    return ((FloorCalculator)w->serviceTable[kSlotCalculator])(code, floatOut, 0, stringOut);
}

#endif
