// The gauge's services with the module's code linked in: a fresh module lifetime for each test,
// one gauge instance connected through the gauge callback, and what the simulator saw.
#pragma once

#include <gmock/gmock.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "host/panel_host.h"
#include "module/exported_records.h"
#include "module/gauge_entry.h"
#include "module/gauge_object.h"
#include "registry/cockpit_state.h"
#include "registry/cockpit_variables.h"
#include "state_format/state_record.h"
#include "working_folder.h"

using Keys = std::vector<std::pair<uint32_t, uint32_t>>;

inline const double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr char kStatePath[] = "Vornal/TK247/TK-247 Sync.qnst";

class CockpitSyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImportTable.serviceTable = host.serviceTable();
        startModuleLifetime();
    }

    void TearDown() override {
        disconnect();
        ImportTable.serviceTable = nullptr;
    }

    void disconnect() {
        if (gauge != nullptr) {
            gaugeCallback(&header, gauge_service::kDisconnect, 0);
            gauge = nullptr;
        }
    }

    // What a fresh load of the library gives: the module-wide state at zero, then a new gauge
    // object, which registers the variables and restores the file.
    void startModuleLifetime() {
        disconnect();
        initCount = 0;
        updateTick = 0;
        restorePending = 0;
        saveToggle = 0;
        systemSnapshot = SystemSnapshot{};
        host.setTitle("TK-247 Sync");
        gaugeCallback(&header, gauge_service::kConnect, 0);
        gauge = static_cast<QN_247_STF*>(header.userData);
        ASSERT_NE(gauge, nullptr);
    }

    void service(int32_t number, int times = 1) {
        for (int i = 0; i < times; ++i) {
            gaugeCallback(&header, number, 0);
        }
    }

    void writeState(const StateRecord& record) {
        std::ofstream file(kStatePath, std::ios::binary);
        file.write(reinterpret_cast<const char*>(&record), sizeof record);
    }

    static StateRecord switchesOff(int16_t toggle) {
        StateRecord record = freshStateRecord(toggle);
        record.masterBatterySwitch = 1;
        record.navlightSwitch = 1;
        record.keyOn = 1;
        return record;
    }

    int16_t savedToggle() const {
        StateRecord record{};
        std::ifstream file(kStatePath, std::ios::binary);
        file.read(reinterpret_cast<char*>(&record), sizeof record);
        return file ? record.saveToggle : int16_t{-1000};
    }

    Keys keysSince(std::size_t from) const {
        Keys keys;
        for (std::size_t i = from; i < host.sentKeyEvents().size(); ++i) {
            keys.emplace_back(host.sentKeyEvents()[i].event, host.sentKeyEvents()[i].value);
        }
        return keys;
    }

    std::size_t countSince(const std::string& name, std::size_t from) const {
        return host.trace().calls(name, from).size();
    }

    // The simulator and cockpit reads from `from` on, in order: "NAME in UNITS" for a simulator
    // variable, the variable's name for a cockpit variable.
    std::vector<std::string> readsSince(std::size_t from) const {
        std::vector<std::string> reads;
        for (std::size_t i = from; i < host.trace().size(); ++i) {
            const TraceEntry& entry = host.trace().entries()[i];
            if (entry.service == "aircraft_varget" || entry.service == "get_named_variable_value") {
                reads.push_back(entry.note);
            }
        }
        return reads;
    }

    WorkingFolder workingFolder{"cockpit-sync-test"};
    PanelHost host;
    GaugeHeader header{};
    QN_247_STF* gauge = nullptr;  // made by the gauge callback's connect
};
