#pragma once

#include "AttributedString/AttributedString.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The string extension's drawing operations: a string drawn as one line with given attributes through
// TRVNSAttributedStringExtension::drawInRectangleAlignmentVerticallyCentered (alignment 0 left, 1 right,
// 2 centre; "…" where it does not fit).
namespace TRVNSStringExtension {

void drawWithFontAttributesAlignmentVerticallyCenterInRectangle(const QString& string, QPainter& painter,
                                                                const TextAttributes& attributes, int alignment,
                                                                bool verticallyCenter, const QRectF& rectangle);
// The attributes hold the font and the foreground colour when they are given.
void drawWithFontColorAlignmentVerticallyCenterInRectangle(const QString& string, QPainter& painter,
                                                           const std::optional<QFont>& font,
                                                           const std::optional<QColor>& color, int alignment,
                                                           bool verticallyCenter, const QRectF& rectangle);
void drawWithFontAttributesAlignmentRectangle(const QString& string, QPainter& painter,
                                              const TextAttributes& attributes, int alignment, const QRectF& rectangle);
void drawWithFontColorAlignmentRectangle(const QString& string, QPainter& painter, const std::optional<QFont>& font,
                                         const std::optional<QColor>& color, int alignment, const QRectF& rectangle);

} // namespace TRVNSStringExtension
