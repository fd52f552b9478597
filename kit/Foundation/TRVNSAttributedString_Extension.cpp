/*
 * Draws the first line of an attributed string into a rectangle, shortened with an ellipsis where
 * needed, and compares and describes attributed text. Drawing goes through layOut(), which turns a
 * range of the string into one unwrapped QTextLayout line; the same function serves for measuring,
 * for trying shorter cuts and for the final output. A small off-screen image supplies 72 dpi to
 * every font, so measured widths and drawn glyphs use the same units whatever the painter's own
 * resolution. Nothing is cached between calls.
 */
#include "TRVNSAttributedString_Extension.h"

#include "Bundle/StringFormat.h"

#include <QCollator>
#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <memory>
#include <optional>
#include <vector>

namespace TRVNSAttributedStringExtension {

namespace {

constexpr double defaultFontPointSize = 12.0;
// Dots per metre of a 72-dpi device: 72 / 0.0254.
constexpr int seventyTwoDpiDotsPerMetre = 2835;
const QChar horizontalEllipsis(0x2026);

bool isLineBreak(QChar character)
{
    return character == u'\n' || character == u'\r' || character == QChar(0x2028) || character == QChar(0x2029);
}

// A device that only lends its 72 dpi to the text layouts, so that point sizes become the same number
// of units on every painter.
class TextMeasuringDevice
{
public:
    // One pixel is enough because nothing is painted on the image; only its resolution matters.
    TextMeasuringDevice()
        : m_image(1, 1, QImage::Format_ARGB32_Premultiplied)
    {
        m_image.setDotsPerMeterX(seventyTwoDpiDotsPerMetre);
        m_image.setDotsPerMeterY(seventyTwoDpiDotsPerMetre);
    }
    const QPaintDevice* device() const { return &m_image; }

private:
    QImage m_image;
};

// Falls back to the default font at 12 points when the attribute is missing or holds something
// other than a QFont. Binding the font to the device fixes how points turn into units: at 72 dpi,
// 12 points are 12 units.
QFont fontOf(const TextAttributes& attributes, const QPaintDevice* device)
{
    QFont font;
    font.setPointSizeF(defaultFontPointSize);
    const QVariant value = attributes.value(NSFontAttributeName);
    if (value.typeId() == QMetaType::QFont)
        font = value.value<QFont>();
    return QFont(font, device);
}

// One line of a stretch of the text, laid out without wrapping from x = 0.
struct LaidOutLine {
    // A QTextLayout cannot be copied or moved, so it lives on the heap and the struct can still be
    // returned by value. The line refers to data of this layout and is valid only as long as it
    // exists.
    std::unique_ptr<QTextLayout> layout;
    QTextLine line;

    double width() const { return line.naturalTextWidth(); }
    double height() const { return line.height(); }
    double ascent() const { return line.ascent(); }
};

// Lays out the given range as a text of its own, with one format for each attribute run. The range
// may be empty; the line then takes its height from the font chosen for the layout as a whole.
LaidOutLine layOut(const AttributedString& string, TextRange range, Qt::LayoutDirection direction,
                   const QPaintDevice* device)
{
    LaidOutLine result;
    const QString text = string.string().mid(range.location, range.length);
    // Keeps the index inside the string for a range that starts at its end. An empty string has no
    // index to ask for.
    const TextAttributes firstAttributes = string.isEmpty() ? TextAttributes() : string.attributesAtIndex(
        std::min(range.location, string.length() - 1));
    result.layout = std::make_unique<QTextLayout>(text, fontOf(firstAttributes, device), device);
    QList<QTextLayout::FormatRange> formats;
    for (qsizetype index = range.location; index < range.end();) {
        TextRange run;
        const TextAttributes attributes = string.attributesAtIndex(index, &run);
        // A run can reach beyond the range on both sides, and formats count from the start of the
        // range. For range {2, 4} and run {0, 5} the intersection is {2, 3}, so the format starts
        // at 0 with length 3 and the next index is 5.
        run = run.intersected(range);
        QTextCharFormat format;
        format.setFont(fontOf(attributes, device));
        const QVariant colour = attributes.value(NSForegroundColorAttributeName);
        // The colour is set explicitly, since the layout would otherwise draw with the painter's
        // current pen.
        format.setForeground(colour.typeId() == QMetaType::QColor ? colour.value<QColor>() : QColor(Qt::black));
        if (attributes.value(NSUnderlineStyleAttributeName).toInt() != 0)
            format.setFontUnderline(true);
        formats.append({int(run.location - range.location), int(run.length), format});
        index = run.end();
    }
    result.layout->setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    // AlignAbsolute stops Qt from mirroring left to right for right-to-left text. The text then
    // starts at x = 0 in both directions, and the caller alone decides where it goes.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    result.layout->setTextOption(option);
    result.layout->beginLayout();
    result.line = result.layout->createLine();
    if (result.line.isValid())
        result.line.setPosition({0, 0});
    result.layout->endLayout();
    return result;
}

// Looks backwards for the last character with a strong direction; digits, spaces and punctuation
// are passed over. "abc 12" is decided by the c and gives false, as does a text without any strong
// character.
bool endsRightToLeft(const QString& text, bool paragraphIsRightToLeft)
{
    if (paragraphIsRightToLeft)
        return true;
    for (qsizetype i = text.size(); i-- > 0;) {
        switch (text.at(i).direction()) {
        case QChar::DirR:
        case QChar::DirAL:
            return true;
        case QChar::DirL:
            return false;
        default:
            break;
        }
    }
    return false;
}

} // namespace

// Works in order: measure the whole first line, decide whether an ellipsis is needed, find the
// cut, place the result, draw. drawnWidth must cover the text and the ellipsis together before x
// is computed, or right and centre alignment would be off.
void drawInRectangleAlignmentVerticallyCentered(const AttributedString& string, QPainter& painter,
                                                const QRectF& rectangle, int alignment, bool verticallyCentered)
{
    if (string.isEmpty())
        return;
    const TextMeasuringDevice measuring;
    const QPaintDevice* device = measuring.device();
    const QString& text = string.string();
    qsizetype lineLength = 0;
    while (lineLength < text.size() && !isLineBreak(text.at(lineLength)))
        ++lineLength;
    const TextRange firstLine {0, lineLength};
    const Qt::LayoutDirection direction = text.left(lineLength).isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const LaidOutLine whole = layOut(string, firstLine, direction, device);
    const double usedWidth = whole.width();
    const double usedHeight = whole.height();

    const bool tooWide = usedWidth > rectangle.width();
    // Any character after the first line counts, even a lone line break at the end, so "A"
    // followed by a newline is drawn as "A…".
    const bool needsEllipsis = tooWide || lineLength < text.size();
    qsizetype glyphCount = lineLength;
    double drawnWidth = usedWidth;
    bool drawsEllipsis = false;
    bool rightToLeft = false;
    std::optional<LaidOutLine> ellipsis;
    double ellipsisWidth = 0.0;
    if (needsEllipsis) {
        rightToLeft = endsRightToLeft(text, direction == Qt::RightToLeft);
        // The ellipsis takes the look of the line's last character. With an empty line, index 0
        // avoids asking for index -1.
        const TextAttributes ellipsisAttributes = string.attributesAtIndex(lineLength > 0 ? lineLength - 1 : 0);
        const AttributedString ellipsisString(QString(horizontalEllipsis), ellipsisAttributes);
        ellipsis = layOut(ellipsisString, {0, 1}, direction, device);
        ellipsisWidth = ellipsis->width();
        drawsEllipsis = true;
        if (tooWide || rectangle.width() < usedWidth + ellipsisWidth) {
            // The longest run of whole glyphs (grapheme clusters) from the line's start that fits into
            // the width; a longer run is never narrower, so the cut is found by halving.
            std::vector<qsizetype> cuts;
            // Only positions where a cursor may stand are candidates, so a base letter is not
            // separated from its combining marks. The end of the line is always one of them.
            for (qsizetype end = 1; end <= lineLength; ++end) {
                if (end == lineLength || whole.layout->isValidCursorPosition(int(end)))
                    cuts.push_back(end);
            }
            auto fittingLength = [&](double width) -> qsizetype {
                size_t low = 0, high = cuts.size();   // cuts[0, low) fit, cuts[high, size) do not
                while (low < high) {
                    const size_t middle = (low + high) / 2;
                    // Each candidate is laid out anew, because a shortened text can be shaped
                    // differently from the same characters within the full line. Halving keeps the
                    // number of layouts small.
                    if (layOut(string, {0, cuts[middle]}, direction, device).width() <= width)
                        low = middle + 1;
                    else
                        high = middle;
                }
                return low == 0 ? 0 : cuts[low - 1];
            };
            glyphCount = fittingLength(rectangle.width() - ellipsisWidth);
            // If no glyph fits beside the ellipsis, the ellipsis is given up and the text may use
            // the full width.
            if (glyphCount == 0) {
                drawsEllipsis = false;
                glyphCount = fittingLength(rectangle.width());
            }
            drawnWidth = glyphCount > 0 ? layOut(string, {0, glyphCount}, direction, device).width() : 0.0;
        }
        if (drawsEllipsis)
            drawnWidth += ellipsisWidth;
    }
    if (glyphCount == 0)
        return;

    // x is the left edge of text and ellipsis together. With rectangle x 10, width 100 and
    // drawnWidth 40, right alignment gives 70 and centre gives 40.
    double x = rectangle.x();
    if (alignment == 1)
        x = rectangle.x() + rectangle.width() - drawnWidth;
    else if (alignment == 2)
        x = rectangle.x() + rectangle.width() / 2 - drawnWidth / 2;
    // Uses the height of the uncut line, so shortening the text does not shift it vertically. A
    // line taller than the rectangle sticks out equally at top and bottom when centred.
    const double y = verticallyCentered ? rectangle.y() + rectangle.height() / 2 - usedHeight / 2 : rectangle.y();

    const LaidOutLine drawn = glyphCount == lineLength ? layOut(string, firstLine, direction, device)
                                                       : layOut(string, {0, glyphCount}, direction, device);
    // With x = 10, drawnWidth 60 and an ellipsis of 12, left-to-right text starts at 10 and the
    // ellipsis at 58; right-to-left text starts at 22 and the ellipsis at 10.
    const double textX = drawsEllipsis && rightToLeft ? x + ellipsisWidth : x;
    painter.save();
    drawn.layout->draw(&painter, {textX, y});
    if (drawsEllipsis) {
        // On the line's baseline, behind the text, or in front of it for right-to-left text.
        const double ellipsisX = rightToLeft ? x : x + drawnWidth - ellipsisWidth;
        ellipsis->layout->draw(&painter, {ellipsisX, y + whole.ascent() - ellipsis->ascent()});
    }
    painter.restore();
}

int caseInsensitiveCompare(const AttributedString& string, const AttributedString& other)
{
    const int order = QString::compare(string.string(), other.string(), Qt::CaseInsensitive);
    // compare() promises only the sign of its result, so it is reduced here: -7 becomes 0 - 1 =
    // -1.
    return (order > 0) - (order < 0);
}

int localizedCaseInsensitiveCompare(const AttributedString& string, const AttributedString& other)
{
    // Collation follows the rules of a language, whereas caseInsensitiveCompare() goes by
    // character codes and puts é (U+00E9) after z (U+007A). The collator is built anew in each
    // call, which adds up when sorting long lists.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const int order = collator.compare(string.string(), other.string());
    return (order > 0) - (order < 0);
}

QString humanReadableDescriptionForAttributes(const TextAttributes& attributes)
{
    const QVariant value = attributes.value(NSFontAttributeName);
    if (value.typeId() != QMetaType::QFont)
        return {};
    const QFont font = value.value<QFont>();
    QString displayName = font.family();
    const QString style = QFontDatabase::styleString(font);
    // Style names that say nothing special are left out: a family Serif with style Regular stays
    // "Serif", while style Bold gives "Serif Bold". The comparison is exact, including case.
    static const QStringList plainStyles = {QString(), QStringLiteral("Regular"), QStringLiteral("Normal"),
                                            QStringLiteral("Book"), QStringLiteral("Roman")};
    if (!plainStyles.contains(style))
        displayName += u' ' + style;
    // Sizes are points at 72 dpi, so a font given in pixels has that many points.
    const double size = font.pointSizeF() > 0 ? font.pointSizeF() : double(font.pixelSize());
    return stringWithFormat(QStringLiteral("%@, %.2f pt"), {displayName, size});
}

} // namespace TRVNSAttributedStringExtension
