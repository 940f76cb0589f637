/*
 * Stores variables in a vector and maps each name to an ID, its position plus one. Nothing is
 * removed, so an ID stays valid for the run, and 0 is free to mean "not registered" inside the
 * class. setValue() and value() serve the simulator's world without a trace; the services trace
 * their calls.
 */
#include "host/named_variables.h"

#include <cstddef>

#include "host/host_fatal.h"

void NamedVariables::setValue(const std::string& name, double value) {
    int32_t id = idOf(name);
    if (id == 0) {
        variables_.push_back({name, value});
        ids_.emplace(name, static_cast<int32_t>(variables_.size()));
    } else {
        variables_[static_cast<std::size_t>(id - 1)].value = value;
    }
}

std::optional<double> NamedVariables::value(const std::string& name) const {
    int32_t id = idOf(name);
    if (id == 0) {
        return std::nullopt;
    }
    return variables_[static_cast<std::size_t>(id - 1)].value;
}

int32_t NamedVariables::registerVariable(const char* name) {
    if (name == nullptr || *name == '\0') {
        hostFatal("register_named_variable without a name");
    }
    int32_t id = idOf(name);
    if (id == 0) {
        variables_.push_back({name, 0.0});
        // The size after the push is the new ID: a third name gets 3 and sits at index 2.
        id = static_cast<int32_t>(variables_.size());
        ids_.emplace(name, id);
    }
    trace_.add({"register_named_variable", {quoted(name)}, std::to_string(id), {}});
    return id;
}

int32_t NamedVariables::check(const char* name) {
    int32_t id = name == nullptr ? 0 : idOf(name);
    // An unknown or null name is reported as -1 and is not registered by asking.
    int32_t result = id == 0 ? -1 : id;
    trace_.add({"check_named_variable", {quotedOrNull(name)}, std::to_string(result), {}});
    return result;
}

double NamedVariables::get(int32_t id) {
    const Variable& variable = byId(id, "get_named_variable_value");
    trace_.add({"get_named_variable_value",
                {std::to_string(id)},
                formatNumber(variable.value),
                variable.name});
    return variable.value;
}

void NamedVariables::set(int32_t id, double value) {
    Variable& variable = byId(id, "set_named_variable_value");
    variable.value = value;
    trace_.add(
        {"set_named_variable_value", {std::to_string(id), formatNumber(value)}, {}, variable.name});
}

int32_t NamedVariables::idOf(const std::string& name) const {
    auto found = ids_.find(name);
    return found == ids_.end() ? 0 : found->second;
}

NamedVariables::Variable& NamedVariables::byId(int32_t id, const char* service) {
    // IDs run from 1 to the vector's size, so 0 and the -1 from check() both end the run here.
    if (id < 1 || static_cast<std::size_t>(id) > variables_.size()) {
        hostFatal(std::string(service) + " with ID " + std::to_string(id) +
                  ", which check_named_variable never handed out");
    }
    // The reference lasts until the next push_back, so a caller must not add a variable while
    // holding it.
    return variables_[static_cast<std::size_t>(id - 1)];
}
