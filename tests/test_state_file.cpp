// The state file's restore and save with the module's code linked in, in a fresh working
// folder: the paths that a gauge object alone can't reach yet (the restore with key events).
#include <gmock/gmock.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>

#include "file_bytes.h"
#include "host/panel_host.h"
#include "module/exported_records.h"
#include "registry/cockpit_state.h"
#include "registry/cockpit_variables.h"
#include "state_file/state_file.h"
#include "state_format/record_file.h"
#include "state_format/state_record.h"
#include "state_format/title_names.h"
#include "working_folder.h"

namespace {

// Not-a-number fails every ordered comparison, so it tests both uses of a double here: as a switch
// reading it has to count as off, and as a pressure it has to send nothing.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Each test gets its own folder and host, puts a record on disk with writeState or leaves the file
// out, sets the simulator's two switches, runs restoreCockpitState, and then reads what reached
// the host: key events through keysSince, variable writes through the trace.
class StateFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The table is set first, so that any host call made while registering or resolving lands
        // in this test's host.
        ImportTable.serviceTable = host.serviceTable();
        registerCockpitVariables();
        resolveCockpitReferences();
        // The title selects the state file, so it has to match the name that writeState spells
        // out.
        host.setTitle("TK-247 Test");
    }

    // ImportTable outlives the fixture, and the host is destroyed after TearDown. Clearing the
    // pointer here keeps it from dangling between tests.
    void TearDown() override { ImportTable.serviceTable = nullptr; }

    // The file is the record's bytes as they lie in memory, with no header added here. Opening
    // truncates, so in a loop each case replaces the file of the case before. The stream creates
    // no folders: Vornal/TK247 has to exist already.
    void writeState(const StateRecord& record) {
        std::ofstream file("Vornal/TK247/TK-247 Test.qnst", std::ios::binary);
        file.write(reinterpret_cast<const char*>(&record), sizeof record);
    }

    // The host's list runs on through a whole test, so a caller notes its size before a restore
    // and passes it here to get only the later events, in the order sent. Values are unsigned: a
    // negative one shows up as its 32-bit two's complement.
    std::vector<std::pair<uint32_t, uint32_t>> keysSince(std::size_t from) const {
        std::vector<std::pair<uint32_t, uint32_t>> keys;
        for (std::size_t i = from; i < host.sentKeyEvents().size(); ++i) {
            keys.emplace_back(host.sentKeyEvents()[i].event, host.sentKeyEvents()[i].value);
        }
        return keys;
    }

    // The alternator is read at index 1 and the beacon at index 0. Both take doubles, so that a
    // test can feed readings other than 0 and 1.
    void setSwitches(double alternator, double beacon) {
        host.setSimVar("GENERAL ENG MASTER ALTERNATOR", "bool", 1, alternator);
        host.setSimVar("LIGHT BEACON", "bool", 0, beacon);
    }

    // Declared before the host, so it is constructed first and destroyed last: the folder is there
    // for the host's whole life.
    WorkingFolder workingFolder{"state-file-test"};
    PanelHost host;
};

using Keys = std::vector<std::pair<uint32_t, uint32_t>>;

// With no file the defaults want both switches on, and a toggle is sent only for one that reads
// off: 66242 answers the alternator, 66239 the beacon. 66074 comes first and 66488 last in every
// case. A reading of 0.4 counts as off and 7.0 as on, so the last row toggles the alternator
// alone.
TEST_F(StateFileTest, NoFileWithKeyEventsTogglesOnlyWhatTheSimulatorHasOff) {
    const struct {
        double alternator;
        double beacon;
        Keys expected;
    } cases[] = {
        {0.0, 0.0, {{66074, 1}, {66242, 0}, {66239, 0}, {66488, 0}}},
        {1.0, 1.0, {{66074, 1}, {66488, 0}}},
        {1.0, 0.0, {{66074, 1}, {66239, 0}, {66488, 0}}},
        {0.4, 7.0, {{66074, 1}, {66242, 0}, {66488, 0}}},
    };
    for (const auto& c : cases) {
        setSwitches(c.alternator, c.beacon);
        std::size_t from = host.sentKeyEvents().size();
        // Starts away from zero, so that the check for 0 below proves the restore cleared it.
        saveToggle = 2;
        restoreCockpitState(readAircraftTitle(), true);
        EXPECT_EQ(keysSince(from), c.expected) << c.alternator << " / " << c.beacon;
        EXPECT_EQ(saveToggle, 0);
        EXPECT_EQ(host.namedValue("onoff"), 1.0);
    }
}

TEST_F(StateFileTest, SavedSwitchesAreComparedOnOrOffOnly) {
    // Both sides are reduced to zero or not zero before they are compared, so 1.0 matches a saved
    // 5, and -3.0 matches 1. A fraction below one is off. 65536.0 is off because its low 16 bits
    // are zero. 1e20 is a multiple of 65536 too, yet it counts as on, so an oversized reading has
    // to be limited before its low bits are taken: 2147483647, for one, ends in 0xFFFF.
    const struct {
        double reading;
        int16_t saved;
        bool toggles;
    } cases[] =
        {
            {1.0, 5, false},    {0.0, -1, true}, {0.4, 1, true},  {0.4, 0, false},
            {-3.0, 1, false},   {kNaN, 1, true}, {1e20, 0, true}, {1e20, 1, false},
            {65536.0, 1, true},  // only the reading's low 16 bits count
        };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.reading) + " against " + std::to_string(c.saved));
        // Starting from the defaults fixes the rest of the expected list: 66074 carries 1, 66488
        // carries 0, and no 66040 follows, since the default pressure sends none.
        StateRecord record = restoreDefaultRecord();
        record.alternatorOn = c.saved;
        record.beaconOn = c.saved;
        writeState(record);
        setSwitches(c.reading, c.reading);
        std::size_t from = host.sentKeyEvents().size();
        restoreCockpitState(readAircraftTitle(), true);
        Keys expected = {{66074, 1}};
        if (c.toggles) {
            // Both switches get the same saved value and the same reading, so they toggle together
            // or not at all, the alternator's event first.
            expected.insert(expected.end(), {{66242, 0}, {66239, 0}});
        }
        expected.push_back({66488, 0});
        EXPECT_EQ(keysSince(from), expected);
    }
}

// The sign has to survive the widening: -300 becomes 0xFFFFFED4, where filling a 16-bit value with
// zeros would give 0x0000FED4, or 65236. The pressure event comes after 66488.
TEST_F(StateFileTest, EventValuesAreWidenedWithTheirSign) {
    StateRecord record = restoreDefaultRecord();
    record.event66074Value = -1;
    record.event66488Value = -300;
    record.kohlsmanMillibars = 1013.25;
    writeState(record);
    // Matches the default record's switches, which keeps the two toggle events out of the list.
    setSwitches(1.0, 1.0);
    restoreCockpitState(readAircraftTitle(), true);
    EXPECT_EQ(keysSince(0), (Keys{{66074, 0xFFFFFFFFu}, {66488, 0xFFFFFED4u}, {66040, 16212}}));
}

TEST_F(StateFileTest, KohlsmanSettingIsSentInSixteenthsWhenPositive) {
    // The value sent is millibars times 16 without its fraction: 1013.25 gives 16212 exactly, and
    // 1013.2 gives 16211.2, sent as 16211. Zero, negative and not-a-number pressures send nothing,
    // and a product too large for a signed 32-bit integer is held at 2147483647.
    const struct {
        double millibars;
        Keys expected;
    } cases[] = {
        {1013.25, {{66040, 16212}}},
        {1013.2, {{66040, 16211}}},
        {0.0, {}},
        {-1.0, {}},
        {kNaN, {}},
        {1e300, {{66040, 2147483647u}}},
    };
    // The pressure is sent whether or not key events are asked for; the flag only decides whether
    // 66074 and 66488 come before it.
    for (bool applyKeyEvents : {false, true}) {
        for (const auto& c : cases) {
            StateRecord record = restoreDefaultRecord();
            record.kohlsmanMillibars = c.millibars;
            writeState(record);
            setSwitches(1.0, 1.0);
            std::size_t from = host.sentKeyEvents().size();
            restoreCockpitState(readAircraftTitle(), applyKeyEvents);
            Keys keys = keysSince(from);
            if (applyKeyEvents) {
                // Stops the test if the two events are absent, because erasing past the end of the
                // vector would be undefined.
                ASSERT_GE(keys.size(), 2u);
                keys.erase(keys.begin(), keys.begin() + 2);  // 66074 and 66488
            }
            EXPECT_EQ(keys, c.expected) << c.millibars << (applyKeyEvents ? " with" : " without");
        }
    }
}

// Each field gets its own number, 100 to 116 for the seventeen shorts, so a swapped pair shows up
// as a wrong value and a changed order of writes as a wrong position. The array follows the order
// of the expected writes; a new field belongs at the same place in both lists.
TEST_F(StateFileTest, FieldsReachTheirVariablesInOrder) {
    StateRecord record = restoreDefaultRecord();
    int16_t* shorts[] = {&record.onOff,  &record.masterBatterySwitch,
                         &record.cap10,  &record.navlightSwitch,
                         &record.spare5, &record.spare4,
                         &record.spare2, &record.spare,
                         &record.spare1, &record.keyOn,
                         &record.doors,  &record.wirecut,
                         &record.pilot,  &record.hook,
                         &record.nsun,   &record.flir,
                         &record.pod};
    int16_t value = 100;
    for (int16_t* field : shorts) {
        *field = value++;
    }
    // The one fractional field, written between HOOK and NSUN. 0.625 is exact in binary, so its
    // text in the trace is exact too.
    record.sunshadeLeftPos1 = 0.625;
    writeState(record);
    // Taken after the setup, so that variable writes made before the restore are not counted.
    std::size_t from = host.trace().size();
    restoreCockpitState(readAircraftTitle(), false);

    std::vector<std::string> calls;
    for (const TraceEntry& entry : host.trace().calls("set_named_variable_value", from)) {
        calls.push_back(entry.note + "=" + entry.args[1]);
    }
    EXPECT_THAT(
        calls, ::testing::ElementsAre("onoff=100", "T663_Master_Battery_Switch=101", "cap10=102",
                                      "T663_Navlight_Switch=103", "Spare_5=104", "Spare_4=105",
                                      "Spare_2=106", "Spare=107", "Spare_1=108", "key_on=109",
                                      "DOORS=110", "WIRECUT=111", "PILOT=112", "HOOK=113",
                                      "sunshadeleftPos1=0.625", "NSUN=114", "FLIR=115", "POD=116"));
}

// A simulator started with its standard input closed hands the restore's open descriptor 0: it is
// a descriptor like any other, and the file is read.
TEST_F(StateFileTest, TheRestoreReadsItsFileThroughDescriptorZero) {
    const char path[] = "Vornal/TK247/TK-247 Test.qnst";
    const std::vector<char> record = pattern(0x21);
    // Written while descriptor 0 is still taken, so that the read's open is the one that gets it.
    writeAll(path, record);
    // POSIX hands out the lowest free descriptor, so closing 0 makes the next open return 0. The
    // copy lets standard input be put back afterwards, and the assertion comes before the close so
    // that a failed copy loses nothing.
    int standardInput = ::dup(0);
    ASSERT_GE(standardInput, 0);
    ::close(0);
    char bytes[80] = {};
    std::size_t count = 0;
    FileRead read = readFileStart(path, bytes, sizeof bytes, count);
    ::dup2(standardInput, 0);
    ::close(standardInput);
    // Checked only once standard input is back, so a failure here doesn't leave the other tests
    // without it.
    EXPECT_EQ(read, FileRead::Done);
    // Compares length as well as bytes, which needs a pattern no longer than the 80-byte buffer.
    EXPECT_EQ(std::vector<char>(bytes, bytes + count), record);
}

// No file, whether nothing is at the name or its folder is a file: both are a first flight's
// "no file", not a file refused.
TEST_F(StateFileTest, AStateFileUnderAFileIsNoFile) {
    writeAll("Vornal/TK247/TK-247 Test.qnst", pattern(0x21));
    char bytes[80] = {};
    std::size_t count = 0;
    // On POSIX the two opens fail differently, with ENOENT for the missing name and ENOTDIR for
    // the path through a file, and both have to come out as Absent.
    for (const char* path : {"Vornal/TK247/TK-247 None.qnst", "Vornal/TK247/TK-247 Test.qnst/x"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(readFileStart(path, bytes, sizeof bytes, count), FileRead::Absent);
    }
}

TEST(StateFilePathTest, FolderTitleAndExtensionWithinTheBuffer) {
    EXPECT_STREQ(stateFilePath("Vornal TK-247 Police").text,
                 "Vornal\\TK247\\Vornal TK-247 Police.qnst");
    EXPECT_STREQ(stateFilePath(" Mixed Case . ").text, "Vornal\\TK247\\ Mixed Case . .qnst");
    // The longest title that fits: 13 characters of folder, 241 of title and 5 of extension make
    // 259, or 260 bytes with the terminator. The title of 242 further down is one too many.
    std::string longest(241, 'x');
    StatePath fits = stateFilePath(longest.c_str());
    EXPECT_TRUE(fits.valid);
    EXPECT_EQ(std::strlen(fits.text), 259u);
    // Titles that name no file on Windows, the simulator's system, name none on either build:
    // ones that would lead out of the state folder (or, on NTFS, into a stream), the characters
    // Windows forbids in a name, and its devices' names, whose "file" would be the device (a
    // read of AUX or COM1 waits for the serial line), in any case, alone or before an
    // extension, with spaces after them. A port's digit is 1 to 9 or one of Windows-1252's
    // superscripts.
    std::vector<std::string> refused = {"..\\..\\escape",
                                        "a/b",
                                        "C:stream",
                                        "x:y",
                                        "fine\\",
                                        "a<b",
                                        "a>b",
                                        "a\"b",
                                        "a|b",
                                        "a?b",
                                        "a*b",
                                        "TK-247 Police?",
                                        "CON",
                                        "PRN",
                                        "AUX",
                                        "NUL",
                                        "COM1",
                                        "COM9",
                                        "LPT1",
                                        "LPT9",
                                        "COM\xB9",
                                        "COM\xB2",
                                        "LPT\xB3",
                                        "CONIN$",
                                        "CONOUT$",
                                        "con",
                                        "aUx",
                                        "conin$",
                                        "Com1.Heli",
                                        "NUL.tar.gz",
                                        "LPT1.",
                                        "CON..",
                                        "AUX ",
                                        "NUL  .qnst",
                                        "COM1 . x",
                                        "PRN.",
                                        "CONOUT$ .x",
                                        "com9.Heli",
                                        "LPT9  "};
    // Starts at 1 because a zero byte would end the C string and leave the plain title "TK-247".
    // It stops before 32, the space, which is allowed.
    for (char control = 1; control < 32; ++control) {
        refused.push_back(std::string("TK-247") + control + "Police");
    }
    for (const std::string& title : refused) {
        EXPECT_FALSE(stateFilePath(title.c_str()).valid) << title;
    }
    EXPECT_FALSE(stateFilePath(nullptr).valid) << "no title";
    EXPECT_FALSE(stateFilePath(std::string(242, 'x').c_str()).valid);
    // Names near a device's that are files all the same, and every character Windows allows. No
    // port is numbered 0: COM0 and LPT0 are files, in any case, with an extension or spaces.
    const char* kept[] = {"COM0",
                          "LPT0",
                          "com0",
                          "Lpt0",
                          "COM0.Heli",
                          "lpt0.tar.gz",
                          "COM0 ",
                          "LPT0  . x",
                          "Console",
                          "COM10",
                          "COM",
                          "LPT",
                          "AUXILIARY",
                          "NULL",
                          "CONIN",
                          "CON-1",
                          "COM1x",
                          "COM\xB4",
                          "COMA",
                          "x.CON",
                          "x.COM1",
                          "TK.NUL",
                          " CON",
                          "_AUX",
                          "CO N",
                          "COM 1",
                          "TON",
                          "MUX",
                          "ROM1",
                          "XONIN$",
                          "TK-247 v1.2 Police",
                          "..",
                          "TK-247 P\xF6lice \xDCnit",
                          "!#$%&'()+,;=@[]^`{}~\x7F\x80\xFF",
                          "Trailing dot.",
                          "Trailing space "};
    // A kept title goes into the path unchanged, its trailing dots and spaces included, since the
    // extension follows them: ".." becomes the file name "...qnst", not the parent folder.
    // titleRule is asked as well, so that the rule and the path builder can't drift apart.
    for (const char* title : kept) {
        StatePath path = stateFilePath(title);
        EXPECT_TRUE(path.valid) << title;
        TitleRule rule = titleRule(title);
        EXPECT_EQ(rule.refusal, TitleRefusal::None) << title;
        EXPECT_EQ(rule.extent, 0u) << title;
        EXPECT_EQ(std::string(path.text), std::string("Vornal\\TK247\\") + title + ".qnst");
    }
}

}  // namespace
