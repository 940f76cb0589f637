/*
 * Draws the parts charts share into the caller's SvgDocument: axes with their grid, frame, heading
 * and legend. Both axes place their ticks through SvgScale::at, so data mapped with the same scale
 * lines up with the grid. Positions are in tenths, while text sizes and stroke widths are in
 * pixels.
 */
#include "tools/stf-sim/svg_chart.h"

#include <cstdint>

namespace {

constexpr int kTickLabelPx = 13;
constexpr int kTitlePx = 14;
constexpr int kLegendPx = 13;
constexpr long kLegendLine = 200;  // tenths: one legend entry's height

}  // namespace

long SvgScale::at(long value) const {
    // Widened before multiplying, since long can be 32 bits. The product is negative when the
    // scale runs backwards, as an upward y axis does.
    int64_t numerator = static_cast<int64_t>(value - low) * (end - begin);
    // `high` must lie above `low`: equal ends would divide by zero, and the rounding below relies
    // on a positive denominator.
    int64_t denominator = high - low;
    // Half away from zero, so that both directions of a scale round alike.
    int64_t half = numerator < 0 ? -denominator : denominator;
    // Doubling keeps the half whole. For 0 to 4 mapped onto 0 to 10, value 1 gives (20 + 4) / 8 =
    // 3; onto 0 to -10 it gives (-20 - 4) / 8 = -3.
    return begin + static_cast<long>((2 * numerator + half) / (2 * denominator));
}

std::string strokeStyle(const char* colour, int widthPx, const std::string& dashes) {
    std::string style =
        std::string("stroke=\"") + colour + "\" stroke-width=\"" + std::to_string(widthPx) + "\"";
    return dashes.empty() ? style : style + " stroke-dasharray=\"" + dashes + "\"";
}

void drawYAxis(SvgDocument& svg, const SvgBox& box, const SvgScale& y,
               const std::vector<AxisTick>& ticks, const std::string& title) {
    for (const AxisTick& tick : ticks) {
        long at = y.at(tick.value);
        svg.line({box.left, at}, {box.right, at}, strokeStyle(chart_colour::kGrid, 1));
        svg.line({box.left - 50, at}, {box.left, at}, strokeStyle(chart_colour::kInk, 1));
        // SVG text sits on its baseline, so the 45 moves the label down until its middle is near
        // the tick.
        svg.text({box.left - 80, at + 45}, tick.label, kTickLabelPx, SvgAnchor::End);
    }
    long middle = (box.top + box.bottom) / 2;
    // Turned to read upwards; the box needs more than 620 free on its left.
    svg.text({box.left - 620, middle}, title, kTitlePx, SvgAnchor::Middle, "", -90);
}

void drawXAxis(SvgDocument& svg, const SvgBox& box, const SvgScale& x,
               const std::vector<AxisTick>& ticks, const std::string& title) {
    for (const AxisTick& tick : ticks) {
        long at = x.at(tick.value);
        svg.line({at, box.top}, {at, box.bottom}, strokeStyle(chart_colour::kGrid, 1));
        svg.line({at, box.bottom}, {at, box.bottom + 50}, strokeStyle(chart_colour::kInk, 1));
        svg.text({at, box.bottom + 200}, tick.label, kTickLabelPx, SvgAnchor::Middle);
    }
    svg.text({(box.left + box.right) / 2, box.bottom + 420}, title, kTitlePx, SvgAnchor::Middle);
}

void drawFrame(SvgDocument& svg, const SvgBox& box) {
    // Without a fill, the frame doesn't cover what was drawn inside it before.
    svg.rect({box.left, box.top}, box.right - box.left, box.bottom - box.top,
             "fill=\"none\" " + strokeStyle(chart_colour::kInk, 1));
}

void drawHeading(SvgDocument& svg, long left, const std::string& heading,
                 const std::string& source) {
    svg.text({left, 280}, heading, 18, SvgAnchor::Start, "font-weight=\"bold\"");
    svg.text({left, 480}, source, 12, SvgAnchor::Start, "fill=\"#555555\"");
}

long drawLegend(SvgDocument& svg, SvgPoint corner, long width,
                const std::vector<LegendEntry>& entries) {
    // Three entries give 3 * 200 + 80 = 680.
    long height = static_cast<long>(entries.size()) * kLegendLine + 80;
    svg.rect(corner, width, height,
             "fill=\"#ffffff\" fill-opacity=\"0.92\" " + strokeStyle("#999999", 1));
    long y = corner.y + 140;
    for (const LegendEntry& entry : entries) {
        long x = corner.x + 80;
        // An entry can have a line, a marker or both; the marker sits halfway along the 300 long
        // line, and both are raised to the text's mid-height.
        if (!entry.lineStyle.empty()) {
            svg.line({x, y - 45}, {x + 300, y - 45}, entry.lineStyle);
        }
        if (!entry.markerStyle.empty()) {
            svg.circle({x + 150, y - 45}, 40, entry.markerStyle);
        }
        svg.text({x + 380, y}, entry.text, kLegendPx);
        y += kLegendLine;
    }
    return height;
}
