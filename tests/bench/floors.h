/* The floor of each measured path: plain C doing the work that the event cannot do without, with
 * the same calls to the host, reached the way the simulator reaches the module (a dispatch
 * routine handed a message, a gauge callback handed a service, a key-event handler), so that
 * the module's cost can be read against it. Each floor is written beside the module's path it
 * matches: floor_connection.c (the connection's dispatch, the stick and the trim), floor_gauge.c
 * (the gauge callback and its pre-update), floor_state_file.c (the restore and the save). Built
 * as a library of its own, so that its instructions can be told apart from the module's and the
 * host's. */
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

/* One axis of the force trim: its centre (a fraction of full deflection), the last raw stick
 * value and the last value sent. */
struct FloorAxis {
    double centre;
    int32_t stick;
    int32_t output;
};

/* What the floors read and write: the panel service table, a connection to transmit on, the
 * identifiers the module looks up once, and the few values the module keeps for these paths. */
struct FloorWorld {
    const FloorSlot* serviceTable;
    FloorTransmit transmit;
    void* handle;
    int32_t unitsFeet, unitsMillibars, unitsVolts, unitsBool;
    int32_t varDecisionHeight, varKohlsman, varBus, varFuelValve, varBattery, varNavLight,
        varAvionics;
    int32_t idOnOff, idBattery, idNavLight, idKeyOn, idSunshade;
    struct FloorAxis pitch, roll;
    int32_t released; /* a trim release holds the stick's values back */
    int32_t restorePending;
    int32_t initCount;
    int16_t tick;
    double snapshot[2];
};

/* The connection's dispatch routine: its context is the floor's world. */
typedef void(FLOOR_STDCALL* FloorDispatch)(const void* message, uint32_t size, void* context);
FLOOR_API void FLOOR_STDCALL floorDispatch(const void* message, uint32_t size, void* context);

/* What the panel system keeps of a gauge: the floor's gauge object, made at the connect. */
struct FloorGaugeHeader {
    void* userData;
};
typedef void(FLOOR_STDCALL* FloorGaugeCallback)(struct FloorGaugeHeader* header, int32_t service,
                                                uintptr_t extra);
/* The connect (service 14) takes the floor's world as its `extra`. */
FLOOR_API void FLOOR_STDCALL floorGaugeCallback(struct FloorGaugeHeader* header, int32_t service,
                                                uintptr_t extra);

#if !defined(_WIN32)
/* The key-event handler; its user data is the floor's world (the save reads the title through
 * its service table). */
FLOOR_API void FLOOR_STDCALL floorKeyEvent(uint32_t event, uint32_t value, void* userData);
/* The restore's file work: one open, one 80-byte read, one close. */
FLOOR_API int floorRestore(const char* path, void* record);
#endif

#ifdef __cplusplus
}
#endif

#endif
