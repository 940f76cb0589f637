/*
 * Predicts the module's answers by queueing connection messages and handling them only when
 * deliver() runs, so a stalled message loop delays their effect. Loading or reinitialising queues
 * the open message first; handling it configures the connection, and until then intercepted
 * events, the button and the simulation's start are not queued. Gauge services and key events
 * bypass the queue and act at once on the cockpit or the law.
 */
#include "flight_model.h"

namespace soak {

namespace {

// The client events of the module's connection.
constexpr uint32_t kSimStart = 0;
constexpr uint32_t kElevatorTrimDown = 4;
constexpr uint32_t kElevatorTrimUp = 5;
constexpr uint32_t kElevatorTrimSet = 6;
constexpr uint32_t kAileronTrimRight = 7;
constexpr uint32_t kAileronTrimLeft = 8;
constexpr uint32_t kElevatorAxis = 10;
constexpr uint32_t kAileronsAxis = 11;
constexpr uint32_t kTrimRelease = 12;

// The range test relies on the trim events being numbered 4 to 8 without a gap; 9 falls outside
// it.
bool intercepted(uint32_t clientEvent) {
    return (clientEvent >= kElevatorTrimDown && clientEvent <= kAileronTrimLeft) ||
           clientEvent == kElevatorAxis || clientEvent == kAileronsAxis;
}

// A profile value keeps its first three characters (a 4-byte buffer).
std::string kept(const std::string& value) {
    return value.substr(0, 3);
}

}  // namespace

// Only a load clears the cockpit's module-wide words; a reinitialise alone leaves them, and the
// connected gauges, as they were.
void FlightModel::load() {
    loaded_ = true;
    cockpit.load();
    reinitialise();
}

void FlightModel::reinitialise() {
    law.reset();
    waiting_.clear();
    // The old binding_ text remains, but button() ignores it until the open message is handled.
    configured_ = false;
    connectionOpen_ = !refuseOpens;
    if (connectionOpen_) {
        waiting_.push_back({true, 0, 0});
    }
}

void FlightModel::unload() {
    loaded_ = false;
    connectionOpen_ = false;
    configured_ = false;
    waiting_.clear();
    gaugeConnected_[0] = gaugeConnected_[1] = false;
}

void FlightModel::simulatorEvent(uint32_t clientEvent, uint32_t data) {
    // Until the connection is configured the simulator acts on the event itself.
    if (configured_ && intercepted(clientEvent)) {
        waiting_.push_back({false, clientEvent, data});
    }
}

// The definition must equal the binding exactly; the message carries 1 for down and 2 for up.
void FlightModel::button(const std::string& definition, bool down) {
    if (configured_ && definition == binding_) {
        waiting_.push_back({false, kTrimRelease, down ? 1u : 2u});
    }
}

void FlightModel::simulationStart() {
    // The subscription is made when the open message is handled.
    if (configured_) {
        waiting_.push_back({false, kSimStart, 0});
    }
}

void FlightModel::rawEvent(uint32_t clientEvent, uint32_t data) {
    if (connectionOpen_) {
        waiting_.push_back({false, clientEvent, data});
    }
}

void FlightModel::rawIgnored() {
    if (connectionOpen_) {
        // This ID matches no case in handle(), so the message takes its place in the queue and
        // then does nothing.
        waiting_.push_back({false, 0xFFFFFFFFu, 0});
    }
}

void FlightModel::deliver(Transmissions& sent) {
    while (!waiting_.empty()) {
        Message message = waiting_.front();
        waiting_.pop_front();
        handle(message, sent);
    }
}

void FlightModel::configure() {
    configured_ = true;
    // A missing state folder counts as no settings file, which gives button 0 of joystick 0. With
    // device "1234" and button "7" the binding is "joystick:123:button:7".
    Settings read = settings.present && cockpit.folderPresent ? settings : Settings{};
    std::string device = read.present ? kept(read.device) : "0";
    std::string button = read.present ? kept(read.button) : "0";
    binding_ = "joystick:" + device + ":button:" + button;
}

void FlightModel::handle(const Message& message, Transmissions& sent) {
    if (message.open) {
        configure();
        return;
    }
    // Axis and trim values travel unsigned and are signed here: 0xFFFFC000 becomes -16384.
    auto value = static_cast<int32_t>(message.data);
    switch (message.clientEvent) {
        case kSimStart:
            cockpit.simulationStarted();
            break;
        case kElevatorTrimDown:
            law.step(kPitch, +1, powered(), sent);
            break;
        case kElevatorTrimUp:
            law.step(kPitch, -1, powered(), sent);
            break;
        case kElevatorTrimSet:
            law.set(kPitch, value, powered(), sent);
            break;
        case kAileronTrimRight:
            law.step(kRoll, +1, powered(), sent);
            break;
        case kAileronTrimLeft:
            law.step(kRoll, -1, powered(), sent);
            break;
        case kElevatorAxis:
            law.stick(kPitch, value, sent);
            break;
        case kAileronsAxis:
            law.stick(kRoll, value, sent);
            break;
        case kTrimRelease:
            // Raw events can carry any data, so values other than 1 and 2 must leave the release
            // state alone.
            if (message.data == 1 || message.data == 2) {
                law.release(message.data == 1, powered(), sent);
            }
            break;
        default:
            break;  // no handler: IDs 1 to 3, 9, above 12, and kinds the module ignores
    }
}

void FlightModel::connect(int gauge) {
    // A repeated connect must not restore the state file a second time.
    if (!loaded_ || gaugeConnected_[gauge]) {
        return;
    }
    gaugeConnected_[gauge] = true;
    cockpit.connect();
}

void FlightModel::disconnect(int gauge) {
    gaugeConnected_[gauge] = false;
}

void FlightModel::service(int gauge, int32_t service) {
    if (!loaded_ || !gaugeConnected_[gauge]) {
        return;
    }
    if (service == 4) {
        cockpit.preInitialise();
    } else if (service == 6) {
        cockpit.preUpdate();
        // The bus test reads the simulator variable itself, not the calculator code.
        if (busVolts == 0.0) {
            // With busVoltageUnwritten set and 28 volts on the bus, powered() is false, yet the
            // centres are not cleared.
            law.busDead();
        }
    }
}

void FlightModel::key(uint32_t event) {
    // The save key needs a loaded module but neither a connected gauge nor an open connection.
    if (loaded_ && event == 65575) {
        cockpit.saveKey();
    }
}

}  // namespace soak
