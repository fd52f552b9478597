#pragma once

#include <QImage>
#include <QPointF>
#include <QVariant>

class RulerView;

// A mark on a ruler: an image whose image origin (a point of the image, y-up) the ruler places at
// the marker's location, a location in the client view's units, and the object the marker stands
// for. Whether the user may drag or remove it is the marker's to say; the ruler keeps it.
class RulerMarker
{
public:
    RulerMarker(RulerView* ruler, double markerLocation, const QImage& image, QPointF imageOrigin);
    virtual ~RulerMarker() = default;

    RulerView* ruler() const { return m_ruler; }
    double markerLocation() const { return m_markerLocation; }
    void setMarkerLocation(double location);
    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    QPointF imageOrigin() const { return m_imageOrigin; }
    void setImageOrigin(QPointF origin) { m_imageOrigin = origin; }
    const QVariant& representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object) { m_representedObject = object; }
    bool isRemovable() const { return m_isRemovable; }
    void setRemovable(bool removable) { m_isRemovable = removable; }
    bool isMovable() const { return m_isMovable; }
    void setMovable(bool movable) { m_isMovable = movable; }

private:
    RulerView* m_ruler;   // the ruler keeps its markers, never the other way round
    double m_markerLocation;
    QImage m_image;
    QPointF m_imageOrigin;
    QVariant m_representedObject;
    bool m_isRemovable = true;
    bool m_isMovable = true;
};
