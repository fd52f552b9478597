#include "Barcodes/Model/TRVLayoutManager.h"

#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

#include <algorithm>

namespace {

// Text is laid out at a large pixel size and scaled down: pixel sizes do not depend on the
// screen's resolution (point sizes do), Qt keeps pixel sizes whole (10.5 pt would become 11), and
// without hinting the metrics scale linearly.
constexpr int layoutPixelSize = 1000;

struct ScaledFont
{
    QFont layoutFont;
    double scale = 0;   // points per layout unit; 0 for a font without size
};

ScaledFont scaledFont(const QFont& font)
{
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : double(std::max(font.pixelSize(), 0));
    ScaledFont scaled{font, points / layoutPixelSize};
    scaled.layoutFont.setHintingPreference(QFont::PreferNoHinting);
    scaled.layoutFont.setPixelSize(layoutPixelSize);
    return scaled;
}

} // namespace

double TRVLayoutManager::lineHeightForFont(const QFont& font)
{
    const ScaledFont scaled = scaledFont(font);
    return QFontMetricsF(scaled.layoutFont).lineSpacing() * scaled.scale;
}

QSizeF TRVLayoutManager::usedSizeForString(const QString& string, const QFont& font)
{
    if (string.isEmpty())
        return QSizeF(0, 0);
    const ScaledFont scaled = scaledFont(font);
    QTextLayout layout(string, scaled.layoutFont);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // The laid-out line's height comes from whole-pixel metrics: take the font's exact line height.
    return QSizeF(line.naturalTextWidth() * scaled.scale,
                  QFontMetricsF(scaled.layoutFont).lineSpacing() * scaled.scale);
}

double TRVLayoutManager::baselineOffsetForFont(const QFont& font)
{
    return ascenderForFont(font);
}

double TRVLayoutManager::ascenderForFont(const QFont& font)
{
    const ScaledFont scaled = scaledFont(font);
    return QFontMetricsF(scaled.layoutFont).ascent() * scaled.scale;
}

double TRVLayoutManager::descenderForFont(const QFont& font)
{
    const ScaledFont scaled = scaledFont(font);
    return -QFontMetricsF(scaled.layoutFont).descent() * scaled.scale;
}

QRectF TRVLayoutManager::boundingRectForFont(const QFont& font)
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
