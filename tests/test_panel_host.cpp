// The stand-in panel system keeps the platform's rules, so a module that breaks one fails here.
#include <gtest/gtest.h>

#include <cstring>

#include "host/panel_host.h"

namespace {

// Fetches one service from the host's table as a typed function pointer, the way the tests below
// make their calls: service<S>(host)(arguments).
template <typename S>
typename S::Type service(PanelHost& host) {
    return panel::serviceFrom<S>(host.serviceTable());
}

TEST(PanelHostTest, RegisteringIsIdempotentAndCheckGivesAStableId) {
    PanelHost host;
    int32_t first = service<panel::RegisterNamedVariable>(host)("onoff");
    EXPECT_EQ(service<panel::RegisterNamedVariable>(host)("onoff"), first);
    EXPECT_EQ(service<panel::CheckNamedVariable>(host)("onoff"), first);
    EXPECT_EQ(service<panel::CheckNamedVariable>(host)("ONOFF"), -1) << "names keep their letters";
    EXPECT_EQ(service<panel::CheckNamedVariable>(host)("never"), -1);
    // -0.5 has an exact binary form, so the reads below can compare for equality.
    service<panel::SetNamedVariableValue>(host)(first, -0.5);
    EXPECT_EQ(service<panel::GetNamedVariableValue>(host)(first), -0.5);
    EXPECT_EQ(host.namedValue("onoff"), -0.5);
}

TEST(PanelHostTest, SimulatorVariablesAreReadByUnitsAndIndex) {
    PanelHost host;
    host.setSimVar("GENERAL ENG FUEL VALVE", "bool", 1, 1.0);
    int32_t var = service<panel::GetAircraftVarEnum>(host)("GENERAL ENG FUEL VALVE");
    int32_t boolUnits = service<panel::GetUnitsEnum>(host)("bool");
    int32_t feet = service<panel::GetUnitsEnum>(host)("feet");
    EXPECT_EQ(service<panel::AircraftVarget>(host)(var, boolUnits, 1), 1.0);
    // The variable was set for index 1 only. Another index, or other units as in the next line,
    // reads as 0.0: the host converts nothing between units.
    EXPECT_EQ(service<panel::AircraftVarget>(host)(var, boolUnits, 0), 0.0);
    EXPECT_EQ(service<panel::AircraftVarget>(host)(var, feet, 1), 0.0);
}

// An onlooker (a picture drawn beside the run) reads the world without naming anything in it, so
// the module is handed the enumerations it would have been handed anyway.
TEST(PanelHostTest, LookingAtASimulatorVariableHandsOutNoEnumeration) {
    PanelHost host;
    host.setSimVar("LIGHT NAV", "bool", 0, 1.0);
    EXPECT_EQ(host.lookAtSimVar("light nav", "BOOL", 0), 1.0) << "names match in any case";
    EXPECT_EQ(host.lookAtSimVar("AVIONICS MASTER SWITCH", "bool", 0), 0.0);
    EXPECT_EQ(host.lookAtSimVar("LIGHT NAV", "volts", 0), 0.0);
    // Enumerations are first asked for after the looks above. Had those taken numbers in turn,
    // AVIONICS MASTER SWITCH would sit between the two names compared here and the difference
    // would be 2.
    int32_t lightNav = service<panel::GetAircraftVarEnum>(host)("LIGHT NAV");
    EXPECT_EQ(service<panel::GetAircraftVarEnum>(host)("DECISION HEIGHT"), lightNav + 1)
        << "the name looked at holds no enumeration";
    // The same check for units: "volts" was looked at before "feet" is asked for and must not have
    // taken the number between.
    int32_t boolUnits = service<panel::GetUnitsEnum>(host)("bool");
    EXPECT_EQ(service<panel::GetUnitsEnum>(host)("feet"), boolUnits + 1)
        << "the units looked at hold no enumeration";
}

TEST(PanelHostTest, TheTitleStringLivesOnlyUntilTheNextServiceCall) {
    PanelHost host;
    host.setTitle("TK-247");
    const char* title = nullptr;
    service<panel::ExecuteCalculatorCode>(host)("(A:TITLE, String)", nullptr, nullptr, &title);
    ASSERT_NE(title, nullptr);
    EXPECT_STREQ(title, "TK-247");
    service<panel::TriggerKeyEvent>(host)(1, 2);
    // The old pointer is read on purpose after its lifetime as the module sees it, so the host has
    // to keep that storage readable while changing its text.
    EXPECT_STRNE(title, "TK-247") << "a module that keeps the pointer reads garbage";

    host.setTitle(std::nullopt);
    // A non-null start value tells the two outcomes apart: the host must write null for a missing
    // title, not leave the argument as it was.
    title = "left alone";
    service<panel::ExecuteCalculatorCode>(host)("(A:TITLE, String)", nullptr, nullptr, &title);
    EXPECT_EQ(title, nullptr);
}

TEST(PanelHostTest, TheBusVoltageCanBeAnsweredWithoutWritingItsNumber) {
    PanelHost host;
    host.setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, 28.5);
    const char* code = "(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)";
    // A number that is neither the voltage nor zero, so an unwritten result can be told from one
    // the host cleared.
    double volts = -7.0;
    host.setBusVoltageUnwritten(true);
    service<panel::ExecuteCalculatorCode>(host)(code, &volts, nullptr, nullptr);
    EXPECT_EQ(volts, -7.0);
    host.setBusVoltageUnwritten(false);
    service<panel::ExecuteCalculatorCode>(host)(code, &volts, nullptr, nullptr);
    EXPECT_EQ(volts, 28.5);
    // The trace tells the two calls apart by their result text, though both went through the same
    // service with the same code string.
    std::vector<TraceEntry> calls = host.trace().calls("execute_calculator_code");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].result, "not written");
    EXPECT_EQ(calls[1].result, "28.5");
}

TEST(PanelHostTest, KeyEventHandlersSeeEveryRaisedEventUntilUnregistered) {
    PanelHost host;
    // The handler has to convert to a plain function pointer, so its lambda can't capture and
    // needs a static to write to. A static outlives the test, hence the clear before use when
    // tests are repeated in one process.
    static std::vector<uint32_t> seen;
    seen.clear();
    panel::KeyEventHandler handler = [](uint32_t event, uint32_t value, void*) {
        seen.push_back(event);
        seen.push_back(value);
    };
    service<panel::RegisterKeyEventHandler>(host)(handler, nullptr);
    host.raiseKeyEvent(65575, 7);
    // Unregistering passes the same handler and data pointer that were registered.
    service<panel::UnregisterKeyEventHandler>(host)(handler, nullptr);
    host.raiseKeyEvent(65575, 8);
    // Event and value are pushed in pairs; a handler still registered at the second raise would
    // have added 65575 and 8.
    EXPECT_EQ(seen, (std::vector<uint32_t>{65575, 7}));
}

using PanelHostDeathTest = ::testing::Test;

TEST_F(PanelHostDeathTest, BreakingAPlatformRuleEndsTheRunNamingIt) {
    // Each message is a regular expression searched for in what the dying process writes to
    // standard error, hence the escaped parentheses. Slot 5 is named with byte offset 20 because
    // the platform's slots are counted as four bytes each.
    const struct {
        void (*call)(PanelHost&);
        const char* message;
    } cases[] = {
        {[](PanelHost& host) { host.serviceTable()[5](); }, "slot 5 \\(byte offset 20\\)"},
        {[](PanelHost& host) { service<panel::GetNamedVariableValue>(host)(42); },
         "ID 42, which check_named_variable never handed out"},
        {[](PanelHost& host) { service<panel::AircraftVarget>(host)(0, 0, 0); },
         "never handed out"},
        {[](PanelHost& host) {
             // All result pointers are null, so the refusal is about the code string itself.
             service<panel::ExecuteCalculatorCode>(host)("(A:ANYTHING, Bool)", nullptr, nullptr,
                                                         nullptr);
         },
         "does not evaluate"},
        {[](PanelHost& host) {
             // The title is text. Passing a float pointer beside the text pointer is what breaks
             // the rule here; the case after it does the same with an integer pointer.
             double number = 0;
             const char* text = nullptr;
             service<panel::ExecuteCalculatorCode>(host)("(A:TITLE, String)", &number, nullptr,
                                                         &text);
         },
         "TITLE, String\\)\" asked for a float result"},
        {[](PanelHost& host) {
             int32_t number = 0;
             service<panel::ExecuteCalculatorCode>(host)("(A:TITLE, String)", nullptr, &number,
                                                         nullptr);
         },
         "TITLE, String\\)\" asked for an integer result"},
    };
    for (const auto& c : cases) {
        // The statement runs in a child process, so ending the run there leaves this test alive.
        // Each case builds its host inside it and starts with no IDs or enumerations handed out,
        // which is why 42 and 0 are unknown.
        EXPECT_EXIT(
            {
                PanelHost host;
                c.call(host);
            },
            ::testing::ExitedWithCode(3), c.message);
    }
}

}  // namespace
