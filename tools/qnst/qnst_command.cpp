#include "tools/qnst/qnst_command.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>
#include <vector>

#include "state_format/file_replace.h"
#include "state_format/record_file.h"
#include "state_format/state_record.h"
#include "tools/common/nearest_word.h"
#include "tools/common/state_fields.h"
#include "tools/qnst/qnst_write.h"

namespace fs = std::filesystem;

namespace {

// Exit codes, as --help lists them.
constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

const char kExitCodes[] =
    "Exit codes:\n"
    "  0  done; for show: the file holds exactly 80 bytes\n"
    "  1  the file can't be read or written, isn't a regular file, holds other than 80 bytes,\n"
    "     already exists (new without --force), or a FIELD=VALUE is wrong; nothing was changed\n"
    "     unless the message says the file may hold part of the new record\n"
    "  2  usage: an unknown command or option, a missing or empty FILE, no FIELD=VALUE\n";

struct StateBytes {
    std::vector<uint8_t> bytes;  // at most one record's worth
    std::uintmax_t size = 0;     // the file's real size
    bool sizeOk() const { return size == kStateRecordSize && bytes.size() == kStateRecordSize; }
};

// Why a path isn't a file we can read, told apart so that a user knows whether to look for the
// file or at its permissions.
std::string whyNotAFile(const fs::path& path) {
    std::error_code failed;
    fs::file_status status = fs::status(path, failed);
    if (status.type() == fs::file_type::not_found) {
        return "no such file";
    }
    if (failed) {
        return failed.message();
    }
    if (fs::is_directory(status)) {
        return "it is a folder, not a state file";
    }
    if (!fs::is_regular_file(status)) {
        return "it is not a regular file";
    }
    return {};
}

// Reads the record's worth of bytes and the real size. Anything but a regular file is refused
// before it is opened: a FIFO would block and a device never ends.
bool readState(const std::string& path, StateBytes& state, std::string& problem) {
    problem = whyNotAFile(path);
    if (!problem.empty()) {
        return false;
    }
    // One byte more than a record tells a file that is too long, whatever file_size says.
    state.bytes.assign(kStateRecordSize + 1, 0);
    std::size_t count = 0;
    switch (readFileStart(path.c_str(), state.bytes.data(), state.bytes.size(), count)) {
        case FileRead::Done:
            break;
        case FileRead::Absent:
            problem = "no such file";
            return false;
        case FileRead::Refused:
            problem = "permission denied";
            return false;
        case FileRead::Failed:
            problem = "reading it failed part way";
            return false;
    }
    std::error_code failed;
    std::uintmax_t size = fs::file_size(path, failed);
    state.size = failed || (count > kStateRecordSize && size <= kStateRecordSize) ? count : size;
    state.bytes.resize(count > kStateRecordSize ? kStateRecordSize : count);
    return true;
}

bool presentIn(const StateBytes& state, const StateField& field) {
    return field.offset + field.width <= state.bytes.size();
}

// Every field has the same keys whatever the bytes hold: "value" is a number (a hex string for
// bytes fields), or null when the field is past the end of the file or the double is no finite
// number, which JSON can't hold; "text" is the value as the text view shows it.
nlohmann::ordered_json fieldJson(const StateBytes& state, const StateField& field) {
    nlohmann::ordered_json json;
    json["name"] = field.name;
    json["type"] = typeName(field.type);
    json["offset"] = field.offset;
    json["width"] = field.width;
    json["present"] = presentIn(state, field);
    json["value"] = nullptr;
    json["text"] = nullptr;
    if (!presentIn(state, field)) {
        return json;
    }
    const uint8_t* at = state.bytes.data() + field.offset;
    std::string text = stateFieldText(state.bytes.data(), field);
    if (field.type == StateFieldType::Int16) {
        int16_t value = 0;
        std::memcpy(&value, at, sizeof value);
        json["value"] = value;
    } else if (field.type == StateFieldType::Float64) {
        double value = 0;
        std::memcpy(&value, at, sizeof value);
        if (std::isfinite(value)) {
            json["value"] = value;
        }
    } else {
        json["value"] = text;
    }
    json["text"] = text;
    return json;
}

// A file name is bytes, not necessarily UTF-8. "file" is the name for reading, each byte that
// isn't UTF-8 shown as U+FFFD; "fileBytes" is every byte of the name, so no name is lost.
void printJson(const std::string& path, const StateBytes& state) {
    nlohmann::ordered_json json;
    json["file"] = path;
    nlohmann::ordered_json nameBytes = nlohmann::ordered_json::array();
    for (char c : path) {
        nameBytes.push_back(static_cast<unsigned char>(c));
    }
    json["fileBytes"] = nameBytes;
    json["size"] = state.size;
    json["sizeOk"] = state.sizeOk();
    json["fields"] = nlohmann::ordered_json::array();
    for (std::size_t i = 0; i < kStateFieldCount; ++i) {
        json["fields"].push_back(fieldJson(state, kStateFields[i]));
    }
    std::string text = json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    std::printf("%s\n", text.c_str());
}

int show(const std::string& path, bool json) {
    StateBytes state;
    std::string problem;
    if (!readState(path, state, problem)) {
        std::fprintf(stderr, "qnst: can't read %s: %s\n", path.c_str(), problem.c_str());
        return kRefused;
    }
    if (json) {
        printJson(path, state);
        return state.sizeOk() ? kDone : kRefused;
    }
    std::printf("%s: %ju bytes%s\n", path.c_str(), state.size,
                state.sizeOk() ? "" : "  WRONG SIZE: a state file holds exactly 80 bytes");
    std::printf("%-20s %-7s %6s  %s\n", "field", "type", "offset", "value");
    for (std::size_t i = 0; i < kStateFieldCount; ++i) {
        const StateField& field = kStateFields[i];
        std::string value = presentIn(state, field) ? stateFieldText(state.bytes.data(), field)
                                                    : "(past the end of the file)";
        std::printf("%-20s %-7s %6zu  %s\n", field.name, typeName(field.type), field.offset,
                    value.c_str());
    }
    return state.sizeOk() ? kDone : kRefused;
}

int create(const std::string& path, bool force) {
    std::error_code failed;
    fs::file_status status = fs::status(path, failed);
    if (fs::is_directory(status)) {
        std::fprintf(stderr, "qnst: can't write %s: it is a folder\n", path.c_str());
        return kRefused;
    }
    if (fs::exists(status) && !force) {
        std::fprintf(stderr, "qnst: %s exists; --force replaces it\n", path.c_str());
        return kRefused;
    }
    fs::path folder = fs::path(path).parent_path();
    if (!folder.empty() && !fs::is_directory(folder, failed)) {
        std::fprintf(stderr, "qnst: can't write %s: there is no folder %s\n", path.c_str(),
                     folder.string().c_str());
        return kRefused;
    }
    StateRecord record = freshStateRecord(0);
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return writeRecord(path, bytes) ? kDone : kRefused;
}

// The read, the change and the write are one turn among the file's writers: a save of the
// simulator's module or another qnst waits for it, or it for them, and neither loses the other's
// fields.
int set(const std::string& path, const std::vector<std::string>& assignments, bool allowNonfinite) {
    std::string problem = whyNotAFile(path);
    if (!problem.empty()) {
        std::fprintf(stderr, "qnst: can't read %s: %s\n", path.c_str(), problem.c_str());
        return kRefused;
    }
    StateBytes state;
    // One byte more than a record tells a file that is too long, whatever file_size says.
    state.bytes.assign(kStateRecordSize + 1, 0);
    std::size_t count = 0;
    FileRewrite rewrite;
    switch (beginRewrite(path.c_str(), state.bytes.data(), state.bytes.size(), count, rewrite,
                         kQnstWaitMilliseconds)) {
        case FileRead::Done:
            break;
        case FileRead::Absent:
            std::fprintf(stderr, "qnst: can't read %s: no such file\n", path.c_str());
            return kRefused;
        case FileRead::Refused:
            reportRefusal(path, rewrite);
            return kRefused;
        case FileRead::Failed:
            std::fprintf(stderr, "qnst: can't read %s: reading it failed part way\n", path.c_str());
            return kRefused;
    }
    std::error_code failed;
    std::uintmax_t size = fs::file_size(path, failed);
    state.size = failed || (count > kStateRecordSize && size <= kStateRecordSize) ? count : size;
    state.bytes.resize(count > kStateRecordSize ? kStateRecordSize : count);
    if (!state.sizeOk()) {
        std::fprintf(stderr, "qnst: %s holds %ju bytes, not 80; nothing changed\n", path.c_str(),
                     state.size);
        return kRefused;
    }
    if (!applyStateAssignments(state.bytes.data(), assignments.data(), assignments.size(), problem,
                               allowNonfinite)) {
        std::fprintf(stderr, "qnst: %s; nothing changed\n", problem.c_str());
        if (problem.find("no field") != std::string::npos) {
            std::fprintf(stderr, "fields:");
            for (std::size_t i = 0; i < kStateFieldCount; ++i) {
                std::fprintf(stderr, " %s", kStateFields[i].name);
            }
            std::fprintf(stderr, "\n");
        }
        return kRefused;
    }
    return reportWrite(path, completeRewrite(rewrite, state.bytes.data(), state.bytes.size()))
               ? kDone
               : kRefused;
}

int run(int argc, char** argv) {
    CLI::App app{"qnst: shows, creates and edits the TK-247 gauge's state files (.qnst)", "qnst"};
    // A path like /tmp/x is a file, never a Windows-style option, on either build.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", std::string("qnst ") + QN_VERSION);
    // At most one command; none is reported after parsing, so that an unknown option is named.
    app.require_subcommand(0, 1);
    app.footer(kExitCodes);

    std::string path;
    bool json = false;
    bool force = false;
    bool allowNonfinite = false;
    std::vector<std::string> assignments;
    CLI::App* showCommand = app.add_subcommand(
        "show", "every field by name, type, offset and value; flags a wrong size");
    showCommand->add_option("FILE", path, "the state file")->required();
    showCommand->add_flag("--json", json,
                          "print JSON; the file name is in it twice: as text, "
                          "and as its bytes, which need not be UTF-8");
    CLI::App* newCommand = app.add_subcommand("new", "write the record a first save writes");
    newCommand->add_option("FILE", path, "the state file; its folder must exist")->required();
    newCommand->add_flag("--force", force, "replace the file if it exists");
    CLI::App* setCommand =
        app.add_subcommand("set",
                           "change named fields, all or none, with the module's atomic "
                           "replace");
    setCommand->add_option("FILE", path, "an 80-byte state file")->required();
    setCommand->add_option("FIELD=VALUE", assignments, "field names as show gives them")
        ->required();
    setCommand->add_flag("--allow-nonfinite", allowNonfinite,
                         "let a double field take nan, inf or -inf, as a damaged file holds them");

    // Named before CLI11 reads the line, which would take an unknown command for stray words.
    std::string wrong = unknownOptionMessage(
        argc, argv, {"--help", "-h", "--version", "--json", "--force", "--allow-nonfinite"});
    for (int i = 1; i < argc && wrong.empty(); ++i) {
        std::string word = argv[i];
        if (word.empty() || word[0] == '-') {
            continue;
        }
        const std::vector<std::string> commands = {"show", "new", "set"};
        std::string nearest = nearestWord(word, commands);
        if (std::find(commands.begin(), commands.end(), word) == commands.end()) {
            wrong = "unknown command '" + word + "'; " +
                    (nearest.empty() ? "the commands are " + listed(commands)
                                     : "did you mean " + nearest + "?");
        }
        break;
    }
    if (!wrong.empty()) {
        std::fprintf(stderr, "qnst: %s\nqnst --help shows the usage\n", wrong.c_str());
        return kUsage;
    }
    try {
        app.parse(argc, argv);
        if (app.get_subcommands().empty()) {
            throw CLI::RequiredError("a command (show, new or set)");
        }
        if (path.empty()) {
            throw CLI::ValidationError("FILE", "is empty; name a state file");
        }
    } catch (const CLI::ParseError& error) {
        if (error.get_exit_code() == 0) {
            return app.exit(error);  // --help or --version, on stdout
        }
        std::fprintf(stderr, "qnst: %s\nqnst --help shows the usage\n", error.what());
        return kUsage;
    }
    if (showCommand->parsed()) {
        return show(path, json);
    }
    if (newCommand->parsed()) {
        return create(path, force);
    }
    return set(path, assignments, allowNonfinite);
}

}  // namespace

int runQnst(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "qnst: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "qnst: an unknown failure\n");
    }
    return kRefused;
}
