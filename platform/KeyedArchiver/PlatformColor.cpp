/*
 * Holds colours as a space with its own components, and converts them to and from QColor and the
 * archive's component text. When reading, the text is first split into numbers, and the count for
 * the space then decides whether the last one is alpha. Drawing picks components by index, so each
 * way of building a colour must store exactly as many as its space needs. Catalog colours store no
 * components and pass questions about values on to a shared, constant fallback.
 */
#include "KeyedArchiver/PlatformColor.h"

#include <QByteArrayList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Applied only when a QColor is made: a stored component of 1.2 draws as 1.0 but stays 1.2 for
// archiving and comparison.
double unit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

bool isRGB(PlatformColor::ColorSpace space)
{
    return space == PlatformColor::ColorSpace::CalibratedRGB || space == PlatformColor::ColorSpace::DeviceRGB;
}

bool isWhite(PlatformColor::ColorSpace space)
{
    return space == PlatformColor::ColorSpace::CalibratedWhite || space == PlatformColor::ColorSpace::DeviceWhite;
}

} // namespace

PlatformColor::PlatformColor() = default;

PlatformColor PlatformColor::rgb(double red, double green, double blue, double alpha, ColorSpace space)
{
    // The space must match the three components stored below. With DeviceCMYK, color() would read
    // a fourth that is not there.
    Q_ASSERT(isRGB(space));
    PlatformColor color;
    color.m_space = space;
    color.m_components = {red, green, blue};
    color.m_alpha = alpha;
    return color;
}

PlatformColor PlatformColor::white(double white, double alpha, ColorSpace space)
{
    Q_ASSERT(isWhite(space));
    PlatformColor color;
    color.m_space = space;
    color.m_components = {white};
    color.m_alpha = alpha;
    return color;
}

PlatformColor PlatformColor::cmyk(double cyan, double magenta, double yellow, double black, double alpha)
{
    PlatformColor color;
    color.m_space = ColorSpace::DeviceCMYK;
    color.m_components = {cyan, magenta, yellow, black};
    color.m_alpha = alpha;
    return color;
}

PlatformColor PlatformColor::catalog(const QString& catalogName, const QString& colorName,
                                     const PlatformColor& fallback)
{
    PlatformColor color;
    color.m_space = ColorSpace::Catalog;
    // A new colour starts with the three zeros of the default black, which would otherwise be
    // written out as this colour's own components.
    color.m_components.clear();
    color.m_catalogName = catalogName;
    color.m_colorName = colorName;
    // Copies of this colour share one fallback. It may be a catalog colour itself, in which case
    // the lookups follow the chain down.
    color.m_fallback = std::make_shared<const PlatformColor>(fallback);
    return color;
}

PlatformColor PlatformColor::fromColor(const QColor& color)
{
    // Tested before toRgb(), which would lose the four ink values.
    if (color.spec() == QColor::Cmyk)
        return cmyk(color.cyanF(), color.magentaF(), color.yellowF(), color.blackF(), color.alphaF());
    const QColor rgbColor = color.toRgb();
    return rgb(rgbColor.redF(), rgbColor.greenF(), rgbColor.blueF(), rgbColor.alphaF());
}

QList<double> PlatformColor::components() const
{
    if (m_space == ColorSpace::Catalog)
        return m_fallback ? m_fallback->components() : QList<double>();
    return m_components;
}

double PlatformColor::alpha() const
{
    if (m_space == ColorSpace::Catalog)
        return m_fallback ? m_fallback->alpha() : 1;
    return m_alpha;
}

QColor PlatformColor::color() const
{
    const auto& c = m_components;
    switch (m_space) {
    case ColorSpace::CalibratedRGB:
    case ColorSpace::DeviceRGB: return QColor::fromRgbF(unit(c[0]), unit(c[1]), unit(c[2]), unit(m_alpha));
    case ColorSpace::CalibratedWhite:
    case ColorSpace::DeviceWhite: return QColor::fromRgbF(unit(c[0]), unit(c[0]), unit(c[0]), unit(m_alpha));
    case ColorSpace::DeviceCMYK:
        return QColor::fromCmykF(unit(c[0]), unit(c[1]), unit(c[2]), unit(c[3]), unit(m_alpha));
    case ColorSpace::Catalog: return m_fallback ? m_fallback->color() : QColor(Qt::black);
    }
    return QColor(Qt::black);
}

std::optional<PlatformColor> PlatformColor::fallback() const
{
    if (!m_fallback)
        return std::nullopt;
    return *m_fallback;
}

QByteArray PlatformColor::componentsArchiveText() const
{
    QList<double> values = m_components;
    // RGB 1, 0.5, 0 gives "1 0.5 0" at alpha 1, and "1 0.5 0 0.25" at alpha 0.25.
    if (m_alpha != 1)
        values.append(m_alpha);
    // Each value as "%.10g" writes it (to_chars with a precision is defined as that conversion),
    // separated by spaces and ended by a NUL.
    QByteArray text;
    for (double value : values) {
        // Ten significant digits with sign, point and exponent take at most 17 characters, as in
        // "-1.234567891e-308", so the conversion cannot run out of room.
        char buffer[40];
        const std::to_chars_result written =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
        if (!text.isEmpty())
            text.append(' ');
        // to_chars writes no terminator, so the length comes from the end pointer.
        text.append(buffer, written.ptr - buffer);
    }
    text.append('\0');
    return text;
}

std::optional<QList<double>> PlatformColor::parseComponentsArchiveText(QByteArrayView text)
{
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text = text.first(nul);
    QList<double> values;
    // QByteArray::toDouble always reads the C locale, whatever the user's locale.
    for (const QByteArray& part : text.toByteArray().simplified().split(' ')) {
        // Only blank text gives an empty part, since simplified() leaves single spaces; it ends as
        // nothing below.
        if (part.isEmpty())
            continue;
        bool ok = false;
        const double value = part.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            return std::nullopt;
        values.append(value);
    }
    if (values.isEmpty())
        return std::nullopt;
    return values;
}

std::optional<PlatformColor> PlatformColor::fromArchivedComponents(ColorSpace space, const QList<double>& values)
{
    // For RGB, three values mean alpha 1, a fourth is the alpha, and two or five are refused.
    // Catalog gets -1 and is always refused.
    const qsizetype count = isRGB(space) ? 3 : isWhite(space) ? 1 : space == ColorSpace::DeviceCMYK ? 4 : -1;
    if (count < 0 || (values.size() != count && values.size() != count + 1))
        return std::nullopt;
    PlatformColor color;
    color.m_space = space;
    color.m_components = values.first(count);
    color.m_alpha = values.size() > count ? values[count] : 1.0;
    return color;
}

bool operator==(const PlatformColor& a, const PlatformColor& b)
{
    // Numbers are compared exactly, so a component of 1/3 differs from the 0.3333333333 read back
    // from its text.
    if (a.m_space != b.m_space || a.m_components != b.m_components || a.m_alpha != b.m_alpha
        || a.m_catalogName != b.m_catalogName || a.m_colorName != b.m_colorName
        || a.m_extraArchiveKeys != b.m_extraArchiveKeys)
        return false;
    // With a fallback missing on either side, the colours are equal only if both lack one.
    if (!a.m_fallback || !b.m_fallback)
        return a.m_fallback == b.m_fallback;
    // Compares the fallbacks by value, so catalog colours built separately can be equal.
    return *a.m_fallback == *b.m_fallback;
}
