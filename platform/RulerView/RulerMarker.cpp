/*
 * Builds a ruler marker and repaints its ruler when the location or image is set; with a null
 * ruler the value is merely stored.
 */
#include "RulerView/RulerMarker.h"

#include "RulerView/RulerView.h"

RulerMarker::RulerMarker(RulerView* ruler, double markerLocation, const QImage& image, QPointF imageOrigin)
    : m_ruler(ruler)
    , m_markerLocation(markerLocation)
    , m_image(image)
    , m_imageOrigin(imageOrigin)
{
}

void RulerMarker::setMarkerLocation(double location)
{
    m_markerLocation = location;
    if (m_ruler)
        m_ruler->update();
}

void RulerMarker::setImage(const QImage& image)
{
    m_image = image;
    if (m_ruler)
        m_ruler->update();
}
