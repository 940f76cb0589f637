// An SVG picture written the same, byte for byte, by every build on every run: coordinates are
// whole tenths of a pixel held as integers and printed as such, there is no date, no random
// identifier and no floating-point formatting anywhere in it.
#pragma once

#include <string>
#include <vector>

// A position in tenths of a pixel: {125, 40} is (12.5 px, 4 px).
struct SvgPoint {
    long x;
    long y;
};

// How text sits on its anchor point.
enum class SvgAnchor { Start, Middle, End };

class SvgDocument {
  public:
    // A white page of that many pixels, with a title for screen readers and the file's browsers.
    SvgDocument(int widthPx, int heightPx, const std::string& title);

    // `style` is written as it is, inside the element: `stroke="#333" stroke-width="2"`.
    void line(SvgPoint from, SvgPoint to, const std::string& style);
    void polyline(const std::vector<SvgPoint>& points, const std::string& style);
    void rect(SvgPoint corner, long width, long height, const std::string& style);
    void circle(SvgPoint centre, long radius, const std::string& style);
    // Text of the given pixel size; turned by `degrees` about its anchor when not 0.
    void text(SvgPoint at, const std::string& text, int sizePx, SvgAnchor anchor = SvgAnchor::Start,
              const std::string& style = "", int degrees = 0);

    // The whole file, ending in a newline.
    std::string finish() const;

  private:
    std::string body_;
    int width_;
    int height_;
    std::string title_;
};

// Tenths as SVG reads them: 125 is "12.5", -40 is "-4".
std::string svgNumber(long tenths);
// Text made safe inside an element or an attribute.
std::string svgEscaped(const std::string& text);
// An axis value for a label, with a true minus sign: -16383 is "−16383".
std::string labelNumber(long value);
