// qnst: shows, creates and edits the module's per-aircraft state files (.qnst).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cockpit/record_file.h"
#include "cockpit/state_record.h"
#include "tools/common/state_fields.h"

namespace {

void usage() {
    std::fprintf(stderr,
                 "usage: qnst show FILE [--json]       every field by name, type, offset, value\n"
                 "       qnst new FILE [--force]       write the record a first save would write\n"
                 "       qnst set FILE FIELD=VALUE...  change named fields\n");
}

bool readState(const std::string& path, std::vector<uint8_t>& bytes, bool& longer) {
    // One byte more than a record tells a file that is too long.
    bytes.assign(kStateRecordSize + 1, 0);
    std::size_t count = 0;
    if (readFileStart(path.c_str(), bytes.data(), bytes.size(), count) != FileRead::Done) {
        return false;
    }
    longer = count > kStateRecordSize;
    bytes.resize(count > kStateRecordSize ? kStateRecordSize : count);
    return true;
}

std::string jsonText(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string jsonValue(const StateField& field, const std::string& text) {
    bool plainNumber = field.type == StateFieldType::Int16 ||
                       (field.type == StateFieldType::Float64 &&
                        text.find_first_not_of("0123456789.-+e") == std::string::npos);
    return plainNumber ? text : jsonText(text);
}

int show(const std::string& path, bool json) {
    std::vector<uint8_t> bytes;
    bool longer = false;
    if (!readState(path, bytes, longer)) {
        std::fprintf(stderr, "qnst: can't read %s\n", path.c_str());
        return 1;
    }
    bool sizeOk = bytes.size() == kStateRecordSize && !longer;
    std::string sizeText = longer ? "more than 80" : std::to_string(bytes.size());
    if (json) {
        std::printf("{\"file\": %s, \"size\": %s, \"sizeOk\": %s, \"fields\": [",
                    jsonText(path).c_str(), longer ? "\"more than 80\"" : sizeText.c_str(),
                    sizeOk ? "true" : "false");
    } else {
        std::printf("%s: %s bytes%s\n", path.c_str(), sizeText.c_str(),
                    sizeOk ? "" : "  WRONG SIZE: a state file holds exactly 80 bytes");
        std::printf("%-20s %-7s %6s  %s\n", "field", "type", "offset", "value");
    }
    for (std::size_t i = 0; i < kStateFieldCount; ++i) {
        const StateField& field = kStateFields[i];
        bool present = field.offset + field.width <= bytes.size();
        std::string value = present ? stateFieldText(bytes.data(), field) : "";
        if (json) {
            std::printf("%s{\"name\": %s, \"type\": \"%s\", \"offset\": %zu, \"value\": %s}",
                        i == 0 ? "" : ", ", jsonText(field.name).c_str(), typeName(field.type),
                        field.offset, present ? jsonValue(field, value).c_str() : "null");
        } else {
            std::printf("%-20s %-7s %6zu  %s\n", field.name, typeName(field.type), field.offset,
                        present ? value.c_str() : "(past the end of the file)");
        }
    }
    if (json) {
        std::printf("]}\n");
    }
    return sizeOk ? 0 : 1;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (!replaceFileContents(path.c_str(), bytes.data(), bytes.size())) {
        std::fprintf(stderr, "qnst: can't write %s; it is unchanged\n", path.c_str());
        return false;
    }
    return true;
}

int create(const std::string& path, bool force) {
    std::vector<uint8_t> existing;
    bool longer = false;
    if (!force && readState(path, existing, longer)) {
        std::fprintf(stderr, "qnst: %s exists; --force replaces it\n", path.c_str());
        return 1;
    }
    StateRecord record = freshStateRecord(0);
    std::vector<uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return write(path, bytes) ? 0 : 1;
}

int set(const std::string& path, const std::vector<std::string>& assignments) {
    std::vector<uint8_t> bytes;
    bool longer = false;
    if (!readState(path, bytes, longer)) {
        std::fprintf(stderr, "qnst: can't read %s\n", path.c_str());
        return 1;
    }
    if (bytes.size() != kStateRecordSize || longer) {
        std::fprintf(stderr, "qnst: %s does not hold exactly 80 bytes; nothing changed\n",
                     path.c_str());
        return 1;
    }
    std::string problem;
    if (!applyStateAssignments(bytes.data(), assignments.data(), assignments.size(), problem)) {
        std::fprintf(stderr, "qnst: %s; nothing changed\n", problem.c_str());
        if (problem.find("no field") != std::string::npos) {
            std::fprintf(stderr, "fields:");
            for (std::size_t i = 0; i < kStateFieldCount; ++i) {
                std::fprintf(stderr, " %s", kStateFields[i].name);
            }
            std::fprintf(stderr, "\n");
        }
        return 1;
    }
    return write(path, bytes) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 2) {
        usage();
        return 2;
    }
    const std::string& command = args[0];
    const std::string& path = args[1];
    std::vector<std::string> rest(args.begin() + 2, args.end());
    if (command == "show" && (rest.empty() || (rest.size() == 1 && rest[0] == "--json"))) {
        return show(path, !rest.empty());
    }
    if (command == "new" && (rest.empty() || (rest.size() == 1 && rest[0] == "--force"))) {
        return create(path, !rest.empty());
    }
    if (command == "set" && !rest.empty()) {
        return set(path, rest);
    }
    usage();
    return 2;
}
