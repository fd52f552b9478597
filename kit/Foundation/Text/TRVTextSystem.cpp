/*
 * Lays out an attributed string in a text container with QTextLayout, then answers questions about
 * its lines and glyphs and paints them. Queries that need the layout reach ensureLayout, mostly
 * through glyph(), and it rebuilds the stored lines and glyphs only when the text or the container
 * size has changed. There is one glyph entry per UTF-16 unit of the text, so glyph and character
 * indexes are the same. Layout runs at layoutScale times the real size, and results are divided
 * back before they are stored. Because const queries may rebuild the stored layout, threads must
 * not share an object without locking.
 */
#include "Text/TRVTextSystem.h"

#include "KeyedArchiver/PlatformFont.h"

#include <QColor>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {

// Qt rounds pixel sizes to whole numbers: text is laid out this many times larger and scaled back,
// so that fractions of a point count.
constexpr double layoutScale = 100.0;

// A 10.5 pt font becomes 1050 pixels. A font sized in pixels has that number taken as points, and
// one with no usable size counts as 1.
QFont layoutFontFor(const QFont& font)
{
    QFont layoutFont = font;
    // Hinting would shift outlines and widths to the pixel grid, and they would no longer scale
    // down in proportion.
    layoutFont.setHintingPreference(QFont::PreferNoHinting);
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : double(std::max(font.pixelSize(), 1));
    layoutFont.setPixelSize(std::max(1, int(std::lround(points * layoutScale))));
    return layoutFont;
}

// QFontMetricsF of the font at its size in points (72 dpi).
QFontMetricsF metricsOf(const QFont& font)
{
    // The metrics come out layoutScale times too large, so callers must divide by it.
    return QFontMetricsF(layoutFontFor(font));
}

} // namespace

// Accepts a QFont or a PlatformFont; anything else, including a missing attribute, gives Helvetica
// at 12 points.
QFont TRVLayoutManager::fontFromAttribute(const QVariant& value)
{
    // The exact type is tested because QVariant can also convert other types, such as strings, to
    // QFont.
    if (value.canConvert<QFont>() && value.metaType() == QMetaType::fromType<QFont>())
        return value.value<QFont>();
    if (value.metaType() == QMetaType::fromType<PlatformFont>())
        return value.value<PlatformFont>().font();
    QFont font(QStringLiteral("Helvetica"));
    font.setPointSizeF(12);
    return font;
}

TRVLayoutManager::TRVLayoutManager() = default;
TRVLayoutManager::~TRVLayoutManager() = default;

// The storage is shared, not copied, so later edits to it are noticed by the comparison in
// ensureLayout.
void TRVLayoutManager::setTextStorage(std::shared_ptr<TRVTextStorage> textStorage)
{
    m_textStorage = std::move(textStorage);
    m_valid = false;
}

// Only the container added last takes part in the layout; text does not flow from one to the next.
// It must not be null, since ensureLayout dereferences it.
void TRVLayoutManager::addTextContainer(std::shared_ptr<TRVTextContainer> container)
{
    m_containers.push_back(std::move(container));
    m_valid = false;
}

std::shared_ptr<TRVTextContainer> TRVLayoutManager::lastTextContainer() const
{
    return m_containers.empty() ? nullptr : m_containers.back();
}

void TRVLayoutManager::ensureLayout() const
{
    const QSizeF size = m_containers.empty() ? QSizeF() : m_containers.back()->containerSize;
    const AttributedString empty;
    const AttributedString& storage = m_textStorage ? *m_textStorage : empty;
    // Comparing by value catches edits made directly to the shared storage or to the container's
    // size, which do not reset m_valid.
    if (m_valid && size == m_laidOutSize && storage == m_laidOut)
        return;
    m_valid = true;
    // This copy also supplies the colours when drawing, so they belong to the same text as the
    // glyphs.
    m_laidOut = storage;
    m_laidOutSize = size;
    m_glyphs.clear();
    m_lines.clear();
    if (storage.isEmpty() || m_containers.empty())
        return;

    const QString& text = storage.string();
    QTextLayout layout(text);
    QList<QTextLayout::FormatRange> formats;
    QFont baseFont;
    bool clips = false;
    for (qsizetype index = 0; index < storage.length();) {
        TextRange run;
        const TextAttributes attributes = storage.attributesAtIndex(index, &run);
        QFont font = layoutFontFor(fontFromAttribute(attributes.value(NSFontAttributeName)));
        const double kern = attributes.value(NSKernAttributeName).toDouble();
        // Kerning is in points and has to grow with the font: 0.5 becomes 50 layout units.
        if (kern != 0)
            font.setLetterSpacing(QFont::AbsoluteSpacing, kern * layoutScale);
        // The first run decides for the whole text: its font is the layout's base font, and its
        // paragraph style says whether lines wrap.
        if (index == 0) {
            baseFont = font;
            const QVariant style = attributes.value(NSParagraphStyleAttributeName);
            clips = style.metaType() == QMetaType::fromType<TRVParagraphStyle>()
                    && style.value<TRVParagraphStyle>().lineBreakMode == TRVParagraphStyle::LineBreakByClipping;
        }
        QTextCharFormat format;
        format.setFont(font, QTextCharFormat::FontPropertiesAll);
        // Spacing after the text's last character spaces nothing: it would only widen the line.
        const bool spacesLast = kern != 0 && run.end() == storage.length();
        // A kerned run of five characters that ends the text is split into four spaced ones and
        // one unspaced. A run of a single character gets only the unspaced format below.
        if (run.length > int(spacesLast))
            formats.append({int(run.location), int(run.length - int(spacesLast)), format});
        if (spacesLast) {
            QFont unspaced = font;
            unspaced.setLetterSpacing(QFont::AbsoluteSpacing, 0);
            QTextCharFormat last;
            last.setFont(unspaced, QTextCharFormat::FontPropertiesAll);
            formats.append({int(run.end() - 1), 1, last});
        }
        // Moves on by at least one character, so an empty run cannot stall the loop.
        index = std::max(run.end(), index + 1);
    }
    layout.setFont(baseFont);
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(clips ? QTextOption::NoWrap : QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    layout.setTextOption(option);
    layout.beginLayout();
    const double padding = m_containers.back()->lineFragmentPadding;
    // Padding is taken off both sides: a container 200 wide with padding 5 leaves 190 for text.
    // One narrower than its padding gives 0 rather than a negative width.
    const double width = std::max(0.0, size.width() - 2 * padding);
    double y = 0;
    // Lines are made until the text runs out. The container's height is not consulted, so lines
    // may lie below its bottom edge.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width * layoutScale);
        line.setPosition(QPointF(0, y * layoutScale));
        // Leading is left out, so lines follow one another without a gap.
        const double height = (line.ascent() + line.descent()) / layoutScale;
        Line fragment;
        // The fragment spans the container's full width, while the used rectangle spans the text
        // plus padding on both sides: text 40 wide with padding 5 gives 50.
        fragment.fragment = QRectF(0, y, size.width(), height);
        fragment.used = QRectF(0, y, line.naturalTextWidth() / layoutScale + 2 * padding, height);
        fragment.ascent = line.ascent() / layoutScale;
        fragment.descent = line.descent() / layoutScale;
        m_lines.push_back(fragment);
        y += height;
    }
    layout.endLayout();

    // Sized by characters, not by the glyphs the font yields; this is what keeps the two kinds of
    // index interchangeable.
    m_glyphs.resize(size_t(text.size()));
    for (int lineIndex = 0; lineIndex < layout.lineCount(); ++lineIndex) {
        const QTextLine line = layout.lineAt(lineIndex);
        const int end = line.textStart() + line.textLength();
        for (int character = line.textStart(); character < end; ++character) {
            Glyph& glyph = m_glyphs[size_t(character)];
            glyph.line = lineIndex;
            const double x = line.cursorToX(character) / layoutScale;
            const double next = line.cursorToX(character + 1) / layoutScale;
            glyph.x = x + padding;
            // A line's last character is measured to the end of the text laid on the line.
            glyph.advance = std::max(0.0, (character + 1 == end && next <= x)
                                              ? line.naturalTextWidth() / layoutScale - x : next - x);
            const QList<QGlyphRun> runs = layout.glyphRuns(character, 1);
            if (!runs.isEmpty() && !runs.first().glyphIndexes().isEmpty()) {
                glyph.code = runs.first().glyphIndexes().first();
                glyph.font = runs.first().rawFont();
                // Back to the real size, 1050 to 10.5, so that outlines taken from this font need
                // no further scaling.
                glyph.font.setPixelSize(glyph.font.pixelSize() / layoutScale);
                glyph.hasGlyph = true;
            }
        }
    }
}

// Brings the layout up to date and answers null for an index outside it. The pointer holds only
// until the next rebuild, which clears the glyphs.
const TRVLayoutManager::Glyph* TRVLayoutManager::glyph(qsizetype glyphIndex) const
{
    ensureLayout();
    return glyphIndex >= 0 && glyphIndex < qsizetype(m_glyphs.size()) ? &m_glyphs[size_t(glyphIndex)] : nullptr;
}

qsizetype TRVLayoutManager::numberOfGlyphs() const
{
    ensureLayout();
    return qsizetype(m_glyphs.size());
}

// Works by whole lines: only vertical overlap counts, and the rectangle's horizontal extent is
// ignored. A line that merely touches the rectangle is left out, so a line from 0 to 12 is not
// found by a rectangle starting at 12.
TextRange TRVLayoutManager::glyphRangeForBoundingRect(const QRectF& rect) const
{
    ensureLayout();
    qsizetype first = -1;
    qsizetype last = -1;
    for (qsizetype index = 0; index < qsizetype(m_glyphs.size()); ++index) {
        const QRectF fragment = m_lines[size_t(m_glyphs[size_t(index)].line)].fragment;
        if (fragment.top() < rect.bottom() && fragment.bottom() > rect.top()) {
            if (first < 0)
                first = index;
            last = index;
        }
    }
    return first < 0 ? TextRange{0, 0} : TextRange{first, last - first + 1};
}

qsizetype TRVLayoutManager::glyphIndexForCharacterAtIndex(qsizetype characterIndex) const
{
    return characterIndex;
}

qsizetype TRVLayoutManager::characterIndexForGlyphAtIndex(qsizetype glyphIndex) const
{
    return glyphIndex;
}

QRectF TRVLayoutManager::lineFragmentRectForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph* found = glyph(glyphIndex);
    return found ? m_lines[size_t(found->line)].fragment : QRectF();
}

QRectF TRVLayoutManager::lineFragmentUsedRectForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph* found = glyph(glyphIndex);
    return found ? m_lines[size_t(found->line)].used : QRectF();
}

// The position is relative to the line fragment's top left corner: x includes the padding, and y
// is the ascent, down to the baseline. Add the fragment's origin to get container coordinates.
QPointF TRVLayoutManager::locationForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph* found = glyph(glyphIndex);
    return found ? QPointF(found->x, m_lines[size_t(found->line)].ascent) : QPointF();
}

// Unites one cell per character, as wide as its advance and as high as its line. A range over
// several lines gives one rectangle around them, and the part of a range past the end is ignored.
QRectF TRVLayoutManager::boundingRectForGlyphRange(TextRange glyphRange) const
{
    QRectF bounds;
    for (qsizetype index = glyphRange.location; index < glyphRange.end(); ++index) {
        const Glyph* found = glyph(index);
        if (!found)
            break;
        const QRectF fragment = m_lines[size_t(found->line)].fragment;
        const QRectF rect(fragment.x() + found->x, fragment.y(), found->advance, fragment.height());
        bounds = bounds.isNull() ? rect : bounds.united(rect);
    }
    return bounds;
}

// The distance from the bottom of the line fragment up to the baseline, which is the line's
// descent.
double TRVLayoutManager::baselineOffsetForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph* found = glyph(glyphIndex);
    return found ? m_lines[size_t(found->line)].descent : 0;
}

quint32 TRVLayoutManager::glyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph* found = glyph(glyphIndex);
    return found ? found->code : 0;
}

QRawFont TRVLayoutManager::rawFontForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph* found = glyph(glyphIndex);
    return found ? found->font : QRawFont();
}

// The outline is in y-up coordinates with the glyph's origin at (0, 0), not at its place in the
// line.
BezierPath TRVLayoutManager::outlineForGlyphAtIndex(qsizetype glyphIndex) const
{
    const Glyph* found = glyph(glyphIndex);
    if (!found || !found->hasGlyph)
        return {};
    return bezierPathFromPainterPath(QTransform::fromScale(1, -1).map(found->font.pathForGlyph(found->code)));
}

void TRVLayoutManager::drawBackgroundForGlyphRange(QPainter& painter, TextRange glyphRange, QPointF origin) const
{
    for (qsizetype index = glyphRange.location; index < glyphRange.end(); ++index) {
        const QVariant colour = m_laidOut.attributeAtIndex(NSBackgroundColorAttributeName, index);
        if (!glyph(index) || !colour.isValid())
            continue;
        painter.fillRect(boundingRectForGlyphRange({index, 1}).translated(origin), colour.value<QColor>());
    }
}

void TRVLayoutManager::drawGlyphsForGlyphRange(QPainter& painter, TextRange glyphRange, QPointF origin) const
{
    for (qsizetype index = glyphRange.location; index < glyphRange.end(); ++index) {
        // This call comes before the colour is read because it may rebuild the layout and replace
        // m_laidOut.
        const Glyph* found = glyph(index);
        if (!found || !found->hasGlyph)
            continue;
        const QVariant colour = m_laidOut.attributeAtIndex(NSForegroundColorAttributeName, index);
        const QRectF fragment = m_lines[size_t(found->line)].fragment;
        // The pen ends up on the baseline: a line starting at y 14 with ascent 11 puts it at 25
        // below the origin. The outline is not mirrored here, as QPainter's y axis points down
        // like Qt's outlines.
        const QPointF pen = origin + fragment.topLeft() + locationForGlyphAtIndex(index);
        painter.fillPath(found->font.pathForGlyph(found->code).translated(pen),
                         colour.isValid() ? colour.value<QColor>() : QColor(Qt::black));
    }
}

QSizeF sizeOfAttributedString(const AttributedString& string)
{
    TRVLayoutManager layoutManager;
    auto storage = std::make_shared<TRVTextStorage>(string);
    TRVParagraphStyle clipping;
    clipping.lineBreakMode = TRVParagraphStyle::LineBreakByClipping;
    // Replaces any paragraph style in the copy, so the text is measured without wrapping; the
    // caller's string is left alone.
    storage->addAttributeValueRange(NSParagraphStyleAttributeName, QVariant::fromValue(clipping), {0, storage->length()});
    layoutManager.setTextStorage(storage);
    layoutManager.addTextContainer(std::make_shared<TRVTextContainer>(TRVTextContainer{QSizeF(1e6, 1e6)}));
    if (layoutManager.numberOfGlyphs() == 0)
        return QSizeF(0, 0);
    // The width includes the container's default padding on both sides.
    return layoutManager.lineFragmentUsedRectForGlyphAtIndex(0).size();
}

double xHeightOfFont(const QFont& font)
{
    return metricsOf(font).xHeight() / layoutScale;
}

// Qt counts the underline position as positive below the baseline; the sign is turned for y-up
// use, so 1.5 below becomes -1.5.
double underlinePositionOfFont(const QFont& font)
{
    return -metricsOf(font).underlinePos() / layoutScale;
}

double underlineThicknessOfFont(const QFont& font)
{
    return metricsOf(font).lineWidth() / layoutScale;
}

// Copies the elements without changing coordinates. QPainterPath has no close element, so a closed
// outline arrives as a line back to its start, and no separate close is added.
BezierPath bezierPathFromPainterPath(const QPainterPath& path)
{
    BezierPath result;
    for (int index = 0; index < path.elementCount(); ++index) {
        const QPainterPath::Element element = path.elementAt(index);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            result.moveToPoint(element);
            break;
        case QPainterPath::LineToElement:
            result.lineToPoint(element);
            break;
        case QPainterPath::CurveToElement:
            // A curve takes three elements: the first control point, the second, then the end
            // point, which the target wants first. Skipping two more keeps the data elements from
            // being read again.
            result.curveToPointControlPoint1ControlPoint2(path.elementAt(index + 2), element, path.elementAt(index + 1));
            index += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return result;
}
