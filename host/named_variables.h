// The simulator's named variables: the ones the module registers and reads back through the
// panel services, and the ones the simulator's world sets. An ID is handed out once per name, in
// order from 1, and stays that name's for the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/trace.h"

class NamedVariables {
  public:
    explicit NamedVariables(Trace& trace) : trace_(trace) {}

    // The world, as the simulator sets it: a name it sets is there from then on.
    void setValue(const std::string& name, double value);
    std::optional<double> value(const std::string& name) const;

    // The services, traced.
    int32_t registerVariable(const char* name);
    int32_t check(const char* name);
    double get(int32_t id);
    void set(int32_t id, double value);

  private:
    struct Variable {
        std::string name;
        double value;
    };

    int32_t idOf(const std::string& name) const;  // 0: not registered
    Variable& byId(int32_t id, const char* service);

    Trace& trace_;
    std::vector<Variable> variables_;
    std::unordered_map<std::string, int32_t> ids_;
};
