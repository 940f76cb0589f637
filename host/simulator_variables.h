// The simulator variables: values by variable, units and index, as the module reads them through
// the enumerations the panel system hands out. Names match without regard to case; each name is
// given its enumeration the first time anyone (module or world) names it, in order from a first
// value, so that the enumerations a trace shows depend only on the order of naming.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "host/trace.h"

class SimulatorVariables {
  public:
    explicit SimulatorVariables(Trace& trace);

    // The world, as the simulator sets it; a value never set reads 0.
    void set(const std::string& name, const std::string& units, int32_t index, double value);
    double value(const std::string& name, const std::string& units, int32_t index);
    // The same for an onlooker, who names nothing: a name never named reads 0 and is handed no
    // enumeration, so that looking changes none that the module is handed later.
    double look(const std::string& name, const std::string& units, int32_t index) const;
    // The value itself, for the simulator's systems to change.
    double& at(const std::string& name, const std::string& units, int32_t index);

    // The services, traced.
    int32_t unitsEnum(const char* unitName);
    int32_t varEnum(const char* varName);
    double varget(int32_t var, int32_t units, int32_t index);
    // A value the module reads through calculator code, which names the variable and its units.
    double readByCode(const std::string& name, const std::string& units, int32_t index);

    // What the module asked of the simulator's variables so far, by the names the panel system
    // keeps (variables in capitals, units in small letters): every variable it read, in the
    // units and at the index it read it, in the order first read, and every variable name it
    // asked an enumeration for. The world's own settings and an onlooker's looks are not in it.
    struct Read {
        std::string name;
        std::string units;
        int32_t index;
    };
    struct ModuleUse {
        std::vector<Read> reads;
        std::vector<std::string> namesLookedUp;
    };
    ModuleUse moduleUse() const;

  private:
    using Key = std::tuple<int32_t, int32_t, int32_t>;
    struct Value {
        double number = 0.0;
        bool readByModule = false;
    };

    // Names, each handed its enumeration the first time it is named, in order from `first`.
    class Enumeration {
      public:
        using Case = std::string (*)(std::string);
        Enumeration(int32_t first, Case canonical) : first_(first), canonical_(canonical) {}
        int32_t of(const std::string& name);
        // The enumeration handed out for the name, or 0 for one never named.
        int32_t find(const std::string& name) const;
        // The name it was handed out for, or null for one never handed out.
        const std::string* name(int32_t value) const;

      private:
        int32_t first_;
        Case canonical_;
        std::map<std::string, int32_t> values_;
        std::vector<std::string> names_;
    };

    int32_t handOut(Enumeration& enumeration, const char* service, const char* name,
                    const char* nameKind);
    std::string varNote(int32_t var, int32_t units) const;
    // The value at the key, noted as read by the module.
    double readByModule(const Key& key);

    Trace& trace_;
    Enumeration units_;
    Enumeration vars_;
    std::map<Key, Value> values_;
    std::vector<Key> readOrder_;
    std::set<int32_t> varsLookedUp_;
};
