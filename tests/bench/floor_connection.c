/* The floor of the connection's events, beside the module's dispatch routine
 * (src/controls/connection_dispatch.cpp), its force trim inputs (src/controls/force_trim.cpp) and
 * their law (src/controls/trim_law.h, trim_law.cpp). */
#define QN_BUILDING_FLOORS 1
#include <string.h>

#include "floor_services.h"
#include "floors.h"

enum {
    kRecvIdEvent = 4,
    kEventMessageSize = 24, /* the header's three words, the group, the event, the data */
    kSimStart = 0,
    kElevatorTrimDown = 4,
    kElevatorTrimUp = 5,
    kElevatorTrimSet = 6,
    kAileronTrimRight = 7,
    kAileronTrimLeft = 8,
    kElevatorAxis = 10,
    kAileronsAxis = 11,
    kTrimRelease = 12,
    kNearNeutralBelow = 1000
};

/* The rare events are kept out of the dispatch routine's own code, so that the stick's events
 * pay nothing for them. */
#if defined(__GNUC__)
#define FLOOR_RARELY_CALLED __attribute__((noinline))
#else
#define FLOOR_RARELY_CALLED
#endif

static const double kTrimStep = 0.01;
static const double kAxisUnitsPerCentre = 16383.0;

static uint32_t wordAt(const void* message, size_t offset) {
    uint32_t word;
    memcpy(&word, (const unsigned char*)message + offset, sizeof word);
    return word;
}

/* The bus as the force trim reads it: through the calculator code, into a value on the stack. */
static int powered(const struct FloorWorld* w) {
    double volts = 0.0;
    floorCalculator(w, "(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)", &volts, 0);
    return volts != 0.0;
}

/* The scaling and the two truncations. Plain casts: undefined beyond the 32-bit range, which the
 * bench's values never reach (the module's conversions saturate there). */
static int32_t combine(double centre, int32_t stick) {
    double s = stick;
    double k = stick > 0 ? (1.0 - centre) * s : (1.0 + centre) * s;
    return (int32_t)(centre * kAxisUnitsPerCentre + (int32_t)k);
}

static void send(const struct FloorWorld* w, uint32_t clientEvent, int32_t value) {
    w->transmit(w->handle, 0, clientEvent, (uint32_t)value, 1900000000u, 16);
}

/* A stick event must keep the raw stick (a later trim step combines with it) and the value it
 * puts the control at (a later trim release takes its centre from it), and send that value
 * unless a release holds it back; one near neutral ends the release. */
static void stick(struct FloorWorld* w, struct FloorAxis* axis, uint32_t clientEvent,
                  int32_t value) {
    axis->stick = value;
    axis->output = combine(axis->centre, value);
    if (w->released) {
        if (axis->output <= -kNearNeutralBelow || axis->output >= kNearNeutralBelow) {
            return;
        }
        w->released = 0;
    }
    send(w, clientEvent, axis->output);
}

/* A trim step must read the bus and, powered, move the centre (up only while below 1.0), then
 * combine the centre with the kept stick, keep that output and send it, powered or not. */
static void trimStep(struct FloorWorld* w, struct FloorAxis* axis, uint32_t clientEvent,
                     double step) {
    if (powered(w) && (step < 0.0 || axis->centre < 1.0)) {
        axis->centre += step;
    }
    axis->output = combine(axis->centre, axis->stick);
    send(w, clientEvent, axis->output);
}

static void trimSet(struct FloorWorld* w, int32_t value) {
    if (powered(w)) {
        w->pitch.centre = value / kAxisUnitsPerCentre;
    }
    w->pitch.output = combine(w->pitch.centre, w->pitch.stick);
    send(w, kElevatorAxis, w->pitch.output);
}

static void trimRelease(struct FloorWorld* w, int32_t value) {
    if ((value != 1 && value != 2) || !powered(w)) {
        return;
    }
    w->released = value == 1;
    if (w->released) {
        w->pitch.centre = w->pitch.output / kAxisUnitsPerCentre;
        w->roll.centre = w->roll.output / kAxisUnitsPerCentre;
        send(w, kElevatorAxis, (int32_t)(w->pitch.centre * kAxisUnitsPerCentre));
        send(w, kAileronsAxis, (int32_t)(w->roll.centre * kAxisUnitsPerCentre));
    }
}

/* The rare events: the trim inputs, the trim release, the simulation's start. */
static FLOOR_RARELY_CALLED void otherEvent(struct FloorWorld* w, uint32_t clientEvent,
                                           int32_t value) {
    switch (clientEvent) {
        case kElevatorTrimDown:
            trimStep(w, &w->pitch, kElevatorAxis, kTrimStep);
            break;
        case kElevatorTrimUp:
            trimStep(w, &w->pitch, kElevatorAxis, -kTrimStep);
            break;
        case kAileronTrimRight:
            trimStep(w, &w->roll, kAileronsAxis, kTrimStep);
            break;
        case kAileronTrimLeft:
            trimStep(w, &w->roll, kAileronsAxis, -kTrimStep);
            break;
        case kElevatorTrimSet:
            trimSet(w, value);
            break;
        case kTrimRelease:
            trimRelease(w, value);
            break;
        case kSimStart:
            w->restorePending = 1;
            break;
        default:
            break;
    }
}

/* The dispatch routine must see that the message is long enough for an event's words, that it
 * is an event, and route it by its client event among the ones the connection takes: the
 * stick's two first, as they come many times a frame. */
void FLOOR_STDCALL floorDispatch(const void* message, uint32_t size, void* context) {
    struct FloorWorld* w = (struct FloorWorld*)context;
    if (size < kEventMessageSize || wordAt(message, 8) != kRecvIdEvent) {
        return;
    }
    uint32_t clientEvent = wordAt(message, 16);
    int32_t value = (int32_t)wordAt(message, 20);
    if (clientEvent == kElevatorAxis) {
        stick(w, &w->pitch, kElevatorAxis, value);
    } else if (clientEvent == kAileronsAxis) {
        stick(w, &w->roll, kAileronsAxis, value);
    } else {
        otherEvent(w, clientEvent, value);
    }
}
