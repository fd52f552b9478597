#include "Preferences/TRVNamedImage.h"

#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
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

// The image of an artwork file, drawn or read once per process: every window shows the same
// pictures, and the copies share their pixels.
QImage imageOfFile(const QString& path, bool isSvg, const QString& base)
{
    static QMutex mutex;
    static QHash<QString, QImage> images;
    {
        const QMutexLocker locker(&mutex);
        if (const auto found = images.constFind(path); found != images.constEnd())
            return *found;
    }
    QImage image = isSvg ? renderSvg(path) : QImage(path);
    if (image.isNull())
        return image;
    image.setText(imageNameKey, base);
    const QMutexLocker locker(&mutex);
    return *images.insert(path, image);
}

} // namespace

namespace TRVNamedImage {

QImage imageNamed(const QString& name, const Bundle& bundle)
{
    const QString base = baseName(name);
    if (base.isEmpty() || base.contains(u'/'))
        return {};
    if (const QString svg = bundle.pathForResource(base, QStringLiteral("svg")); !svg.isEmpty())
        return imageOfFile(svg, true, base);
    if (const QString png = bundle.pathForResource(base, QStringLiteral("png")); !png.isEmpty())
        return imageOfFile(png, false, base);
    return {};
}

QString nameOfImage(const QImage& image)
{
    return image.text(imageNameKey);
}

} // namespace TRVNamedImage
