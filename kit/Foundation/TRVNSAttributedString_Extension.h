#pragma once

#include "AttributedString/AttributedString.h"

#include <QRectF>

class QPainter;

// One-line drawing with an ellipsis, comparisons of the plain text, and a short font description.
namespace TRVNSAttributedStringExtension {

// Draws the first line (the text up to its first line break) into the rectangle, in the painter's
// coordinates with y running down: the line's top at the rectangle's y, or centred vertically when asked.
// Alignment 1 is right, 2 centre, anything else left. A line that is too wide is cut at the last glyph
// that leaves room for "…" (U+2026), which follows it; a text with more lines also ends in "…". Fonts are
// measured at 72 dpi (a 12 pt font is 12 units tall); text without a font uses 12 pt, without a colour
// black. Each call lays out its own text, so calls on different threads and painters do not meet.
void drawInRectangleAlignmentVerticallyCentered(const AttributedString& string, QPainter& painter,
                                                const QRectF& rectangle, int alignment, bool verticallyCentered);

// -1, 0 or 1, as the plain texts compare ignoring case (the second with the current locale's collation).
int caseInsensitiveCompare(const AttributedString& string, const AttributedString& other);
int localizedCaseInsensitiveCompare(const AttributedString& string, const AttributedString& other);

// "<font display name>, <size with two decimals> pt" for the font in the attributes, else "".
QString humanReadableDescriptionForAttributes(const TextAttributes& attributes);

} // namespace TRVNSAttributedStringExtension
