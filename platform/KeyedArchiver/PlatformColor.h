#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QMetaType>
#include <QVariantMap>

#include <memory>
#include <optional>

// A colour as the desktop platform archives it: a colour space and its components, so that a
// device-CMYK or grey colour stays one through a round trip, with a QColor for drawing. Catalog
// colours ("System"/"controlColor") keep their names and draw with their fallback colour. The newer
// archive form (NSComponents with an embedded colour space) is read through its RGB values, and its
// extra keys are kept for writing back.
class PlatformColor
{
public:
    // The platform's archived colour-space numbers.
    enum class ColorSpace { CalibratedRGB = 1, DeviceRGB = 2, CalibratedWhite = 3, DeviceWhite = 4, DeviceCMYK = 5, Catalog = 6 };

    PlatformColor();   // opaque black, calibrated RGB

    static PlatformColor rgb(double red, double green, double blue, double alpha = 1,
                             ColorSpace space = ColorSpace::CalibratedRGB);
    static PlatformColor white(double white, double alpha = 1, ColorSpace space = ColorSpace::CalibratedWhite);
    static PlatformColor cmyk(double cyan, double magenta, double yellow, double black, double alpha = 1);
    static PlatformColor catalog(const QString& catalogName, const QString& colorName, const PlatformColor& fallback);
    // A QColor of CMYK spec becomes device CMYK; every other one calibrated RGB.
    static PlatformColor fromColor(const QColor& color);

    ColorSpace colorSpace() const { return m_space; }
    // The components without alpha: 3 for RGB, 4 for CMYK, 1 for grey; a catalog colour's are its fallback's.
    QList<double> components() const;
    double alpha() const;
    QColor color() const;

    QString catalogName() const { return m_catalogName; }
    QString colorName() const { return m_colorName; }
    std::optional<PlatformColor> fallback() const;

    // Keys of the newer archive form kept as read ("NSComponents", ...; "NSCustomColorSpace" as a
    // dictionary of the embedded colour space's keys), written back unchanged.
    QVariantMap extraArchiveKeys() const { return m_extraArchiveKeys; }
    void setExtraArchiveKeys(const QVariantMap& keys) { m_extraArchiveKeys = keys; }

    // The component text of the archive: components, then alpha only when it is not 1, each with
    // 10 significant digits in the C locale, separated by spaces and ending in a NUL byte.
    QByteArray componentsArchiveText() const;
    // Reads such text (the NUL is optional), in any locale; nothing for malformed text.
    static std::optional<QList<double>> parseComponentsArchiveText(QByteArrayView text);
    // Builds the colour of a plain colour space from its archived components (with or without alpha).
    static std::optional<PlatformColor> fromArchivedComponents(ColorSpace space, const QList<double>& values);

    friend bool operator==(const PlatformColor& a, const PlatformColor& b);
    friend bool operator!=(const PlatformColor& a, const PlatformColor& b) { return !(a == b); }

private:
    ColorSpace m_space = ColorSpace::CalibratedRGB;
    QList<double> m_components{0, 0, 0};
    double m_alpha = 1;
    QString m_catalogName;
    QString m_colorName;
    std::shared_ptr<const PlatformColor> m_fallback;
    QVariantMap m_extraArchiveKeys;
};
Q_DECLARE_METATYPE(PlatformColor)
