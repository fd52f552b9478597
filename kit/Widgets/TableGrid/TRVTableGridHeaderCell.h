#pragma once

#include <QFont>
#include <QRectF>
#include <QString>

class QColor;
class QPainter;

// Draws one column or row header: its lines, a tint when it is selected, and its title (left
// aligned in a column header, centred in a row header). The background shows through from the
// grid, which paints it beneath the strips.
class TRVTableGridHeaderCell
{
public:
    TRVTableGridHeaderCell();

    int orientation() const { return m_orientation; }   // 0 column header, 1 row header
    void setOrientation(int orientation) { m_orientation = orientation; }
    bool state() const { return m_state; }   // on for a selected header
    void setState(bool state) { m_state = state; }
    const QString& stringValue() const { return m_stringValue; }
    void setStringValue(const QString& value) { m_stringValue = value; }
    const QFont& font() const { return m_font; }

    void drawWithFrameInView(QPainter& painter, const QRectF& frame) const;
    void drawInteriorWithFrameInView(QPainter& painter, const QRectF& frame) const;

    // The colours the header cells and the grid's header backgrounds share.
    static QColor lightColor();
    static QColor shineColor();
    static QColor lineColor();

private:
    int m_orientation = 0;
    bool m_state = false;
    QString m_stringValue;
    QFont m_font;
};
