// A trim release, event by event: the stick the simulator raises, where its elevator stands, the
// stick events the module sent on and the ones it held, the release button, and the centre as
// the module sends it. Everything drawn is read from the run.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/simconnect/stand_in_observer.h"
#include "tools/stf-sim/picture_run.h"
#include "tools/stf-sim/pictures.h"
#include "tools/stf-sim/scenario_runner.h"
#include "tools/stf-sim/svg_chart.h"

namespace {

constexpr long kFullDeflection = 16383;

// One event of the picture: a stick movement in pitch or the release button.
struct Event {
    enum Kind { Stick, ButtonDown, ButtonUp } kind;
    long stick;     // where the stick stands after it
    long elevator;  // where the simulator's elevator stands after it
    std::optional<long> sent;
    // The centre as the module sent it: the value a press sends, or the one it sends for a
    // neutral stick (the stick's share is then nothing).
    std::optional<long> centreSeen;
};

struct Reading {
    std::vector<Event> events;
    long stick = 0;
    std::string wrong;
};

// The lines that move a centre behind the picture's back (trim inputs, an unpowered pre-update,
// events handed over as raw messages), or the roll axis that it doesn't show.
bool drawable(const ScenarioLine& line) {
    const std::string& command = line.words[0];
    bool roll = command == "joystick" && line.words.size() > 1 && line.words[1] == "ailerons";
    return command != "trim" && command != "service" && command != "message" && !roll;
}

void read(const PlayedLine& played, Reading& reading) {
    const std::vector<std::string>& words = played.line.words;
    if (!drawable(played.line)) {
        reading.wrong = played.line.text +
                        ": the picture follows the pitch centre through stick events and the "
                        "release button only";
        return;
    }
    if (words[0] == "load" && !reading.events.empty()) {
        reading.wrong = played.line.text + ": the picture follows one module lifetime";
        return;
    }
    Event event{Event::Stick, reading.stick, 0, std::nullopt, std::nullopt};
    if (words[0] == "joystick") {
        reading.stick = std::stol(words[2]);
        event.stick = reading.stick;
    } else if (words[0] == "button") {
        event.kind = words[3] == "down" ? Event::ButtonDown : Event::ButtonUp;
    } else {
        return;
    }
    std::vector<int32_t> sent = valuesSent(played.transmissions, "AXIS_ELEVATOR_SET");
    if (sent.size() > 1) {
        reading.wrong = played.line.text + ": the module sent the elevator more than once";
        return;
    }
    if (!sent.empty()) {
        event.sent = sent[0];
        if (event.kind == Event::ButtonDown || (event.kind == Event::Stick && event.stick == 0)) {
            event.centreSeen = sent[0];
        }
    }
    int32_t elevator = 0;
    standInControl("elevator", &elevator);
    event.elevator = elevator;
    reading.events.push_back(event);
}

struct HeldSpan {
    long pressedAt;
    std::optional<long> resumedAt;
};

// A press that sent the controls' positions starts a span; the next stick event that the module
// sends on ends it.
std::vector<HeldSpan> heldSpans(const std::vector<Event>& events) {
    std::vector<HeldSpan> spans;
    bool holding = false;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& event = events[i];
        if (event.kind == Event::ButtonDown && event.sent && !holding) {
            spans.push_back({static_cast<long>(i), std::nullopt});
            holding = true;
        } else if (holding && event.kind == Event::Stick && event.sent) {
            spans.back().resumedAt = static_cast<long>(i);
            holding = false;
        }
    }
    return spans;
}

std::vector<AxisTick> valueTicks() {
    std::vector<AxisTick> ticks;
    for (long value : {-kFullDeflection, -8192L, 0L, 8192L, kFullDeflection}) {
        ticks.push_back({value, labelNumber(value)});
    }
    return ticks;
}

// A line up the plot at an event, with what happened there on its right, or on its left (End).
void markEvent(SvgDocument& svg, const SvgBox& box, long at, long row, const std::string& what,
               const char* colour, SvgAnchor side = SvgAnchor::Start) {
    svg.line({at, box.top}, {at, box.bottom}, strokeStyle(colour, 2, "4 3"));
    long offset = side == SvgAnchor::End ? -50 : 50;
    svg.text({at + offset, box.top + 160 + row * 170}, what, 12, side,
             std::string("fill=\"") + colour + "\"");
}

std::string draw(const std::vector<Event>& events, const std::string& scenarioName) {
    SvgDocument svg(800, 560, "Force trim: a trim release event by event, from " + scenarioName);
    SvgBox box{1000, 700, 7700, 4750};
    long last = static_cast<long>(events.size());
    SvgScale x{0, last + 1, box.left, box.right};
    SvgScale y{-kFullDeflection, kFullDeflection, box.bottom, box.top};
    drawHeading(svg, box.left, "Force trim: a trim release, event by event (pitch)",
                "QN_247_STF in the stand-in simulator, playing " + scenarioName);
    // The spans in which the module holds the stick's values back: from a press to the first
    // value it sends for the stick again, or to the end.
    std::vector<HeldSpan> held = heldSpans(events);
    for (const HeldSpan& span : held) {
        long to = span.resumedAt.value_or(last);
        svg.rect({x.at(span.pressedAt + 1), box.top}, x.at(to + 1) - x.at(span.pressedAt + 1),
                 box.bottom - box.top, "fill=\"#eeeeee\"");
    }
    std::vector<AxisTick> eventTicks;
    for (long i = 5; i <= last; i += 5) {
        eventTicks.push_back({i, std::to_string(i)});
    }
    drawXAxis(svg, box, x, eventTicks, "event of the scenario, in order (stick moves, button)");
    drawYAxis(svg, box, y, valueTicks(),
              "axis units (full deflection \xC2\xB1"
              "16383)");
    for (const HeldSpan& span : held) {
        if (span.resumedAt) {
            const Event& resumed = events[static_cast<std::size_t>(*span.resumedAt)];
            markEvent(svg, box, x.at(*span.resumedAt + 1), 1,
                      "sending resumes: " + labelNumber(resumed.sent.value_or(0)) + " sent",
                      chart_colour::kGreen, SvgAnchor::End);
        }
        markEvent(svg, box, x.at(span.pressedAt + 1), 0, "release button down",
                  chart_colour::kPurple);
        svg.text({x.at(span.pressedAt + 1) + 50, box.top + 500}, "stick values held back", 12,
                 SvgAnchor::Start, "fill=\"#666666\"");
    }
    for (long i = 0; i < last; ++i) {
        if (events[static_cast<std::size_t>(i)].kind == Event::ButtonUp) {
            markEvent(svg, box, x.at(i + 1), 0, "button up", chart_colour::kPurple);
        }
    }
    std::vector<SvgPoint> stick;
    std::vector<SvgPoint> elevator;
    std::vector<SvgPoint> centre;
    for (long i = 0; i < last; ++i) {
        const Event& event = events[static_cast<std::size_t>(i)];
        long at = x.at(i + 1);
        stick.push_back({at, y.at(event.stick)});
        // The elevator stays where it is until the next event moves it.
        if (!elevator.empty()) {
            elevator.push_back({at, elevator.back().y});
        }
        elevator.push_back({at, y.at(event.elevator)});
        if (event.centreSeen) {
            if (!centre.empty()) {
                centre.push_back({at, centre.back().y});
            }
            centre.push_back({at, y.at(*event.centreSeen)});
        } else if (!centre.empty()) {
            centre.push_back({at, centre.back().y});
        }
    }
    std::string stickStyle = strokeStyle(chart_colour::kSky, 3);
    std::string elevatorStyle = strokeStyle(chart_colour::kVermillion, 3);
    std::string centreStyle = strokeStyle(chart_colour::kGreen, 2, "7 4");
    svg.polyline(centre, centreStyle);
    svg.polyline(stick, stickStyle + " stroke-linejoin=\"round\"");
    svg.polyline(elevator, elevatorStyle);
    std::string sentMark = std::string("fill=\"") + chart_colour::kVermillion + "\"";
    std::string heldMark = std::string("fill=\"#ffffff\" ") + strokeStyle(chart_colour::kInk, 2);
    for (long i = 0; i < last; ++i) {
        const Event& event = events[static_cast<std::size_t>(i)];
        if (event.sent) {
            svg.circle({x.at(i + 1), y.at(*event.sent)}, 45, sentMark);
        } else if (event.kind == Event::Stick) {
            svg.circle({x.at(i + 1), y.at(event.elevator)}, 45, heldMark);
        }
    }
    drawLegend(svg, {box.left + 150, box.bottom - 1230}, 4300,
               {{"stick: AXIS_ELEVATOR_SET the simulator raises", stickStyle, ""},
                {"where the simulator's elevator stands", elevatorStyle, ""},
                {"a value the module sends", "", sentMark},
                {"a stick event the module holds back: nothing sent", "", heldMark},
                {"trim centre, as sent at the press or for a neutral stick", centreStyle, ""}});
    drawFrame(svg, box);
    return svg.finish();
}

}  // namespace

bool drawReleasePicture(const std::string& modulePath, const std::string& scenario,
                        std::string& svg, std::string& problem) {
    std::vector<ScenarioLine> lines;
    if (!readScenario(scenario, lines, problem)) {
        return false;
    }
    Reading reading;
    LineReader reader = [&](const PlayedLine& played) {
        if (reading.wrong.empty()) {
            read(played, reading);
        }
    };
    if (!playForPicture(modulePath, lines, reader, problem)) {
        return false;
    }
    if (!reading.wrong.empty() || reading.events.empty()) {
        problem = reading.wrong.empty() ? scenario + ": no stick event to draw" : reading.wrong;
        return false;
    }
    svg = draw(reading.events, std::filesystem::path(scenario).filename().string());
    return true;
}
