// The stand-in panel system over a long run: memory that stays flat however many calls the module
// makes, and lookups that stay quick however many names it uses. CTest gives these a time limit.
#include <gtest/gtest.h>

#include <string>

#include "host/panel_host.h"

namespace {

// S names a service and carries its function type, so a call reads service<S>(host)(arguments) and
// the compiler checks the arguments against that type. The table is fetched from the host on each
// call.
template <typename S>
typename S::Type service(PanelHost& host) {
    return panel::serviceFrom<S>(host.serviceTable());
}

TEST(HostScaleTest, ManyDistinctNamesAreEachFoundAtOnce) {
    constexpr int kNames = 100000;
    PanelHost host;
    // Without this the trace would store an entry for each service call of both loops, and the run
    // would measure that as well.
    host.trace().keepEntries(false);
    for (int i = 0; i < kNames; ++i) {
        std::string name = "L" + std::to_string(i);
        int32_t id = service<panel::RegisterNamedVariable>(host)(name.c_str());
        // IDs count up from 1 in the order of registration, so L0 gets 1 and L99999 gets 100000.
        ASSERT_EQ(id, i + 1);
        ASSERT_EQ(service<panel::CheckNamedVariable>(host)(name.c_str()), id);
        host.setNamedValue(name, i);
    }
    EXPECT_EQ(host.namedValue("L99999"), 99999.0);
    // One past the last registered name, since i stops at 99999. A name nobody registered reads as
    // no value, not as zero.
    EXPECT_EQ(host.namedValue("L100000"), std::nullopt);

    int32_t units = service<panel::GetUnitsEnum>(host)("bool");
    for (int i = 0; i < kNames; ++i) {
        std::string name = "SIMVAR " + std::to_string(i);
        host.setSimVar(name, "bool", 0, i);
        int32_t var = service<panel::GetAircraftVarEnum>(host)(name.c_str());
        // Each variable holds its own loop number, so a lookup that lands on a neighbour gives a
        // wrong value and stops the test.
        ASSERT_EQ(service<panel::AircraftVarget>(host)(var, units, 0), i);
    }
}

TEST(HostScaleTest, AStreamingTraceKeepsNoEntryButCountsEveryCall) {
    constexpr uint64_t kCalls = 1000000;
    Trace trace;
    trace.keepEntries(false);
    uint64_t streamed = 0;
    std::size_t lastArgs = 0;
    trace.setSink([&](const TraceEntry& entry) {
        ++streamed;
        lastArgs = entry.args.size();
    });
    for (uint64_t i = 0; i < kCalls; ++i) {
        trace.add({i % 4 == 0 ? "aircraft_varget" : "get_named_variable_value", {"1"}, "0", {}});
    }
    EXPECT_EQ(trace.size(), 0u);
    // A size of zero would also hold for entries that were stored and then cleared; a capacity of
    // zero shows that the vector never took storage.
    EXPECT_EQ(trace.entries().capacity(), 0u);
    EXPECT_EQ(streamed, kCalls);
    EXPECT_EQ(lastArgs, 1u);
    EXPECT_EQ(trace.countAll(), kCalls);
    // i % 4 == 0 holds for 250000 of the million calls; the other 750000 carry the second name.
    EXPECT_EQ(trace.count("aircraft_varget"), kCalls / 4);
    EXPECT_EQ(trace.count("get_named_variable_value"), kCalls - kCalls / 4);
    EXPECT_EQ(trace.count("trigger_key_event"), 0u);

    trace.resetCounts();
    trace.add({"trigger_key_event", {"1", "2"}, "1", {}});
    EXPECT_EQ(trace.countAll(), 1u);
    EXPECT_EQ(trace.count("aircraft_varget"), 0u);
    EXPECT_EQ(trace.count("trigger_key_event"), 1u);
}

TEST(HostScaleTest, TheKeyEventLogKeepsItsFirstEventsAndCountsTheRest) {
    constexpr uint32_t kSent = 100000;
    PanelHost host;
    host.trace().keepEntries(false);
    for (uint32_t i = 0; i < kSent; ++i) {
        // The events cycle through 66000 to 66006 while the value is the running number, so a kept
        // entry shows which call it came from.
        service<panel::TriggerKeyEvent>(host)(66000 + i % 7, i);
    }
    EXPECT_EQ(host.trace().size(), 0u);
    EXPECT_EQ(host.trace().count("trigger_key_event"), kSent);

    KeyEventLog log = host.takeKeyEventLog();
    ASSERT_EQ(log.events.size(), KeyEventLog::kKept);
    EXPECT_EQ(log.notKept, kSent - KeyEventLog::kKept);
    // The last kept index must hold the value kKept - 1. A log that dropped its oldest events
    // instead would hold later numbers here.
    for (uint32_t i : {0u, 1u, static_cast<uint32_t>(KeyEventLog::kKept - 1)}) {
        EXPECT_EQ(log.events[i].event, 66000 + i % 7);
        EXPECT_EQ(log.events[i].value, i);
    }

    EXPECT_TRUE(host.keyEventLog().events.empty()) << "taking the log starts a new one";
    EXPECT_EQ(host.keyEventLog().notKept, 0u);
    service<panel::TriggerKeyEvent>(host)(65575, 3);
    ASSERT_EQ(host.sentKeyEvents().size(), 1u);
    EXPECT_EQ(host.sentKeyEvents()[0].value, 3u);
}

}  // namespace
