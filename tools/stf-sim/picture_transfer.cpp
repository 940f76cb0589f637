// The force trim's transfer: the value the module sends for each stick position, around three
// trim centres. The centres are set as a pilot sets them, with 50 trim switch events each way,
// and the stick is swept through its travel; nothing here computes an output, and the centres the
// labels name are the ones the module's values show, not what the steps were meant to make.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "tools/stf-sim/picture_run.h"
#include "tools/stf-sim/pictures.h"
#include "tools/stf-sim/svg_chart.h"

namespace {

// Not a multiple of the sweep step: the largest one within it is 127 * 128 = 16256, so the sweep
// adds the two ends separately.
constexpr long kFullDeflection = 16383;
// Every 128 axis units, and both ends of the travel.
constexpr long kSweepStep = 128;

struct Centre {
    const char* trimSwitch;  // the trim line's last word, or null for no trim
    const char* trimEvent;   // the simulator's event that line raises
    int steps;
    const char* colour;
    const char* dashes;
};

constexpr Centre kCentres[] = {
    {"up", "ELEV_TRIM_UP", 50, chart_colour::kBlue, ""},
    {nullptr, nullptr, 0, chart_colour::kInk, "8 5"},
    {"down", "ELEV_TRIM_DN", 50, chart_colour::kVermillion, ""},
};

// `sticks` and `outputs` run parallel, one entry per joystick line. neutralOutput repeats the
// output for stick 0.
struct Curve {
    std::vector<long> sticks;
    std::vector<long> outputs;
    long neutralOutput = 0;
};

// The centre a curve shows: its value for a neutral stick, as a fraction of full deflection, to
// two places and without trailing zeros; `minus` is the sign a negative centre takes.
std::string centreText(const Curve& curve, const char* minus) {
    double fraction =
        static_cast<double>(curve.neutralOutput) / static_cast<double>(kFullDeflection);
    double centre = std::round(fraction * 100.0) / 100.0;
    if (centre == 0.0) {
        return "0";
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "%g", std::fabs(centre));
    return (centre < 0.0 ? minus : "+") + std::string(digits);
}

std::string legendName(const Centre& centre, const Curve& curve) {
    std::string name = "centre " + centreText(curve, "\xE2\x88\x92") + ": ";
    if (centre.trimSwitch == nullptr) {
        return name + "untrimmed";
    }
    return name + std::to_string(centre.steps) + " \xC3\x97 " + centre.trimEvent;
}

std::string centresInWords(const std::vector<Curve>& curves) {
    std::string words;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        words += (i == 0                   ? ""
                  : i + 1 == curves.size() ? " and "
                                           : ", ") +
                 centreText(curves[i], "-");
    }
    return words;
}

std::vector<long> sweep() {
    std::vector<long> sticks{-kFullDeflection};
    // Starts at -16256 rather than at the end of the travel, so that the steps land on 0, which
    // the neutral value needs; from -16383 they would pass from -127 to 1. The result is 255
    // multiples and the two ends, 257 positions.
    for (long stick = -(kFullDeflection / kSweepStep) * kSweepStep; stick < kFullDeflection;
         stick += kSweepStep) {
        sticks.push_back(stick);
    }
    sticks.push_back(kFullDeflection);
    return sticks;
}

// Power on the main bus, which the trim switches need; then one module lifetime per centre.
std::vector<std::string> scenarioTexts(const std::vector<long>& sticks) {
    std::vector<std::string> texts{"simvar \"ELECTRICAL MAIN BUS VOLTAGE\" volts 0 28"};
    for (const Centre& centre : kCentres) {
        texts.push_back("load");
        // The trim events come before the sweep, so that every stick position of a curve is played
        // after all of them.
        for (int step = 0; step < centre.steps; ++step) {
            texts.push_back(std::string("trim elevator ") + centre.trimSwitch);
        }
        for (long stick : sticks) {
            texts.push_back("joystick elevator " + std::to_string(stick));
        }
        texts.push_back("unload");
    }
    return texts;
}

std::vector<AxisTick> axisTicks() {
    std::vector<AxisTick> ticks;
    // The L suffixes matter: the loop needs one type for the whole list, and kFullDeflection is a
    // long.
    for (long value : {-kFullDeflection, -8192L, 0L, 8192L, kFullDeflection}) {
        ticks.push_back({value, labelNumber(value)});
    }
    return ticks;
}

std::string draw(const std::vector<Curve>& curves, std::size_t sticksPerCurve) {
    SvgDocument svg(800, 580,
                    "Force trim: the elevator value the module sends for each stick "
                    "position, at trim centres " +
                        centresInWords(curves));
    SvgBox box{1000, 700, 7700, 5200};
    SvgScale x{-kFullDeflection, kFullDeflection, box.left, box.right};
    SvgScale y{-kFullDeflection, kFullDeflection, box.bottom, box.top};
    drawHeading(svg, box.left, "Force trim: what the module sends for each stick position (pitch)",
                "QN_247_STF in the stand-in simulator, " + std::to_string(sticksPerCurve) +
                    " stick positions per centre; the centre set with the trim switch events");
    drawXAxis(svg, box, x, axisTicks(),
              "stick: AXIS_ELEVATOR_SET value the simulator raises (axis units)");
    drawYAxis(svg, box, y, axisTicks(), "elevator value the module sends (axis units)");
    std::vector<LegendEntry> legend;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const Centre& centre = kCentres[i];
        std::vector<SvgPoint> points;
        for (std::size_t j = 0; j < curves[i].sticks.size(); ++j) {
            points.push_back({x.at(curves[i].sticks[j]), y.at(curves[i].outputs[j])});
        }
        std::string style = strokeStyle(centre.colour, 3, centre.dashes);
        svg.polyline(points, style + " stroke-linejoin=\"round\"");
        SvgPoint neutral{x.at(0), y.at(curves[i].neutralOutput)};
        std::string dot = std::string("fill=\"") + centre.colour + "\" stroke=\"#ffffff\"";
        svg.circle(neutral, 55, dot);
        svg.text({neutral.x + 110, neutral.y + 160}, labelNumber(curves[i].neutralOutput), 13,
                 SvgAnchor::Start, std::string("fill=\"") + centre.colour + "\"");
        legend.push_back({legendName(centre, curves[i]), style, ""});
    }
    legend.push_back({"\xE2\x97\x8F the value sent for a neutral stick (0)", "", ""});
    drawLegend(svg, {box.left + 150, box.top + 150}, 3300, legend);
    drawFrame(svg, box);
    return svg.finish();
}

}  // namespace

bool drawTransferPicture(const std::string& modulePath, std::string& svg, std::string& problem) {
    std::vector<long> sticks = sweep();
    std::vector<Curve> curves;
    std::string wrong;
    LineReader reader = [&](const PlayedLine& played) {
        const std::vector<std::string>& words = played.line.words;
        if (words[0] == "load") {
            curves.emplace_back();
        }
        if (words[0] != "joystick" || !wrong.empty()) {
            return;
        }
        std::vector<int32_t> sent = valuesSent(played.transmissions, "AXIS_ELEVATOR_SET");
        if (sent.size() != 1) {
            wrong = played.line.text + ": the module sent " + std::to_string(sent.size()) +
                    " elevator values, not one";
            return;
        }
        long stick = std::stol(words[2]);
        curves.back().sticks.push_back(stick);
        curves.back().outputs.push_back(sent[0]);
        if (stick == 0) {
            curves.back().neutralOutput = sent[0];
        }
    };
    if (!playForPicture(modulePath, scenarioLines("(the transfer sweep)", scenarioTexts(sticks)),
                        reader, problem)) {
        return false;
    }
    std::size_t centres = sizeof kCentres / sizeof kCentres[0];
    for (std::size_t i = 0; wrong.empty() && i < curves.size(); ++i) {
        if (curves[i].sticks.size() != sticks.size()) {
            wrong = "sweep " + std::to_string(i + 1) + " of the stick stopped short";
        }
    }
    if (wrong.empty() && curves.size() != centres) {
        wrong = "the module was loaded " + std::to_string(curves.size()) + " times, not " +
                std::to_string(centres);
    }
    if (!wrong.empty()) {
        problem = wrong;
        return false;
    }
    svg = draw(curves, sticks.size());
    return true;
}
