#include "bench_world.h"

#include <cstring>

#include "host/simconnect/stand_in_observer.h"
#include "platform/simconnect.h"

HostCallHooks hostCallHooks;

namespace {

// An unaltered copy of the host's slots for the shims to call through; through the altered table
// they would call themselves without end.
std::array<panel::ServiceSlot, panel::kServiceTableSlots> hostSlots{};
panel::KeyEventHandler moduleKeyHandler = nullptr;
void* moduleKeyHandlerData = nullptr;

#if !defined(_WIN32)
// The 32-bit build keeps the host's own table: stdcall pointers don't take the shims' form.
struct HostCallScope {
    HostCallScope() {
        if (hostCallHooks.enter != nullptr) {
            hostCallHooks.enter();
        }
    }
    // Leaving in the destructor lets one return statement serve void and non-void services alike,
    // with the hook run after the host's call.
    ~HostCallScope() {
        if (hostCallHooks.leave != nullptr) {
            hostCallHooks.leave();
        }
    }
    HostCallScope(const HostCallScope&) = delete;
    HostCallScope& operator=(const HostCallScope&) = delete;
};

// Each panel service in front of the host's own: the hooks see the call, the host serves it.
template <typename S, typename Fn = typename S::Type>
struct Shim;
template <typename S, typename R, typename... A>
struct Shim<S, R (*)(A...)> {
    static R call(A... args) {
        HostCallScope scope;
        return reinterpret_cast<R (*)(A...)>(hostSlots[S::slot])(args...);
    }
};

template <typename S>
void shim(std::array<panel::ServiceSlot, panel::kServiceTableSlots>& table) {
    table[S::slot] = reinterpret_cast<panel::ServiceSlot>(&Shim<S>::call);
}

// The registration is seen on its way, so that key events can be handed to the module's handler
// as the simulator hands them.
void registerKeyHandler(panel::KeyEventHandler handler, void* userData) {
    moduleKeyHandler = handler;
    moduleKeyHandlerData = userData;
    // Passed on through the shim, so that the hooks see this call too and the host still gets the
    // registration.
    Shim<panel::RegisterKeyEventHandler>::call(handler, userData);
}
#endif

// Called through pointers the compiler can't see through, as the simulator calls the module.
void(FLOOR_STDCALL* volatile floorDispatchRoutine)(const void*, uint32_t, void*) = floorDispatch;
void(FLOOR_STDCALL* volatile floorGaugeCallbackRoutine)(FloorGaugeHeader*, int32_t,
                                                        uintptr_t) = floorGaugeCallback;
#if !defined(_WIN32)
void(FLOOR_STDCALL* volatile floorKeyRoutine)(uint32_t, uint32_t, void*) = floorKeyEvent;
#endif

void QN_STDCALL ignoreMessages(SIMCONNECT_RECV* /*message*/, uint32_t /*size*/, void* /*context*/) {
}

}  // namespace

bool BenchWorld::start(const std::string& modulePath, std::string& error) {
    host_.trace().keepEntries(false);
    host_.setTitle("Bench");
    // With the bus at 0 volts the floor's trim steps would leave the centre where it is.
    host_.setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, 28.0);
    module_ = LoadedModule::load(modulePath, host_, error);
    if (!module_) {
        return false;
    }
    std::memcpy(hostSlots.data(), host_.serviceTable(), sizeof hostSlots);
    table_ = hostSlots;
#if !defined(_WIN32)
    shim<panel::TriggerKeyEvent>(table_);
    shim<panel::RegisterNamedVariable>(table_);
    shim<panel::CheckNamedVariable>(table_);
    shim<panel::GetNamedVariableValue>(table_);
    shim<panel::SetNamedVariableValue>(table_);
    shim<panel::ExecuteCalculatorCode>(table_);
    shim<panel::GetUnitsEnum>(table_);
    shim<panel::GetAircraftVarEnum>(table_);
    shim<panel::AircraftVarget>(table_);
    shim<panel::UnregisterKeyEventHandler>(table_);
    table_[panel::RegisterKeyEventHandler::slot] =
        reinterpret_cast<panel::ServiceSlot>(&registerKeyHandler);
#else
    // Under Wine the handler is reached as the host reaches it; the table is the host's own.
    moduleKeyHandler = nullptr;
#endif
    // Set before init(), so that services called from there on go through table_. The module is
    // left holding that address, so the world must not move while the module is loaded.
    module_->importTable().serviceTable = table_.data();
    module_->init();
    standInDeliverMessages();  // the open message: the module configures its connection
    const GaugeHeader* stf = module_->gauge("STF");
    if (stf == nullptr) {
        error = "no gauge STF";
        return false;
    }
    gauge_ = std::make_unique<GaugeInstance>(*stf, std::nullopt);
    connectGauge();
    prepareFloor();
    return true;
}

void BenchWorld::prepareFloor() {
    // The floor calls through the same table as the module, so the shims cost both alike and the
    // hooks see both.
    floor_.serviceTable = reinterpret_cast<const FloorSlot*>(table_.data());
    floor_.transmit = reinterpret_cast<FloorTransmit>(&SimConnect_TransmitClientEvent);
    simconnect::Handle handle = nullptr;
    SimConnect_Open(&handle, "QN_BENCH_FLOOR", nullptr, 0, nullptr, 0);
    SimConnect_CallDispatch(handle, ignoreMessages, nullptr);
    SimConnect_MapClientEventToSimEvent(handle, 10, "AXIS_ELEVATOR_SET");
    standInDeliverMessages();
    floor_.handle = handle;
    // These lookups are made once, outside the measured events, and on host_ directly, so the
    // hooks don't see them.
    floor_.unitsFeet = host_.getUnitsEnum("feet");
    floor_.unitsMillibars = host_.getUnitsEnum("millibars");
    floor_.unitsVolts = host_.getUnitsEnum("volts");
    floor_.unitsBool = host_.getUnitsEnum("bool");
    floor_.varDecisionHeight = host_.getAircraftVarEnum("DECISION HEIGHT");
    floor_.varKohlsman = host_.getAircraftVarEnum("KOHLSMAN SETTING MB");
    floor_.varBus = host_.getAircraftVarEnum("ELECTRICAL MAIN BUS VOLTAGE");
    floor_.varFuelValve = host_.getAircraftVarEnum("GENERAL ENG FUEL VALVE");
    floor_.varBattery = host_.getAircraftVarEnum("ELECTRICAL MASTER BATTERY");
    floor_.varNavLight = host_.getAircraftVarEnum("LIGHT NAV");
    floor_.varAvionics = host_.getAircraftVarEnum("AVIONICS MASTER SWITCH");
    floor_.idOnOff = host_.checkNamedVariable("onoff");
    floor_.idBattery = host_.checkNamedVariable("T663_Master_Battery_Switch");
    floor_.idNavLight = host_.checkNamedVariable("T663_Navlight_Switch");
    floor_.idKeyOn = host_.checkNamedVariable("key_on");
    floor_.idSunshade = host_.checkNamedVariable("sunshadeleftPos1");
    floor_.initCount = 1;
    // Only this call hands over the address of floor_; floorPreUpdate() passes 0, so the connect
    // has to come first.
    floorGaugeCallbackRoutine(&floorGauge_, gauge_service::kConnect,
                              reinterpret_cast<uintptr_t>(&floor_));
}

// gauge_ was built from a header the module supplied, so it goes before module_. A second call
// finds both empty and does nothing.
void BenchWorld::stop() {
    if (module_) {
        module_->unload();
    }
    gauge_.reset();
    module_.reset();
}

void BenchWorld::deliverEvent(uint32_t clientEvent, uint32_t data) {
    SIMCONNECT_RECV_EVENT message{
        {sizeof message, 1, simconnect::kRecvIdEvent}, 0, clientEvent, data};
    standInQueueMessage(&message, sizeof message);
    standInDeliverMessages();
}

void BenchWorld::floorEvent(uint32_t clientEvent, uint32_t data) {
    // floorDispatch reads this as raw words: the id at byte 8, the client event at 16, the data at
    // 20, 24 bytes in all. A negative stick survives the unsigned field: -4000 travels as
    // 4294963296 and is cast back.
    SIMCONNECT_RECV_EVENT message{
        {sizeof message, 1, simconnect::kRecvIdEvent}, 0, clientEvent, data};
    floorDispatchRoutine(&message, sizeof message, &floor_);
}

void BenchWorld::floorPreUpdate() {
    floorGaugeCallbackRoutine(&floorGauge_, gauge_service::kPreUpdate, 0);
}

#if !defined(_WIN32)
void BenchWorld::floorKey(uint32_t event) {
    floorKeyRoutine(event, 0, &floor_);
}
#endif

void BenchWorld::preUpdate() {
    gauge_->service(gauge_service::kPreUpdate);
    // nextPreUpdateChecks() relies on this count, so pre-updates must not reach the gauge another
    // way.
    ++preUpdates_;
}

// The module's tick reaches 70, the check, on its 71st pre-update and every 70th after.
bool BenchWorld::nextPreUpdateChecks() const {
    uint64_t next = preUpdates_ + 1;
    // With 70 done the next is 71, a check; with 140 done it is 141, and 141 - 71 = 70, a check
    // again. Without the first test the unsigned subtraction would wrap, and pre-update 55 would
    // pass for a check.
    return next >= 71 && (next - 71) % 70 == 0;
}

void BenchWorld::connectGauge() {
    gauge_->connect();
}

void BenchWorld::disconnectGauge() {
    gauge_->disconnect();
}

void BenchWorld::keyEvent(uint32_t event, uint32_t value) {
    // Null when no registration was seen, as on Windows; the event is then raised through the
    // host.
    if (moduleKeyHandler != nullptr) {
        moduleKeyHandler(event, value, moduleKeyHandlerData);
    } else {
        host_.raiseKeyEvent(event, value);
    }
}
