// The flight's changes to the world around the module, each done to the stand-in simulator and
// told to the model alike: key events, the main bus, simulator and cockpit values, the aircraft,
// gauges coming and going, and the faults (damaged state files, the state folder lost, the
// settings file changed, raw messages).
#include <cstring>
#include <limits>

#include "flight_actions.h"
#include "host/simconnect/stand_in_observer.h"
#include "platform/simconnect.h"
#include "soak_files.h"

namespace soak {

namespace {

// The titles that have state files in the model. damageFile draws from both, whichever aircraft is
// current.
const char* const kStateTitles[] = {"TK-247 Soak", "TK-247 Soak Two"};

// Four of the eleven entries are zeros, one of them negative, and three are 28.0, so power is
// often lost and often comes back. The others try a negative, a tiny and an undefined voltage.
double busVoltage(SoakRandom& dice) {
    static const double kVolts[] = {0.0,
                                    0.0,
                                    0.0,
                                    -0.0,
                                    24.5,
                                    -3.0,
                                    1e-300,
                                    28.0,
                                    28.0,
                                    28.0,
                                    std::numeric_limits<double>::quiet_NaN()};
    return kVolts[dice.below(sizeof kVolts / sizeof kVolts[0])];
}

// Six draws in ten give 0 to 15, three give 0 to 999, and one gives 1234, which lies above both
// ranges.
std::string settingsValue(SoakRandom& dice) {
    uint32_t kind = dice.below(10);
    return kind < 6   ? std::to_string(dice.below(16))
           : kind < 9 ? std::to_string(dice.below(1000))
                      : std::string("1234");
}

// Stores the low byte first, whatever the machine's own order: 1 becomes 01 00 and -2 becomes FE
// FF. Both bytes must lie inside the vector, which is not grown.
void putInt16(std::vector<uint8_t>& bytes, std::size_t offset, int16_t value) {
    auto bits = static_cast<uint16_t>(value);
    bytes[offset] = static_cast<uint8_t>(bits & 0xFF);
    bytes[offset + 1] = static_cast<uint8_t>(bits >> 8);
}

// Takes the bit pattern, not the number, and stores it low byte first: 1.0 becomes six zero bytes,
// then F0 3F. Eight bytes from the offset must exist.
void putDouble(std::vector<uint8_t>& bytes, std::size_t offset, double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (std::size_t i = 0; i < 8; ++i) {
        bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
    }
}

std::vector<uint8_t> randomBytes(SoakRandom& dice, std::size_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) {
        b = static_cast<uint8_t>(dice.below(256));
    }
    return bytes;
}

// A record as a pilot's earlier flights could have left it: its switches, its save marker, a
// sunshade position and an altimeter setting, the rest whatever it was.
std::vector<uint8_t> editedRecord(SoakRandom& dice) {
    static const int16_t kMarkers[] = {0, 0, 1, 1, 2, 2, 7};
    static const double kMillibars[] = {1013.25, 1013.2, 0.0, -1.0, 1023.99999999, 990.5};
    // The random bytes must come first, since the fields below are written over them.
    std::vector<uint8_t> bytes = randomBytes(dice, kRecordSize);
    putInt16(bytes, 0, static_cast<int16_t>(dice.below(2)));
    putDouble(bytes, 40, kMillibars[dice.below(sizeof kMillibars / sizeof kMillibars[0])]);
    // Steps of an eighth from -2.0 to 2.0, each exact in binary.
    putDouble(bytes, 56, static_cast<double>(dice.around(16)) * 0.125);
    // 0, 1 and 2 are drawn twice as often each as 7, which is outside the marker's cycle.
    putInt16(bytes, 78, kMarkers[dice.below(sizeof kMarkers / sizeof kMarkers[0])]);
    return bytes;
}

}  // namespace

// Raises one key event: 65575 for a save, otherwise any 32-bit number one time in four and one
// from the list the rest of the time. The model hears of the event but not of its value.
void Flight::key(bool save) {
    static const uint32_t kOthers[] = {65574, 65576, 66040, 66241, 66494, 0, 1};
    uint32_t event = save             ? 65575u
                     : dice_.oneIn(4) ? dice_.word()
                                      : kOthers[dice_.below(sizeof kOthers / sizeof kOthers[0])];
    // A random word could happen to be 65575. Moving it away keeps the tally of save keys true.
    if (!save && event == 65575u) {
        event = 65577u;
    }
    uint32_t value = dice_.word();
    event_.a = static_cast<int32_t>(event);
    world_.host().raiseKeyEvent(event, value);
    model_.key(event);
    ++tally_.keys;
    tally_.saveKeys += save ? 1 : 0;
}

void Flight::busPower() {
    double volts = busVoltage(dice_);
    // Only NaN differs from itself. It is noted as -999, because converting it to an integer is
    // undefined.
    event_.a = static_cast<int32_t>(volts == volts ? volts : -999);
    world_.host().setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, volts);
    model_.busVolts = volts;
    // Negative zero equals 0.0 and so counts as a loss, while NaN, -3.0 and 1e-300 all count as
    // power back.
    if (volts == 0.0) {
        ++tally_.powerLosses;
    } else {
        ++tally_.powerBacks;
    }
}

void Flight::simulatorVariables() {
    if (dice_.oneIn(2)) {
        // Half feet from 0 to 4000, so 7 becomes 3.5, which the event notes as 3.
        double feet = static_cast<double>(dice_.below(8001)) * 0.5;
        world_.host().setSimVar("DECISION HEIGHT", "feet", 0, feet);
        model_.cockpit.decisionHeight = feet;
        event_.a = static_cast<int32_t>(feet);
    } else {
        // One time in ten 0, otherwise 950 to 1049.95 in steps of 0.05. The 1 in event_.b tells
        // this change from a decision height.
        double millibars = dice_.oneIn(10) ? 0.0 : 950.0 + dice_.below(2000) * 0.05;
        world_.host().setSimVar("KOHLSMAN SETTING MB", "millibars", 0, millibars);
        model_.cockpit.kohlsman = millibars;
        event_.a = static_cast<int32_t>(millibars);
        event_.b = 1;
    }
}

void Flight::namedVariables() {
    if (dice_.oneIn(2)) {
        static const double kSwitch[] = {0.0, 0.0, 1.0, 1.0, 0.5, -0.0, 2.0};
        double value = kSwitch[dice_.below(sizeof kSwitch / sizeof kSwitch[0])];
        world_.host().setNamedValue("onoff", value);
        model_.cockpit.onoff = value;
        // Tenfold, so that 0.5 is noted as 5 and not cut to 0.
        event_.a = static_cast<int32_t>(value * 10);
    } else {
        // Dividing by 256 is exact in binary, so the event can give back the number drawn: -100
        // becomes -0.390625 and is noted as -100. NaN is noted as -9999, outside the range of -400
        // to 400.
        double value = dice_.oneIn(50) ? std::numeric_limits<double>::quiet_NaN()
                                       : static_cast<double>(dice_.around(400)) / 256.0;
        world_.host().setNamedValue("sunshadeleftPos1", value);
        model_.cockpit.sunshade = value;
        event_.a = static_cast<int32_t>(value == value ? value * 256 : -9999);
        event_.b = 1;
    }
}

// Of twenty draws, twelve give the first title, five the second, two no title and one a title with
// a colon. The title already set can come up again, and still counts as a change.
void Flight::title() {
    uint32_t kind = dice_.below(20);
    std::optional<std::string> title;
    if (kind < 12) {
        title = kStateTitles[0];
    } else if (kind < 17) {
        title = kStateTitles[1];
    } else if (kind < 19) {
        title = std::nullopt;
    } else {
        title = "TK-247 Soak: none";  // names another folder's stream: no state file
    }
    event_.a = static_cast<int32_t>(kind);
    world_.host().setTitle(title);
    model_.cockpit.title = title;
    ++tally_.titleChanges;
}

void Flight::damageFile() {
    if (!model_.cockpit.folderPresent) {
        return;
    }
    std::string title = kStateTitles[dice_.below(2)];
    std::string path = inStateFolder(title + ".qnst");
    // A reference into the model, so each assignment to it below keeps the model in step with what
    // was done on disk.
    ModelFile& file = model_.cockpit.files[title];
    uint32_t kind = dice_.below(10);
    event_.a = static_cast<int32_t>(kind);
    ++tally_.damagedFiles;
    // A folder standing in the file's place is removed whatever the draw, so the branches that
    // write below never meet one the model knows of.
    if (file.kind == ModelFile::kFolder || kind == 0 || kind == 1) {
        if (!removeAll(path)) {
            mismatch("the soak could not remove " + path);
        }
        file = ModelFile{};
        return;
    }
    if (kind == 2) {
        if (!removeAll(path) || !makeFolder(path)) {
            mismatch("the soak could not make the folder " + path);
        }
        file = ModelFile{ModelFile::kFolder, {}};
        return;
    }
    std::vector<uint8_t> bytes;
    if (kind < 6) {
        bytes = editedRecord(dice_);
    } else if (kind < 8) {
        // The length is drawn too, from 0 to 120 bytes.
        bytes = randomBytes(dice_, dice_.below(121));
    } else if (kind == 8) {
        // An empty file is still a file to the model, unlike one that was removed.
        bytes.clear();
    } else {
        // What a first save writes, with the engine switch off: the marker's cycle can start.
        bytes.assign(kRecordSize, 0);
        putInt16(bytes, 64, 1);
        putInt16(bytes, 66, 1);
        putInt16(bytes, 70, 1);
    }
    if (!writeWhole(path, bytes)) {
        mismatch("the soak could not write " + path);
    }
    file = ModelFile{ModelFile::kFile, bytes};
}

void Flight::toggleStateFolder() {
    CockpitModel& cockpit = model_.cockpit;
    if (cockpit.folderPresent) {
        // The state files and Controls.ini lie in this folder and go with it, so the model must
        // forget both. When the folder is made again it starts empty, and until then damageFile
        // and settingsFile do nothing.
        if (!removeAll(stateFolder())) {
            mismatch("the soak could not remove the state folder");
        }
        cockpit.folderPresent = false;
        for (auto& entry : cockpit.files) {
            entry.second = ModelFile{};
        }
        model_.settings.present = false;
        ++tally_.folderLosses;
    } else {
        if (!makeFolder(stateFolder())) {
            mismatch("the soak could not make the state folder again");
        }
        cockpit.folderPresent = true;
        event_.a = 1;
    }
}

void Flight::settingsFile() {
    if (!model_.cockpit.folderPresent) {
        return;
    }
    std::string path = inStateFolder("Controls.ini");
    ++tally_.settingsChanges;
    if (dice_.oneIn(4)) {
        removeAll(path);
        model_.settings = Settings{};
        return;
    }
    // Braces fix the order of the draws, device before button. As arguments of an ordinary call
    // they could be drawn in either order, and one seed could give different flights.
    Settings settings{true, settingsValue(dice_), settingsValue(dice_)};
    std::string text =
        "[Controls]\r\ndevice=" + settings.device + "\r\nbutton=" + settings.button + "\r\n";
    if (!writeWhole(path, std::vector<uint8_t>(text.begin(), text.end()))) {
        mismatch("the soak could not write " + path);
    }
    model_.settings = settings;
    event_.a = 1;
}

void Flight::rawMessage() {
    ++tally_.rawMessages;
    if (dice_.oneIn(5)) {
        SIMCONNECT_RECV exception{sizeof(SIMCONNECT_RECV), 1, simconnect::kRecvIdException};
        standInQueueMessage(&exception, sizeof exception);
        model_.rawIgnored();
        return;
    }
    static const uint32_t kGroups[] = {0, 1, simconnect::kUnused};
    uint32_t clientEvent = dice_.below(16);
    // Event 12 gets 0 to 3. For the others, half the draws keep a full 32-bit word and half are
    // replaced by -16383 to 16383, where -1 is sent as 4294967295.
    uint32_t data = clientEvent == 12 ? dice_.below(4) : dice_.word();
    if (clientEvent != 12 && dice_.oneIn(2)) {
        data = static_cast<uint32_t>(dice_.around(16383));
    }
    SIMCONNECT_RECV_EVENT message{{sizeof(SIMCONNECT_RECV_EVENT), 1, simconnect::kRecvIdEvent},
                                  kGroups[dice_.below(3)],
                                  clientEvent,
                                  data};
    event_.a = static_cast<int32_t>(clientEvent);
    event_.b = static_cast<int32_t>(data);
    standInQueueMessage(&message, sizeof message);
    // The model isn't told the group, so it expects the same effect from all three.
    model_.rawEvent(clientEvent, data);
}

// The world must be loaded, since without a load its gauge pointers are null. The draw ignores
// whether the gauge is already connected, so the module and the model both meet repeated connects
// and disconnects.
void Flight::connectGauge(bool connect) {
    int gauge = static_cast<int>(dice_.below(kGauges));
    event_.a = gauge;
    if (connect) {
        world_.gauge(gauge)->connect();
        model_.connect(gauge);
        ++tally_.connects;
    } else {
        world_.gauge(gauge)->disconnect();
        model_.disconnect(gauge);
        ++tally_.disconnects;
    }
}

}  // namespace soak
