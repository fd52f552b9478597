#include "Barcodes/Model/TRVLayoutManager.h"

#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>
#include <optional>

namespace {

// Text is laid out at a large pixel size and scaled down: pixel sizes do not depend on the
// screen's resolution (point sizes do), Qt keeps pixel sizes whole (10.5 pt would become 11), and
// without hinting the metrics scale linearly.
constexpr int layoutPixelSize = 1000;

struct ScaledFont
{
    QFont layoutFont;
    double scale = 0; // points per layout unit; 0 for a font without size
};

ScaledFont scaledFont(const QFont& font)
{
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : double(std::max(font.pixelSize(), 0));
    ScaledFont scaled{font, points / layoutPixelSize};
    scaled.layoutFont.setHintingPreference(QFont::PreferNoHinting);
    scaled.layoutFont.setPixelSize(layoutPixelSize);
    return scaled;
}

// The box every glyph of the font fits in, in points.
QRectF fontBoundingRectOf(const QFont& font)
{
    const ScaledFont scaled = scaledFont(font);
    // The 'head' table holds the union of all glyph boxes (OpenType spec, "head": xMin, yMin,
    // xMax, yMax at byte 36, in font units of unitsPerEm at byte 18).
    const QByteArray head = QRawFont::fromFont(scaled.layoutFont).fontTable("head");
    if (head.size() >= 44) {
        const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
        const double unitsPerEm = qFromBigEndian<quint16>(bytes + 18);
        if (unitsPerEm > 0) {
            const double points = scaled.scale * layoutPixelSize / unitsPerEm;
            const double xMin = qFromBigEndian<qint16>(bytes + 36);
            const double yMin = qFromBigEndian<qint16>(bytes + 38);
            const double xMax = qFromBigEndian<qint16>(bytes + 40);
            const double yMax = qFromBigEndian<qint16>(bytes + 42);
            return QRectF(xMin * points, yMin * points, (xMax - xMin) * points, (yMax - yMin) * points);
        }
    }
    // A font without outline tables: the widest advance over the full line.
    const QFontMetricsF metrics(scaled.layoutFont);
    return QRectF(0, -metrics.descent() * scaled.scale, metrics.maxWidth() * scaled.scale,
                  (metrics.ascent() + metrics.descent()) * scaled.scale);
}

// The same few texts are measured in the same few fonts again and again (every barcode of a
// document measures its caption sample), and laying text out is slow: measured sizes and font
// metrics and boxes are kept, shared by all threads. The tables are emptied when they grow past a bound, so
// a long list of distinct texts cannot make them grow without limit.
constexpr qsizetype maximumKeptMeasures = 4096;

struct FontMetrics
{
    double ascent = 0;
    double descent = 0;
    double lineSpacing = 0;
};

struct MeasuredText
{
    QString text;
    QFont font;
    friend bool operator==(const MeasuredText& a, const MeasuredText& b)
    {
        return a.text == b.text && a.font == b.font;
    }
};

size_t qHash(const MeasuredText& key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.font);
}

class MeasureCache
{
public:
    static MeasureCache& shared()
    {
        static MeasureCache cache;
        return cache;
    }

    FontMetrics metrics(const QFont& font)
    {
        {
            const QMutexLocker locker(&m_mutex);
            if (const auto found = m_metrics.constFind(font); found != m_metrics.constEnd())
                return found.value();
        }
        const ScaledFont scaled = scaledFont(font);
        const QFontMetricsF fontMetrics(scaled.layoutFont);
        const FontMetrics measured{fontMetrics.ascent() * scaled.scale, fontMetrics.descent() * scaled.scale,
                                   fontMetrics.lineSpacing() * scaled.scale};
        const QMutexLocker locker(&m_mutex);
        if (m_metrics.size() >= maximumKeptMeasures)
            m_metrics.clear();
        m_metrics.insert(font, measured);
        return measured;
    }

    std::optional<QRectF> boundingRect(const QFont& font)
    {
        const QMutexLocker locker(&m_mutex);
        if (const auto found = m_boundingRects.constFind(font); found != m_boundingRects.constEnd())
            return found.value();
        return std::nullopt;
    }

    void keepBoundingRect(const QFont& font, const QRectF& rect)
    {
        const QMutexLocker locker(&m_mutex);
        if (m_boundingRects.size() >= maximumKeptMeasures)
            m_boundingRects.clear();
        m_boundingRects.insert(font, rect);
    }

    std::optional<QSizeF> usedSize(const MeasuredText& key)
    {
        const QMutexLocker locker(&m_mutex);
        if (const auto found = m_sizes.constFind(key); found != m_sizes.constEnd())
            return found.value();
        return std::nullopt;
    }

    void keepUsedSize(const MeasuredText& key, QSizeF size)
    {
        const QMutexLocker locker(&m_mutex);
        if (m_sizes.size() >= maximumKeptMeasures)
            m_sizes.clear();
        m_sizes.insert(key, size);
    }

private:
    QMutex m_mutex;
    QHash<QFont, FontMetrics> m_metrics;
    QHash<QFont, QRectF> m_boundingRects;
    QHash<MeasuredText, QSizeF> m_sizes;
};

} // namespace

double TRVLayoutManager::lineHeightForFont(const QFont& font)
{
    return MeasureCache::shared().metrics(font).lineSpacing;
}

QSizeF TRVLayoutManager::usedSizeForString(const QString& string, const QFont& font)
{
    if (string.isEmpty())
        return QSizeF(0, 0);
    const MeasuredText key{string, font};
    if (const std::optional<QSizeF> kept = MeasureCache::shared().usedSize(key))
        return *kept;
    const ScaledFont scaled = scaledFont(font);
    QTextLayout layout(string, scaled.layoutFont);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // The laid-out line's height comes from whole-pixel metrics: take the font's exact line height.
    const QSizeF size(line.naturalTextWidth() * scaled.scale, MeasureCache::shared().metrics(font).lineSpacing);
    MeasureCache::shared().keepUsedSize(key, size);
    return size;
}

double TRVLayoutManager::baselineOffsetForFont(const QFont& font)
{
    return ascenderForFont(font);
}

double TRVLayoutManager::ascenderForFont(const QFont& font)
{
    return MeasureCache::shared().metrics(font).ascent;
}

double TRVLayoutManager::descenderForFont(const QFont& font)
{
    return -MeasureCache::shared().metrics(font).descent;
}

QRectF TRVLayoutManager::boundingRectForFont(const QFont& font)
{
    if (const std::optional<QRectF> kept = MeasureCache::shared().boundingRect(font))
        return *kept;
    const QRectF rect = fontBoundingRectOf(font);
    MeasureCache::shared().keepBoundingRect(font, rect);
    return rect;
}
