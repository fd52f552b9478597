#pragma once

#include <QRectF>
#include <QString>

#include <optional>

// The platform's textual rectangle "{{x, y}, {w, h}}" (origin, then size), as keyed archives and
// the document's "WindowFrame" store it. Written in the C locale with 17 significant digits, the
// form the platform writes; read with or without spaces.
QString stringFromRect(const QRectF& rect);
std::optional<QRectF> rectFromString(QStringView text);
