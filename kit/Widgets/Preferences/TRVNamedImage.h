#pragma once

#include "Bundle/Bundle.h"

#include <QImage>
#include <QString>

// Images found by name, as the program's interface asks for them ("ToolbarGeneral.pdf"). The artwork
// is our own and lives under the same base name as SVG (preferred) or PNG in the bundle's images.
namespace TRVNamedImage {

// The image of that name; a null image when the bundle has none. SVG artwork is drawn at its own
// size in points, at twice the pixel density so it stays sharp on high-density screens.
QImage imageNamed(const QString& name, const Bundle& bundle = Bundle::mainBundle());
// The base name an image was found under ("NSActionTemplate"); empty for an image made otherwise.
QString nameOfImage(const QImage& image);

} // namespace TRVNamedImage
