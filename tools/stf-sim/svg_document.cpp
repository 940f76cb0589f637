/*
 * Builds an SVG picture as one growing string. Each drawing call appends its element to body_, so
 * the order of the calls is the order of painting and later shapes cover earlier ones. Lengths and
 * positions pass through svgNumber, which keeps them in whole-number arithmetic. Style strings go
 * in as they are, while text and the title are escaped. finish() puts the header, title and white
 * background round body_ without changing it.
 */
#include "tools/stf-sim/svg_document.h"

#include <cstdlib>

namespace {

// Start leaves the switch for the shared return, so a value comes back on every path.
const char* anchorName(SvgAnchor anchor) {
    switch (anchor) {
        case SvgAnchor::Middle:
            return "middle";
        case SvgAnchor::End:
            return "end";
        case SvgAnchor::Start:
            break;
    }
    return "start";
}

// The leading space lets calls be chained straight after an element's name.
std::string attribute(const char* name, long tenths) {
    return std::string(" ") + name + "=\"" + svgNumber(tenths) + "\"";
}

}  // namespace

// The sign is set apart first, because -4 / 10 is 0 in whole numbers and would lose it: -4 gives
// "-0.4".
std::string svgNumber(long tenths) {
    std::string sign = tenths < 0 ? "-" : "";
    long magnitude = std::labs(tenths);
    std::string whole = sign + std::to_string(magnitude / 10);
    return magnitude % 10 == 0 ? whole : whole + "." + std::to_string(magnitude % 10);
}

// One pass over the input, so the ampersands it writes are not escaped again. The bytes of
// multi-byte UTF-8 characters match no case and pass through unchanged.
std::string svgEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string labelNumber(long value) {
    return value < 0 ? "\xE2\x88\x92" + std::to_string(-value) : std::to_string(value);
}

SvgDocument::SvgDocument(int widthPx, int heightPx, const std::string& title)
    : width_(widthPx), height_(heightPx), title_(title) {}

void SvgDocument::line(SvgPoint from, SvgPoint to, const std::string& style) {
    body_ += "<line" + attribute("x1", from.x) + attribute("y1", from.y) + attribute("x2", to.x) +
             attribute("y2", to.y) + " " + style + "/>\n";
}

void SvgDocument::polyline(const std::vector<SvgPoint>& points, const std::string& style) {
    // An empty list gives an empty points attribute, which draws nothing.
    body_ += "<polyline points=\"";
    for (std::size_t i = 0; i < points.size(); ++i) {
        body_ += (i == 0 ? "" : " ") + svgNumber(points[i].x) + "," + svgNumber(points[i].y);
    }
    // SVG fills a polyline by default, so the fill is switched off here.
    body_ += "\" fill=\"none\" " + style + "/>\n";
}

void SvgDocument::rect(SvgPoint corner, long width, long height, const std::string& style) {
    body_ += "<rect" + attribute("x", corner.x) + attribute("y", corner.y) +
             attribute("width", width) + attribute("height", height) + " " + style + "/>\n";
}

void SvgDocument::circle(SvgPoint centre, long radius, const std::string& style) {
    body_ += "<circle" + attribute("cx", centre.x) + attribute("cy", centre.y) +
             attribute("r", radius) + " " + style + "/>\n";
}

void SvgDocument::text(SvgPoint at, const std::string& text, int sizePx, SvgAnchor anchor,
                       const std::string& style, int degrees) {
    body_ += "<text" + attribute("x", at.x) + attribute("y", at.y) + " font-size=\"" +
             std::to_string(sizePx) + "\" text-anchor=\"" + anchorName(anchor) + "\"";
    if (degrees != 0) {
        // The anchor is also the centre of rotation, so the text turns in place and x and y keep
        // their meaning.
        body_ += " transform=\"rotate(" + std::to_string(degrees) + " " + svgNumber(at.x) + " " +
                 svgNumber(at.y) + ")\"";
    }
    body_ += (style.empty() ? "" : " " + style) + ">" + svgEscaped(text) + "</text>\n";
}

// The viewBox has the page's size in pixels, so one SVG unit is one pixel. The white rectangle
// comes before body_ and so lies behind all the drawing.
std::string SvgDocument::finish() const {
    std::string width = std::to_string(width_);
    std::string height = std::to_string(height_);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
           "\" font-family=\"DejaVu Sans, Verdana, Arial, sans-serif\">\n<title>" +
           svgEscaped(title_) + "</title>\n<rect width=\"" + width + "\" height=\"" + height +
           "\" fill=\"#ffffff\"/>\n" + body_ + "</svg>\n";
}
