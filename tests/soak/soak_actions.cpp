// Each action of the flight, done to the stand-in simulator and told to the model alike.
#include "flight_actions.h"
#include "host/simconnect/stand_in_observer.h"
#include "platform/gauge_records.h"
#include "platform/simconnect.h"

namespace soak {

namespace {

struct Weighted {
    FlightAction action;
    uint32_t weight;  // per 100000 events, about
};

// weightedAction() draws below the sum of these weights, 93388, so a row can change without the
// rest being balanced to a round figure. kUnload at 50 comes about once in 1870 events. kLoad has
// no row, as choose() uses this table only while the module is loaded.
constexpr Weighted kWeights[] = {
    {kStick, 40000},        {kTrim, 10500},        {kTrimRelease, 2500}, {kPreUpdate, 30000},
    {kPreInitialise, 400},  {kOtherService, 1500}, {kElement, 300},      {kKey, 4000},
    {kSaveKey, 600},        {kSimStart, 250},      {kConnect, 350},      {kDisconnect, 250},
    {kBusPower, 400},       {kBusUnwritten, 40},   {kRefuseOpens, 10},   {kSimulatorVariables, 800},
    {kNamedVariables, 500}, {kTitle, 100},         {kDamageFile, 80},    {kStateFolder, 8},
    {kSettingsFile, 30},    {kHoldMessages, 100},  {kRawMessage, 600},   {kUnload, 50},
    {kReinitialise, 20},
};

// Drawn with equal chances while the module is unloaded. Gauge services and element routines have
// no place here, since they call straight through the pointer from world_.gauge().
constexpr FlightAction kBetweenLoads[] = {
    kStick,        kTrim,       kTrimRelease,    kKey,
    kSaveKey,      kSimStart,   kBusPower,       kBusUnwritten,
    kRefuseOpens,  kTitle,      kDamageFile,     kStateFolder,
    kSettingsFile, kRawMessage, kNamedVariables, kSimulatorVariables,
};

// Indexed by FlightAction, so the order must be the enum's. The assertion below catches a missing
// name, not two that are swapped.
const char* const kActionNames[] = {
    "load",         "unload",        "deinit and init", "stick",           "trim",
    "trim release", "pre-update",    "pre-initialise",  "gauge service",   "element routine",
    "key event",    "save key",      "SimStart",        "connect",         "disconnect",
    "bus voltage",  "bus unwritten", "refuse opens",    "simulator value", "named value",
    "title",        "damage file",   "state folder",    "settings file",   "hold messages",
    "raw message",
};

static_assert(sizeof kActionNames / sizeof kActionNames[0] == kActionCount, "a name each");
// run() indexes moduleAllocationsBy by action without a check, so a 33rd action would write past
// its 32 counters.
static_assert(kActionCount <= sizeof(FlightTally{}.moduleAllocationsBy) / sizeof(uint64_t),
              "a count each");

// Four draws in five go through around(16383), twelve in a hundred take a listed edge, six go
// through the wider around(40000), and the last two are a whole random word, which the cast may
// turn negative.
int32_t stickValue(SoakRandom& dice) {
    static const int32_t kEdges[] = {0, 16383, -16383, 999, -999, 1000, -1000, 1, -1, 8192};
    uint32_t kind = dice.below(100);
    if (kind < 80) {
        return dice.around(16383);
    }
    if (kind < 92) {
        return kEdges[dice.below(sizeof kEdges / sizeof kEdges[0])];
    }
    if (kind < 98) {
        return dice.around(40000);
    }
    return static_cast<int32_t>(dice.word());
}

// Six times in ten a number from 0 to 15, three times from 0 to 999, and once the fixed 1234, so
// trimRelease() can make joystick:3:button:12 as well as far larger numbers.
std::string buttonText(SoakRandom& dice) {
    uint32_t kind = dice.below(10);
    return kind < 6   ? std::to_string(dice.below(16))
           : kind < 9 ? std::to_string(dice.below(1000))
                      : std::string("1234");
}

}  // namespace

FlightAction weightedAction(SoakRandom& dice) {
    uint32_t total = 0;
    for (const Weighted& w : kWeights) {
        total += w.weight;
    }
    uint32_t pick = dice.below(total);
    // Takes each weight off the pick until it falls inside a row: 41000 is past kStick's 40000,
    // leaves 1000, and that is under kTrim's 10500, so kTrim is chosen.
    for (const Weighted& w : kWeights) {
        if (pick < w.weight) {
            return w.action;
        }
        pick -= w.weight;
    }
    return kStick;
}

FlightAction actionBetweenLoads(SoakRandom& dice) {
    return kBetweenLoads[dice.below(sizeof kBetweenLoads / sizeof kBetweenLoads[0])];
}

const char* actionName(FlightAction action) {
    return kActionNames[action];
}

std::string Flight::describe(const Event& event) const {
    return std::string(actionName(event.action)) + " " + std::to_string(event.a) + " " +
           std::to_string(event.b) + " " + std::to_string(event.c);
}

void Flight::perform(FlightAction action) {
    // Set before the switch: the action methods fill in the numbers, gaugeService() and
    // finishEvent() read the action back, and a number no action sets is printed as zero.
    event_ = {action, 0, 0, 0};
    switch (action) {
        case kLoad:
            load();
            break;
        case kUnload:
            unload();
            break;
        case kReinitialise:
            world_.reinitialise();
            model_.reinitialise();
            ++tally_.reinits;
            // A pending refusal lasts for one opening, here as in load(). It is cleared only after
            // both sides have reinitialised with it set.
            if (model_.refuseOpens) {
                ++tally_.refusedOpens;
                model_.refuseOpens = false;
                standInRefuseOpens(false);
            }
            break;
        case kStick:
            stick();
            break;
        case kTrim:
            trim();
            break;
        case kTrimRelease:
            trimRelease();
            break;
        case kPreUpdate:
        case kPreInitialise:
        case kOtherService:
            gaugeService(action == kPreUpdate);
            break;
        case kElement:
            element();
            break;
        case kKey:
        case kSaveKey:
            key(action == kSaveKey);
            break;
        case kSimStart:
            standInRaiseSystemEvent("SimStart");
            model_.simulationStart();
            ++tally_.simStarts;
            break;
        case kConnect:
        case kDisconnect:
            connectGauge(action == kConnect);
            break;
        case kBusPower:
            busPower();
            break;
        case kBusUnwritten:
            // The model's flag is flipped first and then given to the host, so the two agree. Only
            // the turns to unwritten are tallied.
            model_.busVoltageUnwritten = !model_.busVoltageUnwritten;
            world_.host().setBusVoltageUnwritten(model_.busVoltageUnwritten);
            event_.a = model_.busVoltageUnwritten;
            tally_.unwritten += model_.busVoltageUnwritten ? 1 : 0;
            break;
        case kRefuseOpens:
            // Stays pending until the next successful load or a reinitialise uses it up, and is
            // tallied there, so drawing it twice before then counts once.
            model_.refuseOpens = true;
            standInRefuseOpens(true);
            break;
        case kSimulatorVariables:
            simulatorVariables();
            break;
        case kNamedVariables:
            namedVariables();
            break;
        case kTitle:
            title();
            break;
        case kDamageFile:
            damageFile();
            break;
        case kStateFolder:
            toggleStateFolder();
            break;
        case kSettingsFile:
            settingsFile();
            break;
        case kHoldMessages:
            // From 1 to 40 message loops, this event's own included, as finishEvent() runs right
            // after: 5 stalls this event and the next four.
            holdFor_ = 1 + static_cast<int>(dice_.below(40));
            event_.a = holdFor_;
            ++tally_.heldLoops;
            break;
        case kRawMessage:
            rawMessage();
            break;
        case kActionCount:
            break;
    }
}

void Flight::load() {
    std::string error;
    if (!world_.load(error)) {
        mismatch("the module did not load again: " + error);
        return;
    }
    model_.load();
    ++tally_.loads;
    if (model_.refuseOpens) {
        // One refused open: the simulator takes connections again from the next load on.
        ++tally_.refusedOpens;
        model_.refuseOpens = false;
        standInRefuseOpens(false);
    }
}

void Flight::unload() {
    // run() unloads at the end whatever the state, so a module already out must not be unloaded or
    // tallied again.
    if (!world_.loaded()) {
        return;
    }
    world_.unload();
    model_.unload();
    ++tally_.unloads;
}

void Flight::stick() {
    uint32_t axis = dice_.below(2);
    int32_t value = stickValue(dice_);
    event_.a = static_cast<int32_t>(axis);
    event_.b = value;
    standInRaiseSimEvent(axis == 0 ? "AXIS_ELEVATOR_SET" : "AXIS_AILERONS_SET",
                         static_cast<uint32_t>(value));
    // The model takes the elevator axis as client event 10 and the ailerons as 11. Both sides get
    // the same bits, so -1 travels as 4294967295.
    model_.simulatorEvent(axis == 0 ? 10 : 11, static_cast<uint32_t>(value));
    ++tally_.sticks;
}

void Flight::trim() {
    static const char* const kNames[] = {"ELEV_TRIM_DN", "ELEV_TRIM_UP", "AILERON_TRIM_RIGHT",
                                         "AILERON_TRIM_LEFT", "AXIS_ELEV_TRIM_SET"};
    // Runs parallel to kNames, so the two must be reordered together. Client event 6 stands last
    // because it is the one given a value.
    static const uint32_t kClientEvents[] = {4, 5, 7, 8, 6};
    uint32_t kind = dice_.below(100);
    // The four step events get 22 draws in a hundred each and the axis the other 12: kind 50 gives
    // 50 / 22 = 2, AILERON_TRIM_RIGHT, client event 7.
    uint32_t which = kind < 88 ? kind / 22 : 4;
    uint32_t data = 0;
    if (which == 4) {
        data = dice_.oneIn(20) ? dice_.word() : static_cast<uint32_t>(dice_.around(16383));
    }
    event_.a = static_cast<int32_t>(kClientEvents[which]);
    event_.b = static_cast<int32_t>(data);
    standInRaiseSimEvent(kNames[which], data);
    model_.simulatorEvent(kClientEvents[which], data);
    ++tally_.trims;
}

void Flight::trimRelease() {
    // Six times in seven the model's own binding, once it is configured; otherwise a made-up
    // button. Presses and releases are drawn independently, so a button can go down twice running.
    std::string definition = model_.configured() && !dice_.oneIn(7)
                                 ? model_.binding()
                                 : "joystick:" + buttonText(dice_) + ":button:" + buttonText(dice_);
    bool down = dice_.oneIn(2);
    event_.a = down;
    standInSetButton(definition.c_str(), down);
    model_.button(definition, down);
    ++tally_.buttons;
}

void Flight::gaugeService(bool preUpdate) {
    static const int32_t kOthers[] = {3, 3, 3,  4,  0,  1,  2,  5,  7,
                                      8, 9, 10, 11, 12, 13, 16, -1, 1000};
    int gauge = static_cast<int>(dice_.below(kGauges));
    int32_t service = preUpdate ? gauge_service::kPreUpdate
                      : event_.action == kPreInitialise
                          ? gauge_service::kPreInitialize
                          : kOthers[dice_.below(sizeof kOthers / sizeof kOthers[0])];
    event_.a = gauge;
    event_.b = service;
    world_.gauge(gauge)->service(service);
    model_.service(gauge, service);
    ++tally_.services;
    tally_.preUpdates += preUpdate ? 1 : 0;
}

// The model is told nothing here: these routines are expected to send nothing, so a value sent
// from one shows up as a mismatch in compareTransmissions().
void Flight::element() {
    GaugeInstance* gauge = world_.gauge(static_cast<int>(dice_.below(kGauges)));
    uint32_t routine = dice_.below(7);
    event_.a = static_cast<int32_t>(routine);
    switch (routine) {
        case 0:
            gauge->query();
            break;
        case 1:
            gauge->install(dice_.word());
            break;
        case 2:
            gauge->initialize();
            break;
        case 3:
            gauge->update();
            break;
        case 4:
            gauge->generate(dice_.word());
            break;
        case 5:
            gauge->draw();
            break;
        default:
            gauge->kill();
            break;
    }
}

}  // namespace soak
