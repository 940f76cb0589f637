// The connection's tests' fixture: the module's code linked in, the stand-in SimConnect behind it,
// the main bus powered, and a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "controls/connection_dispatch.h"
#include "controls/connection_state.h"
#include "host/panel_host.h"
#include "host/simconnect/stand_in_observer.h"
#include "module/exported_records.h"
#include "module/gauge_entry.h"
#include "shared/simulation_start.h"
#include "working_folder.h"

class ConnectionDispatchTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ImportTable.serviceTable = host.serviceTable();
        host.setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, 28.0);
        restorePending = 0;
    }
    void TearDown() override {
        if (connectionState != nullptr) {
            moduleDeinit();
        }
        ImportTable.serviceTable = nullptr;
    }

    // Every traced call from `from` on, without its note.
    std::vector<std::string> callsFrom(std::size_t from) const {
        std::vector<std::string> calls;
        for (std::size_t i = from; i < host.trace().size(); ++i) {
            TraceEntry entry = host.trace().entries()[i];
            entry.note.clear();
            calls.push_back(formatTraceEntry(entry));
        }
        return calls;
    }

    // The module loaded and its open message taken: configured.
    void configured() {
        moduleInit();
        standInDeliverMessages();
    }

    // A message of exactly `size` bytes, with nothing after it to read by mistake.
    static void deliver(const void* record, uint32_t size) {
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size == 0 ? 1 : size]);
        std::memcpy(bytes.get(), record, size);
        dispatchConnectionMessage(reinterpret_cast<SIMCONNECT_RECV*>(bytes.get()), size, nullptr);
    }

    static void deliverEvent(uint32_t event, uint32_t data, uint32_t size = 24,
                             uint32_t group = 9) {
        SIMCONNECT_RECV_EVENT message{{24, 1, simconnect::kRecvIdEvent}, group, event, data};
        deliver(&message, size);
    }

    WorkingFolder folder{"qn-connection"};
    PanelHost host;
};
