// qnst on arbitrary files: any bytes of any length, a folder, a FIFO, a link to a file or to
// nothing, under a plain name or one of any bytes, with show, show --json, set and new. What
// must hold:
// - nothing blocks (a FIFO is refused before it is opened) and nothing crashes;
// - show succeeds exactly for an 80-byte file, says how many bytes the file holds, and its JSON
//   is JSON that gives every field's bytes as the file holds them;
// - set and new change nothing unless they succeed; set changes only the fields it names and
//   only in an 80-byte file, new writes the record a first save writes;
// - no temporary file is left, and nothing outside the file's folder changes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "captured_output.h"
#include "folder_snapshot.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"
#include "scratch_folder.h"
#include "tools/common/state_fields.h"
#include "tools/qnst/qnst_command.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kRecordSize = 80;

// readCase casts a choice from 0 to 5 straight to this, so the number of kinds must match its
// choice(6), and their order decides what a saved input replays as.
enum class Kind { File, Absent, Folder, Fifo, LinkToFile, DanglingLink };

// Cast from choice(5) in the same way: a first input byte of 7 gives 7 % 5 = 2, which is Set.
enum class Command { Show, ShowJson, Set, New, NewForce };

// One run, read in full before anything touches the disk. `bytes` reaches the disk only for File
// and LinkToFile, and `assignments` reach the command line only for Set.
struct Case {
    Command command;
    Kind kind;
    std::string name;  // in the state folder
    std::vector<std::string> assignments;
    std::vector<uint8_t> bytes;
};

// Three choices in four give the plain name, so that most runs get past the name to the command
// itself; the fourth takes up to 40 bytes of input as the name.
std::string nameOf(FuzzBytes& input) {
    if (input.choice(4) != 0) {
        return "TK-247 Fuzz.qnst";
    }
    std::string name = input.text(40);
    for (char& c : name) {
        // A slash would lead into another folder, and a NUL would end the argv word early, so that
        // qnst would be given another path than the one checked afterwards. "a/b" becomes "a_b".
        c = c == '/' || c == '\0' ? '_' : c;
    }
    // These three would name the state folder itself or its parent, not an entry in it.
    return name.empty() || name == "." || name == ".." ? "x" : name;
}

// Choice 0 is free text, perhaps with no '=' in it; 1 is a real field with free text for its
// value; 2 and 3 are a real field with a value from the list.
std::string assignmentOf(FuzzBytes& input) {
    switch (input.choice(4)) {
        case 0:
            return input.text(40);
        case 1: {
            // Each read a statement of its own, so that an input replays the same on every build.
            std::string name = kStateFields[input.choice(kStateFieldCount)].name;
            return name + "=" + input.text(24);
        }
        default: {
            // Values at the edges of parsing: both int16 limits and the first number past them, a
            // double near the largest, one so small that it is subnormal, non-finite names,
            // hexadecimal, nothing at all, a leading space and a plus sign.
            static const char* const kValues[] = {
                "0",   "1",     "-1",     "32767", "-32768",       "32768", "1013.25", "nan",
                "inf", "1e308", "1e-320", "0x10",  "00ff00ff00ff", "",      " 1",      "+2"};
            std::string name = kStateFields[input.choice(kStateFieldCount)].name;
            return name + "=" + kValues[input.choice(std::size(kValues))];
        }
    }
}

// The order of the reads is what gives an input its meaning, so a change here makes saved inputs
// replay as other cases. The file's bytes come last because rest() takes all that is left.
Case readCase(FuzzBytes& input) {
    Case c;
    c.command = static_cast<Command>(input.choice(5));
    c.kind = static_cast<Kind>(input.choice(6));
    c.name = nameOf(input);
    // From none to three assignments, read whatever the command is, so that the command byte alone
    // can change without shifting the file's bytes.
    for (std::size_t n = input.choice(4); n > 0; --n) {
        c.assignments.push_back(assignmentOf(input));
    }
    c.bytes = input.rest();
    return c;
}

// Relative to the working folder, so that a path built from it is spelled exactly like its key in
// a snapshot of ".", which the lookups by `bytesName` and `written` rely on.
const fs::path kFolder = fs::path("Vornal") / "TK247";

void place(const Case& c, const fs::path& path) {
    std::error_code failed;
    switch (c.kind) {
        case Kind::File:
            writeBytes(path, c.bytes);
            break;
        case Kind::Absent:
            break;
        case Kind::Folder:
            fs::create_directory(path, failed);
            break;
        case Kind::Fifo:
            FUZZ_CHECK(mkfifo(path.c_str(), 0600) == 0, "can't make a FIFO");
            break;
        case Kind::LinkToFile:
            writeBytes(kFolder / "linked-record.bin", c.bytes);
            // A link's target is resolved from the folder that holds the link, so the bare name
            // reaches the file written just above.
            fs::create_symlink("linked-record.bin", path, failed);
            break;
        case Kind::DanglingLink:
            fs::create_symlink("nothing-here.bin", path, failed);
            break;
    }
}

// What a successful new must leave, byte for byte: 80 bytes, all zero but for a 1 at offsets 64,
// 66 and 70.
std::vector<uint8_t> freshRecord() {
    std::vector<uint8_t> record(kRecordSize, 0);
    record[64] = 1;
    record[66] = 1;
    record[70] = 1;
    return record;
}

// The JSON's fields against the file's bytes.
void checkJson(const std::string& out, const std::vector<uint8_t>& bytes) {
    // With false as the last argument a parse error gives a discarded value instead of an
    // exception, so the check below can report the text that was printed.
    nlohmann::json json = nlohmann::json::parse(out, nullptr, false);
    FUZZ_CHECK(!json.is_discarded() && json.is_object(), "show --json printed no JSON: " + out);
    FUZZ_CHECK(json["size"] == bytes.size(), "the JSON's size is not the file's: " + out);
    FUZZ_CHECK(json["sizeOk"] == (bytes.size() == kRecordSize), "the JSON's sizeOk is wrong");
    // Fields lie within the first 80 bytes, so a longer file adds none and a shorter one cuts some
    // off. A field counts as present only when it fits whole: in a 65-byte file, one at offset 64
    // of width 2 ends at 66 and is absent.
    std::size_t held = std::min(bytes.size(), kRecordSize);
    for (const nlohmann::json& field : json["fields"]) {
        std::size_t offset = field["offset"];
        std::size_t width = field["width"];
        bool present = offset + width <= held;
        FUZZ_CHECK(field["present"] == present, "field " + field["name"].dump() + " is present " +
                                                    field["present"].dump() + " in a file of " +
                                                    std::to_string(bytes.size()) + " bytes");
        if (!present) {
            FUZZ_CHECK(field["value"].is_null(), "a field past the file's end has a value");
            continue;
        }
        const uint8_t* at = bytes.data() + offset;
        // The copy through memcpy works at any alignment and reads the bytes in the machine's own
        // order. A field of a type other than int16 or double has only its presence checked.
        if (field["type"] == "int16") {
            int16_t value = 0;
            std::memcpy(&value, at, sizeof value);
            FUZZ_CHECK(field["value"] == value, "field " + field["name"].dump() + " shows " +
                                                    field["value"].dump() + ", the file holds " +
                                                    std::to_string(value));
        } else if (field["type"] == "double") {
            double value = 0;
            std::memcpy(&value, at, sizeof value);
            // JSON has no way to write a NaN or an infinity, so null stands for them; a NaN would
            // also fail the comparison, as it is not equal even to itself.
            if (std::isfinite(value)) {
                FUZZ_CHECK(field["value"].is_number() && field["value"].get<double>() == value,
                           "field " + field["name"].dump() + " shows " + field["value"].dump());
            } else {
                FUZZ_CHECK(field["value"].is_null(), "a non-finite double shows as a number");
            }
        }
    }
}

// The pointers lead into the strings' own storage, so `words` must outlive the result and stay
// unchanged while it is in use. The closing null is there as in main's argv.
std::vector<char*> argvOf(std::vector<std::string>& words) {
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

// Each input goes from case to files to command line, then qnst runs between two snapshots of the
// working folder. The verdict rests on the exit status, the captured output and the difference
// between the snapshots: usage errors are settled first, then each command by its own rules.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static ScratchFolder scratch("qnst");
    // The scratch folder lasts for the whole process, so what the last input left must go before
    // the next is placed. place() doesn't create kFolder, and needs it to be there already.
    scratch.empty();
    FuzzBytes input(data, size);
    Case c = readCase(input);
    fs::path path = kFolder / c.name;
    place(c, path);
    // The two kinds for which reading `path` yields c.bytes.
    bool regular = c.kind == Kind::File || c.kind == Kind::LinkToFile;
    // Writing through a link changes its target and not the link, so for LinkToFile the bytes are
    // looked for at the linked file.
    fs::path bytesAt = c.kind == Kind::LinkToFile ? kFolder / "linked-record.bin" : path;
    std::string bytesName = bytesAt.string();

    std::vector<std::string> words = {"qnst"};
    switch (c.command) {
        case Command::Show:
            words.push_back("show");
            break;
        case Command::ShowJson:
            words.insert(words.end(), {"show", "--json"});
            break;
        case Command::Set:
            words.push_back("set");
            break;
        case Command::New:
            words.push_back("new");
            break;
        case Command::NewForce:
            words.insert(words.end(), {"new", "--force"});
            break;
    }
    words.push_back(path.string());
    if (c.command == Command::Set) {
        words.insert(words.end(), c.assignments.begin(), c.assignments.end());
    }
    // Taken only once `words` is complete: a later push_back could move the strings and leave
    // these pointers dangling.
    std::vector<char*> argv = argvOf(words);
    // The whole working folder is listed, not just the state folder, so that a stray file beside
    // it shows as well.
    FolderSnapshot before = snapshotOf(".");
    Captured run =
        captureOutput([&argv] { return runQnst(static_cast<int>(argv.size() - 1), argv.data()); });
    FolderSnapshot after = snapshotOf(".");
    std::string changes = differences(before, after);
    std::string said = " (exit " + std::to_string(run.result) + "; " + run.err + ")";

    // 0 is success, 2 a usage error, and 1 every other refusal.
    FUZZ_CHECK(run.result >= 0 && run.result <= 2,
               "qnst exited with " + std::to_string(run.result));
    // A word that reads as an option or a stray command is a usage error, and changes nothing.
    if (run.result == 2) {
        FUZZ_CHECK(changes.empty(), "a usage error changed:\n" + changes);
        return 0;
    }
    switch (c.command) {
        case Command::Show:
        case Command::ShowJson:
            FUZZ_CHECK(changes.empty(), "show changed:\n" + changes);
            // The equality works both ways: a refused 80-byte file is a finding, and so is a
            // success on one of 79 bytes.
            FUZZ_CHECK((run.result == 0) == (regular && c.bytes.size() == kRecordSize),
                       "show of " + std::to_string(c.bytes.size()) + " bytes" + said);
            // A regular file of the wrong size makes show fail, yet its output is still checked
            // below: it must report the size and the fields that fit.
            if (!regular) {
                FUZZ_CHECK(run.out.empty() && !run.err.empty(),
                           "show of no file printed " + run.out);
            } else if (c.command == Command::ShowJson) {
                checkJson(run.out, c.bytes);
            } else {
                // rfind from position 0 can match only at the start, so this tests for a prefix.
                FUZZ_CHECK(
                    run.out.rfind(path.string() + ": " + std::to_string(c.bytes.size()) + " bytes",
                                  0) == 0,
                    "show began " + run.out.substr(0, 80));
            }
            return 0;
        case Command::Set: {
            if (run.result != 0) {
                FUZZ_CHECK(changes.empty(), "a refused set changed:\n" + changes + said);
                return 0;
            }
            FUZZ_CHECK(regular && c.bytes.size() == kRecordSize,
                       "set succeeded on a file of " + std::to_string(c.bytes.size()) + " bytes");
            std::vector<uint8_t> now = after.at(bytesName).bytes;
            // Must come before the loop below, which reads all 80 positions of `now`.
            FUZZ_CHECK(now.size() == kRecordSize,
                       "set left " + std::to_string(now.size()) + " bytes");
            // Only the named fields' bytes may differ.
            std::vector<bool> named(kRecordSize, false);
            for (const std::string& assignment : c.assignments) {
                // The name ends at the first '=', so "a=1=2" names "a"; with no '=' at all the
                // whole word is looked up.
                const StateField* field =
                    findStateField(assignment.substr(0, assignment.find('=')));
                FUZZ_CHECK(field != nullptr, "set took an assignment to no field: " + assignment);
                for (std::size_t i = 0; i < field->width; ++i) {
                    named[field->offset + i] = true;
                }
            }
            for (std::size_t i = 0; i < kRecordSize; ++i) {
                FUZZ_CHECK(named[i] || now[i] == c.bytes[i],
                           "set changed byte " + std::to_string(i) + ", in no field it named");
            }
            // The tree as it was, with only this file's bytes replaced. Comparing whole snapshots
            // also catches a leftover temporary file, or a link that was replaced by a regular
            // file.
            FolderSnapshot expected = before;
            expected[bytesName].bytes = now;
            FUZZ_CHECK(after == expected,
                       "set changed more than the file:\n" + differences(expected, after));
            return 0;
        }
        case Command::New:
        case Command::NewForce: {
            if (run.result != 0) {
                FUZZ_CHECK(changes.empty(), "a refused new changed:\n" + changes + said);
                return 0;
            }
            // A link to nothing names where the file would be: new writes it there.
            bool exists = c.kind != Kind::Absent && c.kind != Kind::DanglingLink;
            FUZZ_CHECK(!exists || c.command == Command::NewForce,
                       "new without --force replaced something" + said);
            // Holds even with --force, which may replace only a regular file, reached directly or
            // through a link.
            FUZZ_CHECK(c.kind != Kind::Folder && c.kind != Kind::Fifo,
                       "new replaced a folder or a FIFO" + said);
            std::string written =
                c.kind == Kind::DanglingLink ? (kFolder / "nothing-here.bin").string() : bytesName;
            FolderSnapshot expected = before;
            // Adds the entry where there was none and replaces it otherwise. A link keeps its own
            // entry from `before`, so new must write through it and leave it a link.
            expected[written] = {EntryLook::File, freshRecord()};
            FUZZ_CHECK(after == expected,
                       "new left other than a fresh record:\n" + differences(expected, after));
            return 0;
        }
    }
    return 0;
}
