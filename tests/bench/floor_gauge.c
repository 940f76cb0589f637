/* The floor of the gauge's services, beside the module's gauge callback
 * (src/module/gauge_callback.cpp), its object's service (src/module/service_handler.cpp) and the
 * pre-update's schedule (src/gauge_services/cockpit_sync.cpp). */
#define QN_BUILDING_FLOORS 1
#include <math.h>

#include "floor_services.h"
#include "floors.h"

enum {
    kPreUpdate = 6,
    kConnect = 14,
    kDisconnect = 15,
    kRestoreAfterTick = 68,
    kCheckTick = 70,
    kToggleFuelValve = 66494,
    kFuelValveShutCompanion = 66531,
    kToggleMasterBattery = 66241,
    kToggleNavLight = 66379,
    kSetAvionicsMaster = 66701
};

/* The gauge object: its services are reached through its class's table, as the panel system's
 * gauges are objects of a class of their own. */
struct FloorGauge;
struct FloorGaugeClass {
    void (*service)(struct FloorGauge* gauge, int32_t service);
};
struct FloorGauge {
    const struct FloorGaugeClass* type;
    struct FloorWorld* world;
};

static int off(double v) {
    return v == 0.0;
}

/* The check must read the engine switch, the fuel valve, the nav light, the battery and the
 * avionics master beside their cockpit switches, send what puts each system in line, and start
 * the tick again. */
static void periodicCheck(struct FloorWorld* w) {
    double valve = floorVarget(w, w->varFuelValve, w->unitsBool, 1);
    if (off(floorNamed(w, w->idOnOff)) && !off(valve)) {
        floorTrigger(w, kFuelValveShutCompanion, 0);
        floorTrigger(w, kToggleFuelValve, 0);
    }
    double nav = floorVarget(w, w->varNavLight, w->unitsBool, 0);
    if (off(floorNamed(w, w->idNavLight)) != off(nav)) {
        floorTrigger(w, kToggleNavLight, 0);
    }
    double battery = floorVarget(w, w->varBattery, w->unitsBool, 0);
    if (off(floorNamed(w, w->idBattery)) != off(battery)) {
        floorTrigger(w, kToggleMasterBattery, 0);
    }
    double avionics = floorVarget(w, w->varAvionics, w->unitsBool, 0);
    double key = fabs(floorNamed(w, w->idKeyOn));
    if (!(key == avionics)) {
        floorTrigger(w, kSetAvionicsMaster, (uint32_t)(int64_t)key);
    }
    w->tick = 0;
}

/* A pre-update must test whether the restore after the simulation's start is due, read the two
 * values a save stores, run the check on its tick, count the tick, and with the main bus at 0
 * volts clear the force trim's centres. */
static void preUpdate(struct FloorWorld* w) {
    if (w->initCount == 1 && w->tick > kRestoreAfterTick && w->restorePending != 0) {
        w->restorePending = 0;
    }
    w->snapshot[0] = floorVarget(w, w->varDecisionHeight, w->unitsFeet, 0);
    w->snapshot[1] = floorVarget(w, w->varKohlsman, w->unitsMillibars, 0);
    if (w->tick == kCheckTick) {
        periodicCheck(w);
    }
    ++w->tick;
    if (floorVarget(w, w->varBus, w->unitsVolts, 0) == 0.0) {
        w->pitch.centre = 0.0;
        w->roll.centre = 0.0;
    }
}

static void gaugeService(struct FloorGauge* gauge, int32_t service) {
    if (service == kPreUpdate) {
        preUpdate(gauge->world);
    }
}

static const struct FloorGaugeClass kGaugeClass = {gaugeService};
static struct FloorGauge theGauge;

/* The callback must tell the connect and the disconnect from the other services, and hand those
 * to the object the connect made. */
void FLOOR_STDCALL floorGaugeCallback(struct FloorGaugeHeader* header, int32_t service,
                                      uintptr_t extra) {
    if (service == kConnect) {
        theGauge.type = &kGaugeClass;
        theGauge.world = (struct FloorWorld*)extra;
        header->userData = &theGauge;
        return;
    }
    if (service == kDisconnect) {
        header->userData = 0;
        return;
    }
    struct FloorGauge* gauge = (struct FloorGauge*)header->userData;
    gauge->type->service(gauge, service);
}
