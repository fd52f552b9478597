#include "Preferences/TRVNamedImage.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>

namespace {

constexpr qreal svgPixelRatio = 2;
// The image text that keeps the name an image was found under.
const QString imageNameKey = QStringLiteral("TRVImageName");

// The name without a known image extension: the interface names its images after the files of
// another platform ("ToolbarGeneral.pdf").
QString baseName(const QString& name)
{
    static const QStringList extensions = {QStringLiteral(".pdf"), QStringLiteral(".tiff"), QStringLiteral(".tif"),
                                           QStringLiteral(".png"), QStringLiteral(".svg"), QStringLiteral(".icns")};
    for (const QString& extension : extensions) {
        if (name.endsWith(extension, Qt::CaseInsensitive))
            return name.chopped(extension.size());
    }
    return name;
}

QImage renderSvg(const QString& path)
{
    QSvgRenderer renderer(path);
    if (!renderer.isValid())
        return {};
    const QSize points = renderer.defaultSize();
    if (points.isEmpty())
        return {};
    QImage image((QSizeF(points) * svgPixelRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    image.setDevicePixelRatio(svgPixelRatio);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(points)));
    return image;
}

} // namespace

namespace TRVNamedImage {

QImage imageNamed(const QString& name, const Bundle& bundle)
{
    const QString base = baseName(name);
    if (base.isEmpty() || base.contains(u'/'))
        return {};
    QImage image;
    if (const QString svg = bundle.pathForResource(base, QStringLiteral("svg")); !svg.isEmpty())
        image = renderSvg(svg);
    else if (const QString png = bundle.pathForResource(base, QStringLiteral("png")); !png.isEmpty())
        image = QImage(png);
    if (!image.isNull())
        image.setText(imageNameKey, base);
    return image;
}

QString nameOfImage(const QImage& image)
{
    return image.text(imageNameKey);
}

} // namespace TRVNamedImage
