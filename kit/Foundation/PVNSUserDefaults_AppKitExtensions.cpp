#include "PVNSUserDefaults_AppKitExtensions.h"

#include "UserDefaults/UserDefaults.h"

#include <QDebug>
#include <QList>

#include <cmath>

namespace PVAppKitExtensions {

namespace {

constexpr char colorTag[] = "STVColor";
constexpr char fontTag[] = "STVFont";

QByteArray number(double value)
{
    return QByteArray::number(value, 'g', 17);
}

// A component in 0…1, read without regard to the locale.
std::optional<double> unitComponent(const QByteArray& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0.0 || value > 1.0)
        return std::nullopt;
    return value;
}

std::optional<QList<double>> unitComponents(const QList<QByteArray>& fields, qsizetype first, qsizetype count)
{
    if (fields.size() != first + count)
        return std::nullopt;
    QList<double> components;
    for (qsizetype index = first; index < fields.size(); ++index) {
        const std::optional<double> component = unitComponent(fields.at(index));
        if (!component)
            return std::nullopt;
        components.append(*component);
    }
    return components;
}

} // namespace

QByteArray archivedDataWithColor(const QColor& color)
{
    if (!color.isValid())
        return {};
    QList<QByteArray> fields{colorTag};
    if (color.spec() == QColor::Cmyk) {
        float cyan, magenta, yellow, black, alpha;
        color.getCmykF(&cyan, &magenta, &yellow, &black, &alpha);
        fields << "cmyk" << number(cyan) << number(magenta) << number(yellow) << number(black) << number(alpha);
    } else {
        const QColor rgb = color.toRgb();
        if (rgb.red() == rgb.green() && rgb.green() == rgb.blue())
            fields << "grey" << number(rgb.redF()) << number(rgb.alphaF());
        else
            fields << "rgb" << number(rgb.redF()) << number(rgb.greenF()) << number(rgb.blueF()) << number(rgb.alphaF());
    }
    return fields.join(' ');
}

std::optional<QColor> colorWithArchivedData(const QByteArray& data)
{
    const QList<QByteArray> fields = data.split(' ');
    if (fields.size() < 2 || fields.at(0) != colorTag)
        return std::nullopt;
    const QByteArray& space = fields.at(1);
    if (space == "rgb") {
        if (const auto c = unitComponents(fields, 2, 4))
            return QColor::fromRgbF(float(c->at(0)), float(c->at(1)), float(c->at(2)), float(c->at(3)));
    } else if (space == "cmyk") {
        if (const auto c = unitComponents(fields, 2, 5))
            return QColor::fromCmykF(float(c->at(0)), float(c->at(1)), float(c->at(2)), float(c->at(3)), float(c->at(4)));
    } else if (space == "grey") {
        if (const auto c = unitComponents(fields, 2, 2))
            return QColor::fromRgbF(float(c->at(0)), float(c->at(0)), float(c->at(0)), float(c->at(1)));
    }
    return std::nullopt;
}

QByteArray archivedDataWithFont(const QFont& font)
{
    // The family goes last and whole, so that names with blanks survive, and a family this
    // machine lacks keeps its stored name.
    return QByteArray(fontTag) + '\n' + number(font.pointSizeF()) + '\n' + QByteArray::number(font.weight()) + '\n'
        + (font.italic() ? "1" : "0") + '\n' + font.family().toUtf8();
}

std::optional<QFont> fontWithArchivedData(const QByteArray& data)
{
    const QList<QByteArray> fields = data.split('\n');
    if (fields.size() != 5 || fields.at(0) != fontTag)
        return std::nullopt;
    bool sizeOk = false;
    bool weightOk = false;
    const double pointSize = fields.at(1).toDouble(&sizeOk);
    const int weight = fields.at(2).toInt(&weightOk);
    const QString family = QString::fromUtf8(fields.at(4));
    if (!sizeOk || !std::isfinite(pointSize) || pointSize <= 0.0 || pointSize > 10000.0 || !weightOk || weight < 1
        || weight > 1000 || (fields.at(3) != "0" && fields.at(3) != "1") || family.isEmpty())
        return std::nullopt;
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(fields.at(3) == "1");
    return font;
}

void setColorForKey(UserDefaults& defaults, const QColor& color, const QString& key)
{
    if (!color.isValid()) {
        defaults.removeObjectForKey(key);
        return;
    }
    defaults.setObjectForKey(archivedDataWithColor(color), key);
}

std::optional<QColor> colorForKey(const UserDefaults& defaults, const QString& key)
{
    const QVariant value = defaults.objectForKey(key);
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const std::optional<QColor> color = colorWithArchivedData(value.toByteArray());
    if (!color)
        qWarning().noquote() << "colorForKey: the data stored for" << key << "is no colour; it is ignored";
    return color;
}

} // namespace PVAppKitExtensions
