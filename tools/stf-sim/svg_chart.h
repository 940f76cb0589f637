// The furniture of a chart: scales from values to the page, axes with their ticks, grid and
// titles, and a legend, in the one style that every picture shares.
#pragma once

#include <string>
#include <vector>

#include "tools/stf-sim/svg_document.h"

// Colours that stay apart for readers who see colours differently (Okabe and Ito).
namespace chart_colour {
constexpr const char* kBlue = "#0072B2";
constexpr const char* kOrange = "#E69F00";
constexpr const char* kVermillion = "#D55E00";
constexpr const char* kGreen = "#009E73";
constexpr const char* kSky = "#56B4E9";
constexpr const char* kPurple = "#CC79A7";
constexpr const char* kInk = "#222222";
constexpr const char* kGrid = "#dddddd";
}  // namespace chart_colour

// A range of values laid onto a span of the page, in tenths of a pixel; `end` may lie before
// `begin`, as a y axis does that grows upwards.
struct SvgScale {
    long low;
    long high;
    long begin;
    long end;
    // Where a value falls, rounded to the nearest tenth, in whole-number arithmetic.
    long at(long value) const;
};

// The plotting area, in tenths of a pixel.
struct SvgBox {
    long left;
    long top;
    long right;
    long bottom;
};

struct AxisTick {
    long value;
    std::string label;
};

// Grid lines and labels along the left edge for each tick, and the axis title turned upright.
void drawYAxis(SvgDocument& svg, const SvgBox& box, const SvgScale& y,
               const std::vector<AxisTick>& ticks, const std::string& title);
// The same along the bottom edge, the title centred below the labels.
void drawXAxis(SvgDocument& svg, const SvgBox& box, const SvgScale& x,
               const std::vector<AxisTick>& ticks, const std::string& title);
// The frame round the plotting area, drawn over the grid.
void drawFrame(SvgDocument& svg, const SvgBox& box);
// A heading above the plotting area and, smaller below it, where the picture comes from.
void drawHeading(SvgDocument& svg, long left, const std::string& heading,
                 const std::string& source);

// One line of a legend: a short stroke of `lineStyle` (none when empty), a marker (a circle of
// `markerStyle`, none when empty) and the text.
struct LegendEntry {
    std::string text;
    std::string lineStyle;
    std::string markerStyle;
};

// A legend box with its top left corner there; its height in tenths of a pixel.
long drawLegend(SvgDocument& svg, SvgPoint corner, long width,
                const std::vector<LegendEntry>& entries);

// A stroke of that colour and width in pixels, dashed when `dashes` is given ("6 4").
std::string strokeStyle(const char* colour, int widthPx, const std::string& dashes = "");
