/*
 * Draws a plain string by wrapping it in an attributed string and passing that to the attributed
 * string extension. The variants form a chain: those without a centring flag call their
 * counterpart with false, the font and colour form builds an attribute set, and all end in the
 * first function, the one place that draws. A change there therefore reaches every variant.
 */
#include "TRVNSStringDrawing.h"

#include "TRVNSAttributedString_Extension.h"

namespace TRVNSStringExtension {

void drawWithFontAttributesAlignmentVerticallyCenterInRectangle(const QString& string, QPainter& painter,
                                                                const TextAttributes& attributes, int alignment,
                                                                bool verticallyCenter, const QRectF& rectangle)
{
    TRVNSAttributedStringExtension::drawInRectangleAlignmentVerticallyCentered(
        AttributedString(string, attributes), painter, rectangle, alignment, verticallyCenter);
}

void drawWithFontColorAlignmentVerticallyCenterInRectangle(const QString& string, QPainter& painter,
                                                           const std::optional<QFont>& font,
                                                           const std::optional<QColor>& color, int alignment,
                                                           bool verticallyCenter, const QRectF& rectangle)
{
    // A missing font or colour leaves its attribute out instead of inserting a default, so the
    // attributed drawing code decides what applies. With neither given, the set stays empty.
    TextAttributes attributes;
    if (font)
        attributes.insert(NSFontAttributeName, *font);
    if (color)
        attributes.insert(NSForegroundColorAttributeName, *color);
    drawWithFontAttributesAlignmentVerticallyCenterInRectangle(string, painter, attributes, alignment,
                                                               verticallyCenter, rectangle);
}

void drawWithFontAttributesAlignmentRectangle(const QString& string, QPainter& painter,
                                              const TextAttributes& attributes, int alignment, const QRectF& rectangle)
{
    // False switches off vertical centring; the alignment argument still governs the horizontal
    // position.
    drawWithFontAttributesAlignmentVerticallyCenterInRectangle(string, painter, attributes, alignment, false, rectangle);
}

void drawWithFontColorAlignmentRectangle(const QString& string, QPainter& painter, const std::optional<QFont>& font,
                                         const std::optional<QColor>& color, int alignment, const QRectF& rectangle)
{
    drawWithFontColorAlignmentVerticallyCenterInRectangle(string, painter, font, color, alignment, false, rectangle);
}

} // namespace TRVNSStringExtension
