/*
 * Reads and writes single fields of a state record held as raw bytes, with names, types and
 * positions taken from one table. applyStateAssignments splits each name=value text, finds the
 * table row by name and hands the value to setStateField, which checks it before it touches the
 * record. stateFieldText goes the other way, from bytes to text. All of them trust the caller that
 * the buffer reaches to the end of the field in question.
 */
#include "tools/common/state_fields.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/number_text.h"
#include "tools/common/nearest_word.h"

// The name, offset and width come from the StateRecord member itself, so they follow a change of
// layout. The type is given by hand and has to agree with the member, since it decides how many
// bytes are copied.
#define QN_STATE_FIELD(field, type) \
    { #field, StateFieldType::type, offsetof(StateRecord, field), sizeof(StateRecord::field) }

// A member without a row here can't be shown or set by name. The order of the rows is the order in
// which loops over the table meet the fields.
const StateField kStateFields[] = {
    QN_STATE_FIELD(onOff, Int16),
    QN_STATE_FIELD(masterBatterySwitch, Int16),
    QN_STATE_FIELD(cap10, Int16),
    QN_STATE_FIELD(navlightSwitch, Int16),
    QN_STATE_FIELD(event66074Value, Int16),
    QN_STATE_FIELD(spare5, Int16),
    QN_STATE_FIELD(alternatorOn, Int16),
    QN_STATE_FIELD(spare4, Int16),
    QN_STATE_FIELD(beaconOn, Int16),
    QN_STATE_FIELD(event66488Value, Int16),
    QN_STATE_FIELD(spare2, Int16),
    QN_STATE_FIELD(spare, Int16),
    QN_STATE_FIELD(spare1, Int16),
    QN_STATE_FIELD(reservedA, Bytes),
    QN_STATE_FIELD(decisionHeightFeet, Float64),
    QN_STATE_FIELD(kohlsmanMillibars, Float64),
    QN_STATE_FIELD(keyOn, Int16),
    QN_STATE_FIELD(reservedB, Bytes),
    QN_STATE_FIELD(sunshadeLeftPos1, Float64),
    QN_STATE_FIELD(doors, Int16),
    QN_STATE_FIELD(wirecut, Int16),
    QN_STATE_FIELD(pilot, Int16),
    QN_STATE_FIELD(hook, Int16),
    QN_STATE_FIELD(nsun, Int16),
    QN_STATE_FIELD(flir, Int16),
    QN_STATE_FIELD(pod, Int16),
    QN_STATE_FIELD(saveToggle, Int16),
};

const std::size_t kStateFieldCount = sizeof kStateFields / sizeof kStateFields[0];

// The match is exact, letter case included. The result points into the static table, so it stays
// valid and nobody frees it; null means no such field.
const StateField* findStateField(const std::string& name) {
    for (std::size_t i = 0; i < kStateFieldCount; ++i) {
        if (name == kStateFields[i].name) {
            return &kStateFields[i];
        }
    }
    return nullptr;
}

const char* typeName(StateFieldType type) {
    switch (type) {
        case StateFieldType::Int16:
            return "int16";
        case StateFieldType::Float64:
            return "double";
        case StateFieldType::Bytes:
            return "bytes";
    }
    // Reached only by a value outside the enum; the switch has a case for each enumerator.
    return "?";
}

std::string stateFieldText(const uint8_t* record, const StateField& field) {
    const uint8_t* at = record + field.offset;
    if (field.type == StateFieldType::Int16) {
        int16_t value = 0;
        // Copied rather than read through a cast pointer, as the bytes needn't be aligned for the
        // type.
        std::memcpy(&value, at, sizeof value);
        return std::to_string(value);
    }
    if (field.type == StateFieldType::Float64) {
        double value = 0;
        std::memcpy(&value, at, sizeof value);
        return formatNumber(value);
    }
    std::string hex;
    for (std::size_t i = 0; i < field.width; ++i) {
        // Two digits and the terminating zero; bytes 0a ff come out as "0aff", in record order.
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", at[i]);
        hex += byte;
    }
    return hex;
}

// Each branch writes to the record only after its last check, so a false return leaves the field
// as it was.
bool setStateField(uint8_t* record, const StateField& field, const std::string& text,
                   std::string& error, bool allowNonfinite) {
    uint8_t* at = record + field.offset;
    char* end = nullptr;
    // strtol and strtod set errno on a range error but don't clear it on success, so an old ERANGE
    // would refuse a good number.
    errno = 0;
    if (field.type == StateFieldType::Int16) {
        long value = std::strtol(text.c_str(), &end, 10);
        // Empty text needs its own test: strtol returns 0 for it with end at the terminator, like
        // a full match. "12x" stops at the x; 40000 fits a long but not the field. ERANGE catches
        // what even a long can't hold.
        if (text.empty() || *end != '\0' || errno == ERANGE || value < INT16_MIN ||
            value > INT16_MAX) {
            error = std::string(field.name) + " takes a whole number from -32768 to 32767, not '" +
                    text + "'";
            return false;
        }
        auto narrow = static_cast<int16_t>(value);
        std::memcpy(at, &narrow, sizeof narrow);
        return true;
    }
    if (field.type == StateFieldType::Float64) {
        double value = std::strtod(text.c_str(), &end);
        // Kept at once, before the string building below can change errno.
        bool outOfRange = errno == ERANGE;
        if (text.empty() || *end != '\0') {
            error = std::string(field.name) + " takes a number, not '" + text + "'";
            return false;
        }
        std::string written = std::string(field.name) + "=" + text;
        std::string range = "; " + std::string(field.name) +
                            " is a double: 0, or from -1.79769e+308 to 1.79769e+308 and no nearer "
                            "to 0 than 4.94066e-324";
        // The record would hold a different number from the one written, or none at all.
        if (outOfRange && std::isinf(value)) {
            // 1e999 ends here. A written "inf" is infinite without ERANGE, so it goes on to the
            // test that --allow-nonfinite governs.
            error = written + " overflows a double" + range;
            return false;
        }
        // 1e-999 ends here, while a plain 0 raises no ERANGE. A tiny result that isn't 0 passes,
        // even where strtod reports ERANGE for it.
        if (outOfRange && value == 0) {
            error = written + " underflows to 0" + range;
            return false;
        }
        if (!std::isfinite(value) && !allowNonfinite) {
            error = written + " is no finite number; --allow-nonfinite writes one" + range;
            return false;
        }
        std::memcpy(at, &value, sizeof value);
        return true;
    }
    // Length and digits are checked together before any byte is stored; a field 4 bytes wide takes
    // exactly 8 digits.
    if (text.size() != 2 * field.width ||
        text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        error = std::string(field.name) + " takes " + std::to_string(field.width) + " bytes as " +
                std::to_string(2 * field.width) + " hex digits, not '" + text + "'";
        return false;
    }
    for (std::size_t i = 0; i < field.width; ++i) {
        // Digit pairs in order: "0aff" stores 10, then 255.
        at[i] = static_cast<uint8_t>(std::strtoul(text.substr(2 * i, 2).c_str(), nullptr, 16));
    }
    return true;
}

namespace {

// Changes A to Z only, whatever the locale.
std::string lowerCase(std::string text) {
    for (char& c : text) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

// The refusal of a name the record has no field for, with the field it was likely meant to be.
// Letters compare in either case, as a name typed all in lower case is the commonest slip.
std::string noFieldMessage(const std::string& name) {
    // Kept index for index with kStateFields, so that a match in lower case leads back to the name
    // as the table spells it.
    std::vector<std::string> lowered;
    for (std::size_t i = 0; i < kStateFieldCount; ++i) {
        lowered.push_back(lowerCase(kStateFields[i].name));
    }
    std::string message = "the state record has no field '" + name + "'";
    // "KEYOM" becomes "keyom", one edit from "keyon", and the message offers keyOn.
    std::string nearest = nearestWord(lowerCase(name), lowered);
    for (std::size_t i = 0; i < kStateFieldCount && !nearest.empty(); ++i) {
        if (lowered[i] == nearest) {
            return message + " (did you mean " + kStateFields[i].name + "?)";
        }
    }
    return message;
}

}  // namespace

// Assignments go into the record one by one, so those before a wrong one have already changed it
// when this returns false. A caller that wants all or none has to pass a copy and drop it on
// failure. A field named twice keeps the later value.
bool applyStateAssignments(uint8_t* record, const std::string* assignments, std::size_t count,
                           std::string& error, bool allowNonfinite) {
    for (std::size_t i = 0; i < count; ++i) {
        const std::string& assignment = assignments[i];
        // Only the first = splits, so any further ones belong to the value.
        std::size_t equals = assignment.find('=');
        if (equals == std::string::npos) {
            error = "'" + assignment + "' is not field=value";
            return false;
        }
        std::string name = assignment.substr(0, equals);
        const StateField* field = findStateField(name);
        if (field == nullptr) {
            error = noFieldMessage(name);
            return false;
        }
        if (!setStateField(record, *field, assignment.substr(equals + 1), error, allowNonfinite)) {
            return false;
        }
    }
    return true;
}
