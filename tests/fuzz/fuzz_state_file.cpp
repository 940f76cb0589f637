// The per-aircraft state file under arbitrary bytes and titles. Each input puts a file of any
// length (or a folder, or a link to a file) where an aircraft's state file would lie, names the
// aircraft with any title, and has the module restore it (the gauge's connect) and save it (the
// simulator's save key event). What must hold, whatever the bytes:
// - the restore gives the cockpit the file's fields, with the restore's defaults for what the
//   file lacks, or the defaults alone when the title can have no file;
// - a save leaves exactly 80 bytes: the old file's bytes where they are kept, the fresh file's
//   values past a short file's end, and the four renewed fields;
// - a save leaves no temporary file and touches nothing but the state file (or, through a link,
//   the file it names); a title that can have no file changes nothing at all;
// - the saved file restores to what was saved.
// The layout and the defaults below are written from the record's description, not taken from
// the module's code.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "folder_snapshot.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"
#include "linked_module.h"
#include "registry/cockpit_state.h"
#include "scratch_folder.h"
#include "state_record_model.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kSaveKeyEvent = 65575;
constexpr uint32_t kSetKohlsman = 66040;

using namespace state_record_model;

std::string hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

// Whether the cockpit holds the record's fields, as the restore gives them.
std::string restoreMismatch(PanelHost& host, const Record& record) {
    for (const RestoredVariable& variable : kRestored) {
        double wanted = variable.isDouble ? getDouble(record, variable.offset)
                                          : static_cast<double>(get16(record, variable.offset));
        std::optional<double> found = host.namedValue(variable.name);
        if (!found || !sameBits(*found, wanted)) {
            return std::string(variable.name) + " is " +
                   (found ? std::to_string(*found) : std::string("unset")) + ", not " +
                   std::to_string(wanted);
        }
    }
    if (saveToggle != get16(record, kSaveToggle)) {
        return "saveToggle is " + std::to_string(saveToggle) + ", not " +
               std::to_string(get16(record, kSaveToggle));
    }
    return {};
}

// The restore's key events when the simulator's systems are left alone: only the Kohlsman
// setting, in sixteenths of a millibar, when it is above zero; a product past the 32-bit range
// goes as its nearest bound.
std::vector<std::pair<uint32_t, uint32_t>> restoreKeyEvents(const Record& record) {
    double millibars = getDouble(record, kKohlsman);
    if (!(millibars > 0.0)) {
        return {};
    }
    double sixteenths = millibars * 16.0;
    int32_t value = sixteenths >= 2147483648.0 ? INT32_MAX : static_cast<int32_t>(sixteenths);
    return {{kSetKohlsman, static_cast<uint32_t>(value)}};
}

std::vector<std::pair<uint32_t, uint32_t>> keyEventsSince(PanelHost& host, std::size_t from) {
    std::vector<std::pair<uint32_t, uint32_t>> events;
    for (std::size_t i = from; i < host.sentKeyEvents().size(); ++i) {
        events.emplace_back(host.sentKeyEvents()[i].event, host.sentKeyEvents()[i].value);
    }
    return events;
}

// Names Windows can't give a file, and characters it forbids: whether such titles have a file
// is a choice of the module's, so either answer passes here, as long as it is one answer.
const char* const kDoubtfulTitles[] = {
    "CON",     "AUX",     "NUL",  "PRN",    "COM1",   "LPT1",    "CONIN$",
    "aux.txt", "nul ",    "Con.", "TK?247", "TK*247", "TK<247>", "TK|247",
    "TK\"247", "TK\t247", "..",   ".",      " ",      "",
};

enum class TitleUse {
    Must,     // a plain title, short enough: it has a state file
    MustNot,  // no title, a separator or a drive in it, or too long: it has none
    Either,
};

struct Title {
    std::optional<std::string> text;  // as the simulator reports it
    TitleUse use;
};

// The title as the module sees it: the simulator's string ends at its first zero byte.
Title chooseTitle(FuzzBytes& input) {
    switch (input.choice(5)) {
        case 0:
            return {std::nullopt, TitleUse::MustNot};
        case 1:
            return {std::string("TK-247 Fuzz"), TitleUse::Must};
        case 2: {
            // 200 to 263 characters around the 241 that fit the path's 260 bytes.
            std::string text(200 + input.choice(64), 'T');
            return {text, text.size() <= 241 ? TitleUse::Must : TitleUse::MustNot};
        }
        case 3: {
            std::string text = kDoubtfulTitles[input.choice(std::size(kDoubtfulTitles))];
            return {text + input.text(4), TitleUse::Either};
        }
        default:
            return {input.text(300), TitleUse::Either};
    }
}

TitleUse settled(const Title& title) {
    if (!title.text) {
        return TitleUse::MustNot;
    }
    std::string seen = title.text->substr(0, title.text->find('\0'));
    if (seen.find_first_of("\\/:") != std::string::npos || seen.size() > 241) {
        return TitleUse::MustNot;
    }
    return title.use;
}

enum class FileKind { Absent, File, Folder, LinkToFile, Fifo };

// A FIFO at the state file's path: the restore must refuse it at once rather than wait for a
// writer, and the save must leave it alone.

struct Scene {
    Title title;
    TitleUse use;
    FileKind kind;
    std::vector<uint8_t> file;  // what the file (or the file the link names) holds
    bool refreshSnapshot;
    double decisionHeight;
    double kohlsman;
    std::optional<double> sunshade;  // set between the restore and the save
    bool saveTwice;
};

// Where the title's state file lies, relative to the scratch folder; none when the harness can't
// name it on this machine (a separator in it, or too long a name).
std::optional<fs::path> statePathOf(const Scene& scene) {
    if (!scene.title.text) {
        return std::nullopt;
    }
    std::string seen = scene.title.text->substr(0, scene.title.text->find('\0'));
    if (seen.find('/') != std::string::npos || seen.size() + 5 > 255) {
        return std::nullopt;
    }
    return fs::path("Vornal") / "TK247" / (seen + ".qnst");
}

const fs::path kLinkTarget = fs::path("Vornal") / "TK247" / "linked-record.bin";

// Puts the file in place; false when this machine can't hold it there.
bool placeFile(const Scene& scene, const fs::path& path) {
    std::error_code failed;
    switch (scene.kind) {
        case FileKind::Absent:
            return true;
        case FileKind::File:
            writeBytes(path, scene.file);
            return true;
        case FileKind::Folder:
            return fs::create_directory(path, failed);
        case FileKind::LinkToFile:
            writeBytes(kLinkTarget, scene.file);
            fs::create_symlink("linked-record.bin", path, failed);
            return !failed;
        case FileKind::Fifo:
            return mkfifo(path.c_str(), 0600) == 0;
    }
    return false;
}

Scene readScene(FuzzBytes& input) {
    Scene scene{};
    scene.title = chooseTitle(input);
    scene.use = settled(scene.title);
    scene.kind = static_cast<FileKind>(input.choice(5));
    scene.refreshSnapshot = input.flag();
    scene.decisionHeight = input.float64();
    scene.kohlsman = input.float64();
    if (input.flag()) {
        scene.sunshade = input.float64();
    }
    scene.saveTwice = input.flag();
    scene.file = input.rest();
    return scene;
}

void save(LinkedModule& module) {
    module.host().raiseKeyEvent(kSaveKeyEvent, 0);
}

// The bytes the save must leave, given what the restore loaded.
Record savedRecord(const Scene& scene, const std::optional<Record>& old, int16_t toggle,
                   double sunshade) {
    if (!old) {
        return freshFile(toggle);
    }
    Record record = overlaid(freshFile(0), *old);
    putDouble(record, kDecisionHeight, scene.refreshSnapshot ? scene.decisionHeight : 0.0);
    putDouble(record, kKohlsman, scene.refreshSnapshot ? scene.kohlsman : 0.0);
    putDouble(record, kSunshade, sunshade);
    put16(record, kSaveToggle, toggle);
    return record;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static ScratchFolder scratch("state-file");
    scratch.empty();
    FuzzBytes input(data, size);
    Scene scene = readScene(input);

    std::optional<fs::path> path = statePathOf(scene);
    bool placed = path && placeFile(scene, *path);
    // What a restore that reads the file gets, and what a save finds there to keep.
    bool readable = placed && (scene.kind == FileKind::File || scene.kind == FileKind::LinkToFile);
    std::optional<Record> old;
    if (readable) {
        old = scene.file;
    }
    bool noFileThere = placed && (scene.kind == FileKind::Folder || scene.kind == FileKind::Fifo);

    LinkedModule module;
    PanelHost& host = module.host();
    host.setTitle(scene.title.text);
    module.init();
    LinkedGauge& gauge = module.addGauge(std::nullopt);

    std::size_t keysBefore = host.sentKeyEvents().size();
    gauge.service(gauge_service::kConnect);
    FUZZ_CHECK(gauge.connected(), "the gauge made no object on connect");

    Record defaults = restoreDefaults();
    Record fromFile = old ? overlaid(defaults, *old) : defaults;
    std::string notDefaults = restoreMismatch(host, defaults);
    std::string notFile = restoreMismatch(host, fromFile);
    bool restoredDefaults = notDefaults.empty();
    bool restoredFile = notFile.empty();
    FUZZ_CHECK(restoredDefaults || restoredFile,
               "the restore gave neither the file's fields nor the defaults: " + notFile);
    if (scene.use == TitleUse::MustNot) {
        FUZZ_CHECK(restoredDefaults, "a title that can have no file restored " + notDefaults);
    }
    if (scene.use == TitleUse::Must && readable) {
        FUZZ_CHECK(restoredFile, "the restore did not give the file's fields: " + notFile);
    }
    Record restored = restoredFile && !restoredDefaults ? fromFile : defaults;
    FUZZ_CHECK(keyEventsSince(host, keysBefore) == restoreKeyEvents(restored),
               "the restore's key events are not the Kohlsman setting's alone");

    // Set after the restore, whose Kohlsman setting the simulator takes.
    host.setSimVar("DECISION HEIGHT", "feet", 0, scene.decisionHeight);
    host.setSimVar("KOHLSMAN SETTING MB", "millibars", 0, scene.kohlsman);
    if (scene.refreshSnapshot) {
        gauge.service(gauge_service::kPreUpdate);
    }
    if (scene.sunshade) {
        host.setNamedValue("sunshadeleftPos1", *scene.sunshade);
    }
    double sunshade = host.namedValue("sunshadeleftPos1").value_or(0.0);
    int16_t toggle = saveToggle;

    FolderSnapshot before = snapshotOf(".");
    save(module);
    FolderSnapshot after = snapshotOf(".");
    std::string changes = differences(before, after);

    // Which answer the module gave for a title that may go either way: the restore tells when
    // the file's fields differ from the defaults, else the save does.
    bool used =
        scene.use == TitleUse::Must || (scene.use == TitleUse::Either &&
                                        ((restoredFile && !restoredDefaults) || !changes.empty()));
    if (!used) {
        FUZZ_CHECK(changes.empty(), "a save for a title that has no file changed:\n" + changes);
        FUZZ_CHECK(restoredDefaults, "the restore read a file that the save ignores");
        return 0;
    }
    FUZZ_CHECK(path.has_value(), "the module used a state file the harness can't name");
    if (noFileThere || (!placed && scene.kind != FileKind::Absent)) {
        FUZZ_CHECK(changes.empty(),
                   "a save over a folder or a FIFO (or an unplaced file) changed:\n" + changes);
        return 0;
    }
    Record wanted = savedRecord(scene, old, toggle, sunshade);
    fs::path written = scene.kind == FileKind::LinkToFile ? kLinkTarget : *path;
    auto found = after.find(written.string());
    FUZZ_CHECK(found != after.end() && found->second.kind == EntryLook::File,
               "the save left no file at " + written.string() + ":\n" + changes);
    FUZZ_CHECK(found->second.bytes.size() == kRecordSize,
               "the save left " + std::to_string(found->second.bytes.size()) + " bytes, not 80");
    FUZZ_CHECK(found->second.bytes == wanted,
               "the saved bytes are\n  " + hex(found->second.bytes) + "\nnot\n  " + hex(wanted));
    // Nothing else: no temporary file, no other change; a link stays a link.
    FolderSnapshot expected = before;
    expected[written.string()] = {EntryLook::File, wanted};
    FUZZ_CHECK(after == expected,
               "the save changed more than the state file:\n" + differences(expected, after));

    // The saved file restores to what was saved, and a second save keeps it as it is.
    gauge.service(gauge_service::kDisconnect);
    gauge.service(gauge_service::kConnect);
    std::string notSaved = restoreMismatch(host, overlaid(defaults, wanted));
    FUZZ_CHECK(notSaved.empty(), "the saved file restores differently: " + notSaved);
    if (scene.saveTwice) {
        save(module);
        Record again = savedRecord(scene, wanted, toggle, getDouble(wanted, kSunshade));
        FUZZ_CHECK(fileBytes(written) == again, "a second save changed the kept bytes");
        FUZZ_CHECK(snapshotOf(".").size() == after.size(), "a second save left another file");
    }
    return 0;
}
