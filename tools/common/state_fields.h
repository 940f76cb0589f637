// The state record's fields by name, for the tools: one table built from the record's own
// definition, so the tools can't disagree with the module about the layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "state_format/state_record.h"

enum class StateFieldType { Int16, Float64, Bytes };

struct StateField {
    const char* name;
    StateFieldType type;
    std::size_t offset;
    std::size_t width;
};

extern const StateField kStateFields[];
extern const std::size_t kStateFieldCount;

const StateField* findStateField(const std::string& name);
const char* typeName(StateFieldType type);

// The field's value in the record's bytes, as text: a decimal, a number or hex bytes.
std::string stateFieldText(const uint8_t* record, const StateField& field);

// Sets the field from text; false and a message when the text is no value of the field's type,
// or one it can't hold as written: an integer out of its range, a double that overflows or
// underflows to 0, or an infinity or NaN unless `allowNonfinite`.
bool setStateField(uint8_t* record, const StateField& field, const std::string& text,
                   std::string& error, bool allowNonfinite = false);

// `name=value` for every assignment; false and a message on the first that is wrong.
bool applyStateAssignments(uint8_t* record, const std::string* assignments, std::size_t count,
                           std::string& error, bool allowNonfinite = false);
