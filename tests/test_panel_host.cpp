// The stand-in panel system keeps the platform's rules, so a module that breaks one fails here.
#include <gtest/gtest.h>

#include <cstring>

#include "host/element_chain.h"
#include "host/panel_host.h"
#include "host/x87_precision.h"

namespace {

// S names a service and carries its function type, so the compiler checks the arguments of the
// call. The first pair of parentheses fetches the pointer from the host's table, the second calls
// it.
template <typename S>
typename S::Type service(PanelHost& host) {
    return panel::serviceFrom<S>(host.serviceTable());
}

// The first ID is the yardstick: registering again and looking up must both return it, while -1
// means that no such name is registered. A value set through the ID is read back by the service
// and, by name, from the host.
TEST(PanelHostTest, RegisteringIsIdempotentAndCheckGivesAStableId) {
    PanelHost host;
    int32_t first = service<panel::RegisterNamedVariable>(host)("onoff");
    EXPECT_EQ(service<panel::RegisterNamedVariable>(host)("onoff"), first);
    EXPECT_EQ(service<panel::CheckNamedVariable>(host)("onoff"), first);
    EXPECT_EQ(service<panel::CheckNamedVariable>(host)("ONOFF"), -1) << "names keep their letters";
    EXPECT_EQ(service<panel::CheckNamedVariable>(host)("never"), -1);
    service<panel::SetNamedVariableValue>(host)(first, -0.5);
    EXPECT_EQ(service<panel::GetNamedVariableValue>(host)(first), -0.5);
    EXPECT_EQ(host.namedValue("onoff"), -0.5);
}

// A value belongs to its name, units and index together. It is set for bool at index 1, so bool at
// index 0 and feet at index 1 both read 0.0.
TEST(PanelHostTest, SimulatorVariablesAreReadByUnitsAndIndex) {
    PanelHost host;
    host.setSimVar("GENERAL ENG FUEL VALVE", "bool", 1, 1.0);
    int32_t var = service<panel::GetAircraftVarEnum>(host)("GENERAL ENG FUEL VALVE");
    int32_t boolUnits = service<panel::GetUnitsEnum>(host)("bool");
    int32_t feet = service<panel::GetUnitsEnum>(host)("feet");
    EXPECT_EQ(service<panel::AircraftVarget>(host)(var, boolUnits, 1), 1.0);
    EXPECT_EQ(service<panel::AircraftVarget>(host)(var, boolUnits, 0), 0.0);
    EXPECT_EQ(service<panel::AircraftVarget>(host)(var, feet, 1), 0.0);
}

// An onlooker (a picture drawn beside the run) reads the world without naming anything in it, so
// the module is handed the enumerations it would have been handed anyway.
TEST(PanelHostTest, LookingAtASimulatorVariableHandsOutNoEnumeration) {
    // Enumerations go up by one, which makes a stray one visible. If looking at AVIONICS MASTER
    // SWITCH had taken a number, DECISION HEIGHT would come two after LIGHT NAV; volts would push
    // feet away from bool in the same way.
    PanelHost host;
    host.setSimVar("LIGHT NAV", "bool", 0, 1.0);
    EXPECT_EQ(host.lookAtSimVar("light nav", "BOOL", 0), 1.0) << "names match in any case";
    EXPECT_EQ(host.lookAtSimVar("AVIONICS MASTER SWITCH", "bool", 0), 0.0);
    EXPECT_EQ(host.lookAtSimVar("LIGHT NAV", "volts", 0), 0.0);
    int32_t lightNav = service<panel::GetAircraftVarEnum>(host)("LIGHT NAV");
    EXPECT_EQ(service<panel::GetAircraftVarEnum>(host)("DECISION HEIGHT"), lightNav + 1)
        << "the name looked at holds no enumeration";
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
    // This call has nothing to do with the title; it is simply the next service call. The
    // comparison still reads through the old pointer, so the host must change the text but keep
    // its memory readable.
    service<panel::TriggerKeyEvent>(host)(1, 2);
    EXPECT_STRNE(title, "TK-247") << "a module that keeps the pointer reads garbage";

    host.setTitle(std::nullopt);
    // Preset to something other than null, so the null afterwards can only come from the host
    // writing the output.
    title = "left alone";
    service<panel::ExecuteCalculatorCode>(host)("(A:TITLE, String)", nullptr, nullptr, &title);
    EXPECT_EQ(title, nullptr);
}

TEST(PanelHostTest, TheBusVoltageCanBeAnsweredWithoutWritingItsNumber) {
    PanelHost host;
    host.setSimVar("ELECTRICAL MAIN BUS VOLTAGE", "volts", 0, 28.5);
    const char* code = "(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)";
    // -7.0 is a marker: if it is still there after the call, the output wasn't written. The second
    // call, with the switch off, must replace it with the 28.5 set above.
    double volts = -7.0;
    host.setBusVoltageUnwritten(true);
    service<panel::ExecuteCalculatorCode>(host)(code, &volts, nullptr, nullptr);
    EXPECT_EQ(volts, -7.0);
    host.setBusVoltageUnwritten(false);
    service<panel::ExecuteCalculatorCode>(host)(code, &volts, nullptr, nullptr);
    EXPECT_EQ(volts, 28.5);
    std::vector<TraceEntry> calls = host.trace().calls("execute_calculator_code");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].result, "not written");
    EXPECT_EQ(calls[1].result, "28.5");
}

// The module ignores the answer, but a panel system that evaluated the code says so, whatever it
// wrote (or left unwritten) in the outputs.
TEST(PanelHostTest, EachCodeThePanelSystemEvaluatesAnswersThatItDid) {
    PanelHost host;
    auto evaluate = service<panel::ExecuteCalculatorCode>(host);
    const char* title = nullptr;
    double volts = 0.0;
    host.setTitle("TK-247");
    EXPECT_EQ(evaluate("(A:TITLE, String)", nullptr, nullptr, &title), 1);
    // With no title the text output becomes null, yet the answer is still 1, so the return value
    // can't tell a caller whether there is a title.
    host.setTitle(std::nullopt);
    EXPECT_EQ(evaluate("(A:TITLE, String)", nullptr, nullptr, &title), 1);
    EXPECT_EQ(evaluate("(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)", &volts, nullptr, nullptr), 1);
    host.setBusVoltageUnwritten(true);
    EXPECT_EQ(evaluate("(A:ELECTRICAL MAIN BUS VOLTAGE, Volts)", &volts, nullptr, nullptr), 1);
}

TEST(PanelHostTest, KeyEventHandlersSeeEveryRaisedEventUntilUnregistered) {
    PanelHost host;
    // The handler is passed as a plain function pointer, so the lambda can't capture and the list
    // must be static to be reached from it. It outlives the body, so it is cleared in case the
    // test is repeated in one run.
    static std::vector<uint32_t> seen;
    seen.clear();
    panel::KeyEventHandler handler = [](uint32_t event, uint32_t value, void*) {
        seen.push_back(event);
        seen.push_back(value);
    };
    service<panel::RegisterKeyEventHandler>(host)(handler, nullptr);
    host.raiseKeyEvent(65575, 7);
    service<panel::UnregisterKeyEventHandler>(host)(handler, nullptr);
    host.raiseKeyEvent(65575, 8);
    EXPECT_EQ(seen, (std::vector<uint32_t>{65575, 7}));
}

using PanelHostDeathTest = ::testing::Test;

TEST_F(PanelHostDeathTest, BreakingAPlatformRuleEndsTheRunNamingIt) {
    // Each row holds one forbidden call and a regular expression for the message it ends with,
    // which is why the parentheses are escaped. The first message counts four bytes to a slot: 5 *
    // 4 = 20.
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
             service<panel::ExecuteCalculatorCode>(host)("(A:ANYTHING, Bool)", nullptr, nullptr,
                                                         nullptr);
         },
         "does not evaluate"},
        {[](PanelHost& host) {
             // A text pointer is given as well, so it is the float output beside it that must
             // cause the refusal.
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
    // Each host is made inside the EXPECT_EXIT statement and so lives only in the child process. A
    // host in this process as well would break the rule of one at a time and end the child with
    // the wrong message.
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                PanelHost host;
                c.call(host);
            },
            ::testing::ExitedWithCode(3), c.message);
    }
    // Two panel systems at once: the module could reach only one of them.
    EXPECT_EXIT(
        {
            PanelHost first;
            PanelHost second;
        },
        ::testing::ExitedWithCode(3), "only one panel system runs at a time");
    // A slot kept past its panel system reaches none.
    EXPECT_EXIT(
        {
            panel::GetUnitsEnum::Type getUnits = nullptr;
            {
                PanelHost host;
                getUnits = service<panel::GetUnitsEnum>(host);
            }
            getUnits("feet");
        },
        ::testing::ExitedWithCode(3),
        "a panel service was called while no panel system is running");
}

// The records as the panel system links them: every element knows its gauge and the one before
// it, each but the last has the next as its only successor, the pattern's fields are copied and
// each takes its own image word; laid out again, the chain is the new one alone.
TEST(ElementChainTest, EachElementLinksToItsGaugeTheOneBeforeAndTheNext) {
    GaugeHeader gauge{};
    GaugeHeader otherGauge{};
    StaticImageElement pattern{};
    // Links the pattern carries from where it was copied: none of them may stay.
    ElementHeader* stale[2] = {&pattern.header, nullptr};
    // The pattern points at itself and at another gauge, so a link copied along with the other
    // fields shows up below as an address outside the new chain.
    pattern.header.gauge = &otherGauge;
    pattern.header.previous = &pattern.header;
    pattern.header.successors = stale;
    pattern.header.elementType = 7;
    pattern.header.resourceId = 0x1000;
    pattern.imageData[0] = 42;
    ElementChain chain;
    layElements(chain, gauge, pattern, {11, 22, 33});
    ASSERT_EQ(chain.elements.size(), 3u);
    // The links are addresses of records inside the elements vector, so they hold only while the
    // vector doesn't move its records.
    EXPECT_EQ(chain.first, &chain.elements[0].header);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ElementHeader& element = chain.elements[i].header;
        EXPECT_EQ(element.gauge, &gauge);
        EXPECT_EQ(element.previous, i == 0 ? nullptr : &chain.elements[i - 1].header);
        EXPECT_EQ(element.elementType, 7u);
        EXPECT_EQ(element.resourceId, 0x1000u);
        EXPECT_EQ(chain.elements[i].imageData[0], 42u);
        // The words passed in, 11, 22 and 33, are 11 * (i + 1) for i from 0 to 2. Only this word
        // differs from one image to the next; word 0 keeps the pattern's 42.
        EXPECT_EQ(chain.elements[i].imageData[kImageDataWordAtOffset80], 11u * (i + 1));
        if (i < 2) {
            ASSERT_NE(element.successors, nullptr);
            EXPECT_EQ(element.successors[0], &chain.elements[i + 1].header);
            EXPECT_EQ(element.successors[1], nullptr) << "one successor only";
        } else {
            EXPECT_EQ(element.successors, nullptr) << "the last has no successor list";
        }
    }
    // The same chain goes from three elements to one and then to none, so nothing of an earlier
    // layout may stay. With no elements, first must be null and not an old address.
    layElements(chain, gauge, pattern, {5});
    ASSERT_EQ(chain.elements.size(), 1u);
    EXPECT_EQ(chain.elements[0].header.successors, nullptr);
    EXPECT_EQ(chain.elements[0].header.previous, nullptr);
    layElements(chain, gauge, pattern, {});
    EXPECT_TRUE(chain.elements.empty());
    EXPECT_EQ(chain.first, nullptr);
}

// The precisions the x87 unit has, and no other: the soak and the trim check refuse the rest.
TEST(X87PrecisionTest, OnlyTheUnitsThreePrecisionsAreTaken) {
    // The widths are those of the significand: 24 bits for single, 53 for double and 64 for
    // extended precision.
    for (int bits : {24, 53, 64}) {
        EXPECT_TRUE(setX87Precision(bits)) << bits;
    }
    // The neighbours on both sides of each width are tried, so a near miss isn't rounded to a
    // valid one. 80 is the size of a whole x87 register, not a precision.
    for (int bits : {0, -24, 23, 25, 52, 54, 63, 65, 80}) {
        EXPECT_FALSE(setX87Precision(bits)) << bits;
    }
}

}  // namespace
