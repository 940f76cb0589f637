/* The floor of each measured path: a plain C function doing only the work that the event cannot
 * do without, with the same calls to the host, so that the module's cost can be read against
 * it. Built as a library of its own, so that its instructions can be told apart from the
 * module's and the host's. */
#ifndef QN_BENCH_FLOORS_H
#define QN_BENCH_FLOORS_H

#include <stdint.h>

#if defined(_WIN32)
#define FLOOR_STDCALL __stdcall
#if defined(QN_BUILDING_FLOORS)
#define FLOOR_API __declspec(dllexport)
#else
#define FLOOR_API __declspec(dllimport)
#endif
#else
#define FLOOR_STDCALL
#define FLOOR_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void(FLOOR_STDCALL* FloorSlot)(void);
typedef int32_t(FLOOR_STDCALL* FloorTransmit)(void* handle, uint32_t object, uint32_t clientEvent,
                                              uint32_t data, uint32_t group, uint32_t flags);

/* What the floors read and write: the panel service table, a connection to transmit on, and the
 * few values the module keeps for these paths. */
struct FloorWorld {
    const FloorSlot* serviceTable;
    FloorTransmit transmit;
    void* handle;
    int32_t unitsFeet, unitsMillibars, unitsVolts, unitsBool;
    int32_t varDecisionHeight, varKohlsman, varBus, varFuelValve, varBattery, varNavLight,
        varAvionics;
    int32_t idOnOff, idBattery, idNavLight, idKeyOn;
    double centre;
    double snapshot[2];
    int32_t stick;
    int32_t output;
    int16_t tick;
};

/* The stick: the scaling, the two truncations and the transmission. */
FLOOR_API void floorStick(struct FloorWorld* world, int32_t value);
/* A trim step down: the bus read through the calculator code, the step, the transmission. */
FLOOR_API void floorTrimStep(struct FloorWorld* world);
/* An ordinary pre-update: the two snapshot reads, the tick, the bus read. */
FLOOR_API void floorPreUpdate(struct FloorWorld* world);
/* A pre-update with the periodic check, every switch in line with its system. */
FLOOR_API void floorPreUpdateCheck(struct FloorWorld* world);
/* The key-event handler's test for an event that is not the save key. */
FLOOR_API void FLOOR_STDCALL floorKeyEvent(uint32_t event, uint32_t value, void* userData);
#if !defined(_WIN32)
/* The restore's file work: one open, one 80-byte read, one close. */
FLOOR_API int floorRestore(const char* path, void* record);
/* The save's file work: a plain create, write and close. */
FLOOR_API int floorSave(const char* path, const void* record);
#endif

#ifdef __cplusplus
}
#endif

#endif
