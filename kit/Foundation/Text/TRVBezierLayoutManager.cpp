#include "Text/TRVBezierLayoutManager.h"

#include <QGlyphRun>
#include <QHash>
#include <QMutex>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace {

// Qt rounds a font's pixel size to a whole number, so 10.5 pt would be laid out at 11. Text is
// shaped at a large size instead and scaled to the exact size; without hinting, glyph positions
// scale linearly.
constexpr int layoutPixelSize = 1000;

// The size in layout units: points at 72 dpi, or a size given in pixels.
qreal unitsOf(const QFont& font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : qreal(std::max(font.pixelSize(), 0));
}

// The font at the layout size, for a scale from layout units to units.
QFont layoutFontOf(const QFont& font, qreal scale)
{
    QFont layoutFont = font;
    layoutFont.setHintingPreference(QFont::PreferNoHinting);   // outlines are scaled far beyond 72 dpi
    layoutFont.setPixelSize(std::max(1, qRound(unitsOf(font) / scale)));
    // Spacing given in units grows with the layout size; a percentage needs nothing.
    if (font.letterSpacingType() == QFont::AbsoluteSpacing)
        layoutFont.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() / scale);
    layoutFont.setWordSpacing(font.wordSpacing() / scale);
    return layoutFont;
}

// Lays the text out in one line at the layout size and answers the factor from layout units to
// the font's units, or 0 (laying out nothing) for a font without size. Runs in other fonts keep
// their sizes' proportion to the font.
qreal layOutLine(QTextLayout& layout, const QString& text, const QFont& font,
                 const QList<TRVBezierLayoutManager::FontRun>& fontRuns = {})
{
    const qreal size = unitsOf(font);
    if (size <= 0)
        return 0;
    const qreal scale = size / layoutPixelSize;
    QList<QTextLayout::FormatRange> formats;
    for (const TRVBezierLayoutManager::FontRun& run : fontRuns) {
        if (unitsOf(run.font) <= 0)
            continue;
        QTextCharFormat format;
        format.setFont(layoutFontOf(run.font, scale), QTextCharFormat::FontPropertiesAll);
        formats.append({int(run.characters.location), int(run.characters.length), format});
    }
    layout.setText(text);
    layout.setFont(layoutFontOf(font, scale));
    layout.setFormats(formats);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    return scale;
}

QSizeF usedSizeOf(const QTextLine& line, qreal scale)
{
    return QSizeF(line.naturalTextWidth() * scale, line.height() * scale);
}

// A caption is measured each time it is drawn (every repaint of a preview, every file of an
// export), and shaping it is slow: the sizes of texts measured are kept, shared by all threads,
// and emptied past a bound so that ever new texts cannot make them grow without limit.
class BezierUsedSizeCache
{
public:
    static BezierUsedSizeCache& shared()
    {
        static BezierUsedSizeCache cache;
        return cache;
    }

    std::optional<QSizeF> find(const QString& text, const QFont& font)
    {
        const QMutexLocker locker(&m_mutex);
        if (const auto found = m_sizes.constFind(Key{text, font}); found != m_sizes.constEnd())
            return found.value();
        return std::nullopt;
    }

    void keep(const QString& text, const QFont& font, QSizeF size)
    {
        const QMutexLocker locker(&m_mutex);
        if (m_sizes.size() >= maximumKept)
            m_sizes.clear();
        m_sizes.insert(Key{text, font}, size);
    }

private:
    static constexpr qsizetype maximumKept = 4096;

    struct Key
    {
        QString text;
        QFont font;
        friend bool operator==(const Key& a, const Key& b) { return a.text == b.text && a.font == b.font; }
        friend size_t qHash(const Key& key, size_t seed = 0) { return qHashMulti(seed, key.text, key.font); }
    };

    QMutex m_mutex;
    QHash<Key, QSizeF> m_sizes;
};

// Qt's outlines are y-down; the canvas and its paths are y-up.
QPainterPath mirrored(const QPainterPath& path)
{
    return QTransform::fromScale(1, -1).map(path);
}

} // namespace

TRVBezierLayoutManager::TRVBezierLayoutManager() = default;
TRVBezierLayoutManager::~TRVBezierLayoutManager() = default;

void TRVBezierLayoutManager::setText(const QString& text, const QFont& font)
{
    setText(text, font, {});
}

void TRVBezierLayoutManager::setText(const QString& text, const QFont& font, const QList<FontRun>& fontRuns)
{
    m_text = text;
    m_font = font;
    m_glyphs.clear();
    m_glyphsOfCharacter.assign(size_t(text.size()), TRVRange{});
    m_lineFragmentRect = QRectF();
    m_usedSize = QSizeF();
    if (text.isEmpty())
        return;

    QTextLayout layout;
    const qreal scale = layOutLine(layout, text, font, fontRuns);
    if (scale <= 0)
        return;
    const qreal size = unitsOf(font);
    const QTextLine line = layout.lineAt(0);

    // One raw font per font of the line, at the exact size.
    QList<std::pair<QRawFont, QRawFont>> exactFonts;
    auto exactFont = [&](const QRawFont& layoutRawFont) {
        for (const auto& [layoutSized, exact] : std::as_const(exactFonts)) {
            if (layoutSized == layoutRawFont)
                return exact;
        }
        QRawFont exact = layoutRawFont;
        // The text's own font keeps its size exactly; other runs scale by the same factor.
        exact.setPixelSize(layoutRawFont.pixelSize() == layoutPixelSize ? size : layoutRawFont.pixelSize() * scale);
        exactFonts.append({layoutRawFont, exact});
        return exact;
    };
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const QRawFont font = exactFont(run.rawFont());
        for (qsizetype index = 0; index < indexes.size(); ++index)
            m_glyphs.push_back({font, indexes.at(index), positions.at(index) * scale, positions.at(index)});
    }
    // Which glyphs show which character: the layout hands out the glyphs of a character range
    // at the same positions as those of the whole line.
    for (qsizetype character = 0; character < text.size(); ++character) {
        qsizetype first = -1;
        qsizetype last = -1;
        for (const QGlyphRun& run : layout.glyphRuns(int(character), 1)) {
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            for (qsizetype index = 0; index < indexes.size(); ++index) {
                const auto found = std::find_if(m_glyphs.cbegin(), m_glyphs.cend(), [&](const Glyph& glyph) {
                    return glyph.index == indexes.at(index) && glyph.layoutPosition == positions.at(index);
                });
                if (found == m_glyphs.cend())
                    continue;
                const qsizetype glyph = found - m_glyphs.cbegin();
                first = first < 0 ? glyph : std::min(first, glyph);
                last = std::max(last, glyph);
            }
        }
        if (first >= 0)
            m_glyphsOfCharacter[size_t(character)] = TRVRange{first, last - first + 1};
        else
            m_glyphsOfCharacter[size_t(character)] = TRVRange{character > 0 ? m_glyphsOfCharacter[size_t(character - 1)].end() : 0, 0};
    }
    m_usedSize = usedSizeOf(line, scale);
    m_lineFragmentRect = QRectF(QPointF(0, 0), m_usedSize);
}

QSizeF TRVBezierLayoutManager::usedSizeForText(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return QSizeF(0, 0);
    if (const std::optional<QSizeF> kept = BezierUsedSizeCache::shared().find(text, font))
        return *kept;
    QTextLayout layout;
    const qreal scale = layOutLine(layout, text, font);
    const QSizeF size = scale > 0 ? usedSizeOf(layout.lineAt(0), scale) : QSizeF(0, 0);
    BezierUsedSizeCache::shared().keep(text, font, size);
    return size;
}

QPainterPath TRVBezierLayoutManager::glyphPath(const Glyph& glyph) const
{
    const QPainterPath outline = glyph.font.pathForGlyph(glyph.index);
    QPainterPath path;
    if (outline.isEmpty()) {
        path.moveTo(glyph.position);
        return path;
    }
    // Mirroring twice about the origin leaves Qt's y-down outline.
    path = m_shouldFlip ? outline : mirrored(outline);
    path.translate(glyph.position);
    return path;
}

QList<QPainterPath> TRVBezierLayoutManager::glyphPathsForContainer(QSizeF* usedSize) const
{
    if (usedSize)
        *usedSize = this->usedSize();
    QList<QPainterPath> paths;
    paths.reserve(qsizetype(m_glyphs.size()));
    for (const Glyph& glyph : m_glyphs)
        paths.append(glyphPath(glyph));
    return paths;
}

TRVRange TRVBezierLayoutManager::glyphRangeForCharacterRange(TRVRange characterRange) const
{
    const qsizetype characters = qsizetype(m_glyphsOfCharacter.size());
    const qsizetype begin = std::clamp<qsizetype>(characterRange.location, 0, characters);
    const qsizetype end = std::clamp<qsizetype>(characterRange.end(), begin, characters);
    if (begin == end)
        return TRVRange{begin < characters ? m_glyphsOfCharacter[size_t(begin)].location : numberOfGlyphs(), 0};
    qsizetype first = numberOfGlyphs();
    qsizetype last = -1;
    for (qsizetype character = begin; character < end; ++character) {
        const TRVRange glyphs = m_glyphsOfCharacter[size_t(character)];
        if (glyphs.length == 0)
            continue;
        first = std::min(first, glyphs.location);
        last = std::max(last, glyphs.end() - 1);
    }
    if (last < 0)
        return TRVRange{m_glyphsOfCharacter[size_t(begin)].location, 0};
    return TRVRange{first, last - first + 1};
}

void TRVBezierLayoutManager::drawGlyphsForGlyphRange(TRVRange glyphRange, QPointF origin)
{
    const qsizetype begin = std::clamp<qsizetype>(glyphRange.location, 0, numberOfGlyphs());
    const qsizetype end = std::clamp<qsizetype>(glyphRange.end(), begin, numberOfGlyphs());
    // One request per run of glyphs in the same font, as a text system draws them.
    qsizetype runStart = begin;
    while (runStart < end) {
        qsizetype runEnd = runStart + 1;
        while (runEnd < end && m_glyphs[size_t(runEnd)].font == m_glyphs[size_t(runStart)].font)
            ++runEnd;
        QList<quint32> glyphs;
        QList<QPointF> positions;
        for (qsizetype index = runStart; index < runEnd; ++index) {
            glyphs.append(m_glyphs[size_t(index)].index);
            positions.append(origin + m_glyphs[size_t(index)].position);
        }
        showCGGlyphs(glyphs, positions, m_glyphs[size_t(runStart)].font);
        runStart = runEnd;
    }
}

void TRVBezierLayoutManager::showCGGlyphs(const QList<quint32>& glyphs, const QList<QPointF>& positions,
                                          const QRawFont& font)
{
    if (glyphs.isEmpty() || positions.isEmpty())
        return;
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    QPointF pen = positions.first();
    m_path.moveTo(pen);
    for (qsizetype index = 0; index < glyphs.size(); ++index) {
        m_path.addPath(mirrored(font.pathForGlyph(glyphs.at(index))).translated(pen));
        pen += QPointF(advances.value(index).x(), -advances.value(index).y());
    }
}
