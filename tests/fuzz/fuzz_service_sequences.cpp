// The module's whole life in any order the simulator could give it: module init and deinit,
// loads of the library anew, several gauge instances connected and disconnected, their services
// (named ones and any number), their element routines, key events, the simulation's start, the
// stick, the trims and the trim-release button, and the simulator's world changing in between.
// After every step:
// - the module's key-event handler is registered exactly while it is initialised;
// - a gauge holds an object exactly while it is connected;
// - every key event the module sent is one it has a use for, with a value that event takes;
// - every transmission is an axis value to the user's aircraft at the standard priority;
// - no temporary file is left beside the state files.
// When the input ends the panel closes; a leak of anything the module made is a finding.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "folder_snapshot.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"
#include "host/simconnect/stand_in_observer.h"
#include "linked_module.h"
#include "scratch_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMostGauges = 4;

const char* const kParameters[] = {"gtn65", "gtn765", "gtn75", "mstar", "", "GTN65", "gtn7"};
const char* const kTitles[] = {"TK-247 Fuzz", "TK-247 Other", "a/b", "TK:247", "CON"};
const char* const kSimEvents[] = {"AXIS_ELEVATOR_SET",  "AXIS_AILERONS_SET",  "ELEV_TRIM_UP",
                                  "ELEV_TRIM_DN",       "AXIS_ELEV_TRIM_SET", "AILERON_TRIM_LEFT",
                                  "AILERON_TRIM_RIGHT", "THROTTLE_SET"};

struct SimulatorVariable {
    const char* name;
    const char* units;
    int32_t index;
};

const SimulatorVariable kWorld[] = {
    {"GENERAL ENG FUEL VALVE", "bool", 1},
    {"ELECTRICAL MASTER BATTERY", "bool", 0},
    {"LIGHT NAV", "bool", 0},
    {"AVIONICS MASTER SWITCH", "bool", 0},
    {"ELECTRICAL MAIN BUS VOLTAGE", "volts", 0},
    {"GENERAL ENG MASTER ALTERNATOR", "bool", 1},
    {"LIGHT BEACON", "bool", 0},
    {"DECISION HEIGHT", "feet", 0},
    {"KOHLSMAN SETTING MB", "millibars", 0},
};

const char* const kSwitches[] = {"onoff", "T663_Master_Battery_Switch", "T663_Navlight_Switch",
                                 "key_on", "sunshadeleftPos1"};

double worldValue(FuzzBytes& input) {
    switch (input.choice(5)) {
        case 0:
            return 0.0;
        case 1:
            return 1.0;
        case 2:
            return -1.0;
        case 3:
            return 28.0;
        default:
            return input.float64();
    }
}

// The key events the module sends, and what each may carry: `any`, or the one value (or two).
struct KnownEvent {
    uint32_t event;
    bool anyValue;
    uint32_t value;
    uint32_t otherValue;
};

constexpr KnownEvent kKnownEvents[] = {
    {66074, true, 0, 0},      {66488, true, 0, 0},  {66040, true, 0, 0},  {66701, true, 0, 0},
    {66242, false, 0, 0},     {66239, false, 0, 0}, {66494, false, 0, 0}, {66531, false, 0, 0},
    {66241, false, 0, 0},     {66379, false, 0, 0}, {66512, false, 0, 0}, {65767, false, 0, 16383},
    {65773, false, 0, 16383},
};

bool knownKeyEvent(const SentKeyEvent& sent) {
    for (const KnownEvent& known : kKnownEvents) {
        if (known.event == sent.event) {
            return known.anyValue || sent.value == known.value || sent.value == known.otherValue;
        }
    }
    return false;
}

class Life {
  public:
    explicit Life(FuzzBytes& input) : input_(input) { load(); }
    ~Life() { unload(); }
    Life(const Life&) = delete;
    Life& operator=(const Life&) = delete;

    void play() {
        for (int step = 0; step < 2000 && !input_.empty(); ++step) {
            playOne();
            standInDeliverMessages();
            check();
        }
    }

  private:
    PanelHost& host() { return module_->host(); }

    void load() {
        module_.emplace();
        host().trace().keepEntries(false);
        host().trace().setSink([this](const TraceEntry& entry) { observed(entry); });
        host().setTitle(std::string(kTitles[0]));
        host().setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, 28.0);
    }

    void unload() {
        if (module_) {
            host().trace().setSink(nullptr);
            module_.reset();
        }
    }

    LinkedGauge* someGauge() {
        if (module_->gaugeCount() == 0) {
            return nullptr;
        }
        return &module_->gauge(input_.choice(module_->gaugeCount()));
    }

    void playOne() {
        switch (input_.choice(16)) {
            case 0:
                if (module_->initialised()) {
                    module_->deinit();
                } else {
                    module_->init();
                }
                break;
            case 1:
                addGauge();
                break;
            case 2:
            case 3:
                if (LinkedGauge* gauge = someGauge(); gauge != nullptr) {
                    // A panel connects a gauge once at a time; a disconnect may come any time.
                    gauge->service(gauge->connected() ? gauge_service::kDisconnect
                                                      : gauge_service::kConnect);
                }
                break;
            case 4:
            case 5:
                service();
                break;
            case 6:
                if (LinkedGauge* gauge = someGauge(); gauge != nullptr) {
                    for (std::size_t n = 1 + input_.choice(150); n > 0; --n) {
                        gauge->service(gauge_service::kPreUpdate);
                    }
                }
                break;
            case 7: {
                // The input is read in statements of their own: the order in which a call's
                // arguments are worked out is the compiler's, and an input must replay the same
                // on every build.
                uint32_t event = input_.flag() ? 65575 : input_.word32();
                host().raiseKeyEvent(event, input_.word32());
                break;
            }
            case 8:
                standInRaiseSystemEvent(input_.flag() ? "SimStart" : "simstart");
                break;
            case 9: {
                const char* simEvent = kSimEvents[input_.choice(std::size(kSimEvents))];
                standInRaiseSimEvent(simEvent, input_.word32());
                break;
            }
            case 10: {
                const char* button = input_.flag() ? "joystick:0:button:0" : "joystick:1:button:12";
                standInSetButton(button, input_.flag());
                break;
            }
            case 11: {
                const SimulatorVariable& variable = kWorld[input_.choice(std::size(kWorld))];
                host().setSimVar(variable.name, variable.units, variable.index, worldValue(input_));
                break;
            }
            case 12: {
                const char* name = kSwitches[input_.choice(std::size(kSwitches))];
                host().setNamedValue(name, worldValue(input_));
                break;
            }
            case 13:
                elementRoutine();
                break;
            case 14:
                world();
                break;
            default:
                // The simulator closes the panel and loads the module anew: a new module lifetime.
                unload();
                load();
                break;
        }
    }

    void addGauge() {
        if (module_->gaugeCount() == kMostGauges) {
            return;
        }
        std::optional<std::string> parameter;
        std::size_t which = input_.choice(std::size(kParameters) + 2);
        if (which < std::size(kParameters)) {
            parameter = kParameters[which];
        } else if (which == std::size(kParameters)) {
            parameter = input_.text(12);
        }
        LinkedGauge& gauge = module_->addGauge(parameter);
        if (input_.flag()) {
            std::vector<uint32_t> words;
            for (std::size_t n = input_.choice(4); n > 0; --n) {
                words.push_back(input_.flag() ? input_.word32() : 1);
            }
            gauge.setElements(words);
        }
    }

    void service() {
        LinkedGauge* gauge = someGauge();
        if (gauge == nullptr) {
            return;
        }
        static const int32_t kNamed[] = {gauge_service::kPostInstall,
                                         gauge_service::kPreInitialize,
                                         gauge_service::kPreUpdate,
                                         0,
                                         1,
                                         2,
                                         5,
                                         7,
                                         8,
                                         9,
                                         10,
                                         13};
        int32_t number = input_.flag() ? kNamed[input_.choice(std::size(kNamed))] : input_.int32();
        if (number == gauge_service::kConnect || number == gauge_service::kDisconnect) {
            return;  // connect and disconnect only as the panel sends them
        }
        gauge->service(number);
    }

    void elementRoutine() {
        LinkedGauge* gauge = someGauge();
        if (gauge == nullptr) {
            return;
        }
        GaugeHeader& header = gauge->header();
        switch (input_.choice(7)) {
            case 0:
                header.query();
                break;
            case 1:
                header.install(input_.word32());
                break;
            case 2:
                header.initialize();
                break;
            case 3:
                header.update();
                break;
            case 4:
                header.generate(input_.word32());
                break;
            case 5:
                header.draw();
                break;
            default:
                header.kill();
                break;
        }
    }

    // The title, or a state file of any bytes for the current title, or a settings file.
    void world() {
        switch (input_.choice(3)) {
            case 0: {
                std::size_t which = input_.choice(std::size(kTitles) + 1);
                host().setTitle(which < std::size(kTitles)
                                    ? std::optional<std::string>(kTitles[which])
                                    : std::nullopt);
                break;
            }
            case 1:
                writeBytes(fs::path("Vornal") / "TK247" / "TK-247 Fuzz.qnst", input_.bytes(96));
                break;
            default:
                writeBytes(fs::path("Vornal") / "TK247" / "Controls.ini",
                           input_.flag()
                               ? input_.bytes(48)
                               : std::vector<uint8_t>(kSettings, kSettings + sizeof kSettings - 1));
                break;
        }
    }

    void observed(const TraceEntry& entry) {
        if (entry.service == "SimConnect_TransmitClientEvent") {
            FUZZ_CHECK(entry.args.size() == 6 && (entry.args[2] == "10" || entry.args[2] == "11") &&
                           entry.args[1] == "0" && entry.args[4] == "1900000000" &&
                           entry.args[5] == "16",
                       "a transmission other than an axis value at the standard priority: " +
                           formatTraceEntry(entry));
        }
    }

    void check() {
        FUZZ_CHECK(host().keyEventHandlerCount() == (module_->initialised() ? 1u : 0u),
                   "the key-event handler is registered " +
                       std::to_string(host().keyEventHandlerCount()) + " times while the module " +
                       (module_->initialised() ? "is" : "is not") + " initialised");
        for (const SentKeyEvent& sent : host().takeKeyEventLog().events) {
            FUZZ_CHECK(knownKeyEvent(sent), "the module sent key event " +
                                                std::to_string(sent.event) + " with " +
                                                std::to_string(sent.value));
        }
        for (const auto& [name, look] : snapshotOf(fs::path("Vornal") / "TK247")) {
            FUZZ_CHECK(name.empty() || name[0] != '~', "a temporary file was left: " + name);
        }
    }

    static constexpr char kSettings[] = "[Controls]\ndevice=1\nbutton=12\n";

    FuzzBytes& input_;
    std::optional<LinkedModule> module_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static ScratchFolder scratch("service-sequences");
    scratch.empty();
    FuzzBytes input(data, size);
    Life life(input);
    life.play();
    return 0;
}
