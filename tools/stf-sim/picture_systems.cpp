// A flight's cockpit switches beside the simulator systems that follow them, one column per line
// of the scenario that drives the module or changes its world, with the key events the module sent
// in each. The values are read from the stand-in simulator after each line.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/stf-sim/picture_run.h"
#include "tools/stf-sim/pictures.h"
#include "tools/stf-sim/scenario_runner.h"
#include "tools/stf-sim/svg_chart.h"

namespace {

// A cockpit switch (a named variable) or a simulator system (a simulator variable).
struct Row {
    const char* label;
    const char* name;
    const char* units;  // null for a cockpit switch
    // Part of the match in rowOf: a key event acts on a row only when both variable name and index
    // agree, so the fuel valve row stands for index 1 alone.
    int32_t index;
};

// Each switch above the system that follows it.
constexpr Row kRows[] = {
    {"engine switch", "onoff", nullptr, 0},
    {"fuel valve", "GENERAL ENG FUEL VALVE", "bool", 1},
    {"battery switch", "T663_Master_Battery_Switch", nullptr, 0},
    {"master battery", "ELECTRICAL MASTER BATTERY", "bool", 0},
    {"nav light switch", "T663_Navlight_Switch", nullptr, 0},
    {"nav light", "LIGHT NAV", "bool", 0},
    {"key", "key_on", nullptr, 0},
    {"avionics master", "AVIONICS MASTER SWITCH", "bool", 0},
};
// Has to stay even, with a switch at each even index and its system right after it: rowTop spaces
// rows in twos, and drawCells finds a row's partner by flipping the lowest bit of its index.
constexpr std::size_t kRowCount = sizeof kRows / sizeof kRows[0];

// What one scenario line left behind. The values are read once, as the line is played, so drawing
// needs no simulator.
struct Column {
    std::string label;
    // In the order of kRows. Empty marks a cockpit variable that is not registered, which is drawn
    // differently from off; a simulator row always holds a number.
    std::optional<double> values[kRowCount];
    std::vector<KeyEventSent> keyEvents;
};

// The lines that neither drive the module nor change what the rows show.
bool isColumn(const ScenarioLine& line) {
    // Anything not listed becomes a column, so a new scenario command that leaves the rows alone
    // has to be added here. The line must have at least one word.
    for (const char* quiet : {"expect", "title", "file", "folder", "gauge", "elements",
                              "x87-precision", "simconnect", "messages"}) {
        if (line.words[0] == quiet) {
            return false;
        }
    }
    return true;
}

// As the line reads, without the gauge's name; repeated pre-updates numbered from the first.
std::string columnLabel(const ScenarioLine& line, int64_t& preUpdates) {
    const std::vector<std::string>& words = line.words;
    if (words[0] == "service" && words.size() >= 3) {
        if (words[2] != "pre-update") {
            return words[2];
        }
        // A missing or unreadable count stands for one pre-update.
        int64_t times = words.size() == 4 ? parseInteger(words[3]).value_or(1) : 1;
        int64_t first = preUpdates + 1;
        // The count carries on across lines through the caller's variable: after 3 pre-updates, a
        // line asking for 5 gives first = 4, leaves preUpdates at 8 and reads "pre-updates 4–8".
        preUpdates += times;
        return times == 1 ? "pre-update " + std::to_string(first)
                          : "pre-updates " + std::to_string(first) + "\xE2\x80\x93" +
                                std::to_string(preUpdates);
    }
    if (words[0] == "connect" || words[0] == "disconnect") {
        return words[0];
    }
    // Keeps the variable's name and its new value and drops units and index, so a line setting
    // ELECTRICAL MAIN BUS VOLTAGE in volts at index 0 to 28 reads "simvar ELECTRICAL MAIN BUS
    // VOLTAGE 28".
    if (words[0] == "simvar" && words.size() == 5) {
        return "simvar " + words[1] + " " + words[4];
    }
    return line.text.substr(line.text.find_first_not_of(" \t"));
}

// Call it once per column and in playing order, since making the label advances preUpdates, and
// while the line is being played, since the host's values are those of that moment.
Column readColumn(const PlayedLine& played, int64_t& preUpdates) {
    Column column{columnLabel(played.line, preUpdates), {}, played.keyEvents};
    for (std::size_t r = 0; r < kRowCount; ++r) {
        const Row& row = kRows[r];
        column.values[r] =
            row.units == nullptr
                ? played.host.namedValue(row.name)
                : std::optional<double>(played.host.lookAtSimVar(row.name, row.units, row.index));
    }
    return column;
}

// The row a key event acts on, as the stand-in simulator's systems answer it; none for the
// others.
std::optional<std::size_t> rowOf(uint32_t event) {
    const PanelHost::SystemEffect* effect = PanelHost::systemEffect(event);
    for (std::size_t r = 0; effect != nullptr && r < kRowCount; ++r) {
        // Wrapping the name in a string makes this a comparison of text, not of pointers. Rows of
        // cockpit switches are passed over: a key event acts on a system, never on the switch
        // above it.
        if (kRows[r].units != nullptr && effect->variable == std::string(kRows[r].name) &&
            effect->index == kRows[r].index) {
            return r;
        }
    }
    return std::nullopt;
}

// What the stand-in simulator does on a key event that acts on no row, in its own terms: the
// picture names only what the run showed, never what the module meant by an event.
std::string effectText(uint32_t event) {
    const PanelHost::SystemEffect* effect = PanelHost::systemEffect(event);
    if (effect == nullptr) {
        return "acts on no system of the stand-in simulator";
    }
    std::string name = effect->variable;
    // Index 0 is left out, as in the row labels, so a variable is written the same way in both
    // places.
    if (effect->index != 0) {
        name += ":" + std::to_string(effect->index);
    }
    using Action = PanelHost::SystemEffect::Action;
    switch (effect->action) {
        case Action::Toggle:
            return "toggles " + name;
        case Action::SetOnOff:
            return "sets " + name + " on or off";
        case Action::SetValue:
            return "sets " + name + " (" + effect->units + ") to its value";
        case Action::SetSixteenths:
            return "sets " + name + " to its value / 16, in " + effect->units;
    }
    // Reached only by an action without a case above; the list would then show nothing but the
    // steps, so a new action needs its own wording there.
    return {};
}

// The key events sent in the run that act on no row, by number, each with the steps it was sent
// at.
std::map<uint32_t, std::string> otherKeyEvents(const std::vector<Column>& columns) {
    // Ordered by event number, which is also the order of the printed list.
    std::map<uint32_t, std::string> others;
    for (const Column& column : columns) {
        for (const KeyEventSent& sent : column.keyEvents) {
            if (rowOf(sent.event)) {
                continue;
            }
            std::string& steps = others[sent.event];
            if (steps.empty()) {
                // An event sent twice in one column names that step once: with "load, connect"
                // gathered so far, a second send at "connect" finds the text already ending in
                // that label and adds nothing.
                steps = column.label;
            } else if (steps.size() < column.label.size() ||
                       steps.compare(steps.size() - column.label.size(), std::string::npos,
                                     column.label) != 0) {
                steps += ", " + column.label;
            }
        }
    }
    return others;
}

// Used both to place the list's lines and to work out the page height, so that the page grows by
// exactly what the list takes.
constexpr long kOtherEventLineHeight = 180;

// Any nonzero value is on, so a switch at 2 and a system at 1 agree.
bool on(double value) {
    return value != 0.0;
}

// Positions are in tenths of the page's units: the page is 800 wide and the grid ends at 7850.
// columnWidth starts at 0 and must be set before columnLeft is used.
struct Layout {
    long left = 2300;
    long right = 7850;
    long top = 1050;
    long rowHeight = 360;
    long pairGap = 120;
    long columnWidth = 0;
    // The gap is added once per finished pair, by whole division: row 2 starts at 1050 + 720 + 120
    // = 1890, and row 3 follows at 2250 with no further gap.
    long rowTop(std::size_t row) const {
        return top + static_cast<long>(row) * rowHeight + static_cast<long>(row / 2) * pairGap;
    }
    long bottom() const { return rowTop(kRowCount - 1) + rowHeight; }
    // Passing the number of columns gives the right edge of the last one, which the grid relies
    // on.
    long columnLeft(std::size_t column) const {
        return left + static_cast<long>(column) * columnWidth;
    }
};

void drawRowLabels(SvgDocument& svg, const Layout& layout) {
    for (std::size_t r = 0; r < kRowCount; ++r) {
        const Row& row = kRows[r];
        long y = layout.rowTop(r);
        std::string kind = row.units == nullptr ? "cockpit  L:" : "simulator  ";
        std::string name = row.units == nullptr || row.index == 0
                               ? std::string(row.name)
                               : std::string(row.name) + ":" + std::to_string(row.index);
        svg.text({layout.left - 80, y + 170}, row.label, 13, SvgAnchor::End);
        svg.text({layout.left - 80, y + 310}, kind + name, 9, SvgAnchor::End, "fill=\"#555555\"");
    }
}

void drawCells(SvgDocument& svg, const Layout& layout, const std::vector<Column>& columns) {
    for (std::size_t c = 0; c < columns.size(); ++c) {
        long x = layout.columnLeft(c);
        for (std::size_t r = 0; r < kRowCount; ++r) {
            long y = layout.rowTop(r);
            const std::optional<double>& value = columns[c].values[r];
            // Flipping the lowest bit pairs 0 with 1, 2 with 3, and so on.
            const std::optional<double>& partner = columns[c].values[r ^ 1];
            // Tested on the switch's row only, so each pair is shaded once, and before either
            // row's bar is drawn, because later shapes cover earlier ones. A pair with an
            // unregistered switch is never marked.
            if (r % 2 == 0 && value && partner && on(*value) != on(*partner)) {
                svg.rect({x, y}, layout.columnWidth, 2 * layout.rowHeight, "fill=\"#fbd5cc\"");
            }
            // The upper 150 of the row stays free for the number of a key event, which
            // drawKeyEvents writes there.
            long barTop = y + 150;
            long barBottom = y + layout.rowHeight - 40;
            const char* colour =
                kRows[r].units == nullptr ? chart_colour::kBlue : chart_colour::kOrange;
            if (!value) {
                svg.line({x, barBottom}, {x + layout.columnWidth, barBottom},
                         strokeStyle("#aaaaaa", 2, "2 3"));
            } else if (on(*value)) {
                svg.rect({x, barTop}, layout.columnWidth, barBottom - barTop,
                         std::string("fill=\"") + colour + "\"");
            } else {
                svg.line({x, barBottom}, {x + layout.columnWidth, barBottom},
                         strokeStyle(colour, 2));
            }
        }
    }
}

void drawKeyEvents(SvgDocument& svg, const Layout& layout, const std::vector<Column>& columns) {
    long otherTop = layout.bottom() + 120;
    for (std::size_t c = 0; c < columns.size(); ++c) {
        long x = layout.columnLeft(c);
        // Starts again in each column, so the numbers that act on no row stack downwards from the
        // same height, 120 apart.
        long others = 0;
        for (const KeyEventSent& sent : columns[c].keyEvents) {
            std::string number = std::to_string(sent.event);
            std::optional<std::size_t> row = rowOf(sent.event);
            if (row) {
                long y = layout.rowTop(*row);
                svg.circle({x, y + 230}, 45, "fill=\"#000000\" stroke=\"#ffffff\"");
                svg.text({x + 30, y + 110}, number, 10, SvgAnchor::Start, "font-weight=\"bold\"");
            } else {
                svg.text({x + 30, otherTop + 120 + others * 120}, number, 10);
                ++others;
            }
        }
    }
    svg.text({layout.left - 80, otherTop + 120}, "other key events", 12, SvgAnchor::End);
    svg.text({layout.left - 80, otherTop + 250}, "(listed below)", 9, SvgAnchor::End,
             "fill=\"#555555\"");
}

void drawOtherKeyEventList(SvgDocument& svg, long top,
                           const std::map<uint32_t, std::string>& events) {
    svg.text({200, top},
             "Other key events the module sent, and what the stand-in simulator does on each:", 12);
    long y = top;
    for (const auto& [event, steps] : events) {
        // Moves down before writing, so the first event lands below the heading and the last on
        // the listBottom that draw computed.
        y += kOtherEventLineHeight;
        svg.text({300, y}, std::to_string(event), 11, SvgAnchor::Start, "font-weight=\"bold\"");
        svg.text({900, y}, effectText(event) + " (sent at " + steps + ")", 11);
    }
}

std::string draw(const std::vector<Column>& columns, const std::string& scenarioName) {
    Layout layout;
    // Needs at least one column, or this divides by zero; drawSystemsPicture turns an empty run
    // away first. The division drops the remainder: 7 columns get 792 each and end at 7844, not
    // 7850.
    layout.columnWidth = (layout.right - layout.left) / static_cast<long>(columns.size());
    // The step labels hang down at 50 degrees; the page grows with the longest.
    std::size_t longest = 0;
    for (const Column& column : columns) {
        // Counts bytes, so the dash in a range of pre-updates counts as three, which only makes
        // the room larger.
        longest = std::max(longest, column.label.size());
    }
    long labelTop = layout.bottom() + 620;
    // Allows 50 per byte of the longest label. With 20 bytes and two listed events, labelTop is
    // 4910, listTop 6110 and listBottom 6470, which makes the page 677 high.
    long listTop = labelTop + static_cast<long>(longest) * 50 + 200;
    std::map<uint32_t, std::string> others = otherKeyEvents(columns);
    long listBottom = listTop + static_cast<long>(others.size()) * kOtherEventLineHeight;
    int height = static_cast<int>((listBottom + 300) / 10);
    SvgDocument svg(800, height,
                    "Cockpit switches and the simulator systems that follow them, step by step, "
                    "from " +
                        scenarioName);
    drawHeading(svg, 200, "Cockpit switches and the simulator systems that follow them",
                "QN_247_STF in the stand-in simulator, playing " + scenarioName +
                    "; one column per step, read after it");
    // Comes before the grid and the key events, which would otherwise be hidden under the bars and
    // the shading.
    drawCells(svg, layout, columns);
    // Taken from the columns, not from layout.right, so that the horizontal lines stop where the
    // last column does.
    long gridRight = layout.columnLeft(columns.size());
    // One line more than there are columns, to close the last one.
    for (std::size_t c = 0; c <= columns.size(); ++c) {
        long x = layout.columnLeft(c);
        svg.line({x, layout.top}, {x, layout.bottom() + 500}, strokeStyle(chart_colour::kGrid, 1));
    }
    for (std::size_t r = 0; r < kRowCount; r += 2) {
        svg.line({layout.left, layout.rowTop(r)}, {gridRight, layout.rowTop(r)},
                 strokeStyle("#bbbbbb", 1));
    }
    drawRowLabels(svg, layout);
    drawKeyEvents(svg, layout, columns);
    for (std::size_t c = 0; c < columns.size(); ++c) {
        long x = layout.columnLeft(c) + layout.columnWidth / 2 + 40;
        // Anchored at its end and turned by -50 degrees, so the label finishes under its column
        // and runs down to the left.
        svg.text({x, labelTop}, columns[c].label, 11, SvgAnchor::End, "", -50);
    }
    svg.text({200, labelTop + 300}, "step of the scenario", 13, SvgAnchor::Start);
    drawOtherKeyEventList(svg, listTop, others);
    std::string fill = "fill=\"";
    // The legend fits between the heading and the grid's top at 1050. Its colours and dashes
    // repeat those in drawCells and have to change with them.
    long legendTop = 560;
    long legendX = 200;
    svg.rect({legendX, legendTop}, 220, 130, fill + chart_colour::kBlue + "\"");
    svg.text({legendX + 280, legendTop + 120}, "switch on", 12);
    svg.rect({legendX + 1300, legendTop}, 220, 130, fill + chart_colour::kOrange + "\"");
    svg.text({legendX + 1580, legendTop + 120}, "system on", 12);
    svg.line({legendX + 2600, legendTop + 130}, {legendX + 2820, legendTop + 130},
             strokeStyle(chart_colour::kInk, 2));
    svg.text({legendX + 2880, legendTop + 120}, "off", 12);
    svg.line({legendX + 3250, legendTop + 130}, {legendX + 3470, legendTop + 130},
             strokeStyle("#aaaaaa", 2, "2 3"));
    svg.text({legendX + 3530, legendTop + 120}, "not registered", 12);
    svg.rect({legendX + 4500, legendTop}, 220, 130, "fill=\"#fbd5cc\"");
    svg.text({legendX + 4780, legendTop + 120}, "out of line", 12);
    svg.circle({legendX + 5750, legendTop + 70}, 45, "fill=\"#000000\"");
    svg.text({legendX + 5840, legendTop + 120}, "key event sent", 12);
    return svg.finish();
}

}  // namespace

bool drawSystemsPicture(const std::string& modulePath, const std::string& scenario,
                        std::string& svg, std::string& problem) {
    std::vector<ScenarioLine> lines;
    if (!readScenario(scenario, lines, problem)) {
        return false;
    }
    std::vector<Column> columns;
    bool loaded = false;
    // Lives outside the reader because the numbering must last through the whole run.
    int64_t preUpdates = 0;
    LineReader reader = [&](const PlayedLine& played) {
        // Lines before the first load give no column; the load itself does. The flag is never
        // cleared, so lines after an unload are still shown.
        loaded = loaded || played.line.words[0] == "load";
        if (loaded && isColumn(played.line)) {
            columns.push_back(readColumn(played, preUpdates));
        }
    };
    // The reader fills columns during this call, so they can be looked at only once it has
    // returned. On failure svg is left as it was.
    if (!playForPicture(modulePath, lines, reader, problem)) {
        return false;
    }
    // Every load makes a column, so having none means that no load was played.
    if (columns.empty()) {
        problem = scenario + ": the module is never loaded";
        return false;
    }
    svg = draw(columns, std::filesystem::path(scenario).filename().string());
    return true;
}
