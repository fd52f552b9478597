#pragma once

#include "Rulers/TRVLineNumberRuler.h"

#include <QImage>

// A line-number ruler on which a click toggles a blue tab-shaped marker on the clicked line while
// the ruler is editable. All its markers share one image, as wide as the ruler.
class TRVLineNumberRulerWithMarker : public TRVLineNumberRuler
{
    Q_OBJECT

public:
    static constexpr double markerHeight = 13.0;

    // Editable from the start.
    explicit TRVLineNumberRulerWithMarker(QWidget* scrollView, QWidget* parent = nullptr);

    bool isEditable() const { return m_isEditable; }
    void setEditable(bool editable) { m_isEditable = editable; }

    // Resizes the shared marker image to (thickness, marker height), every marker's with it.
    void setRuleThickness(double thickness) override;
    // The shared image; made at the size on first use, the same image afterwards.
    QImage markerImageWithSize(QSizeF size);
    // The tab shape in a size × size.height() area.
    static void drawMarkerImageIntoRep(QPainter& painter, QSizeF size);

    // Adds a marker on the 1-based line unless it has one.
    void addMarkerWithLineNumber(quint64 lineNumber);
    // Leaves one marker, on the 1-based line.
    void addSingleMarkerWithLineNumber(quint64 lineNumber);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    void addNewMarker(quint64 lineNumber);
    static QImage makeMarkerImage(QSizeF size);

    QImage m_markerImage;
    bool m_isEditable = true;
};
