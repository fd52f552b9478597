#pragma once

#include "Controls/PopUpButtonCell.h"
#include "Themes/TRVThemedObject.h"

// A pop-up button cell whose look comes from its theme: no bezel, a pressed background, the
// current image and title, the arrows, and optional one-point side lines. When its key names no
// theme it draws as the platform pop-up button cell does.
class TRVTPopUpButtonCell : public PopUpButtonCell, public TRVThemedObject
{
public:
    // Theme key none, highlight background mode 0; highlighted by change grey and change background.
    TRVTPopUpButtonCell();

    static QString archiveName() { return QStringLiteral("TRVTPopUpButtonCell"); }
    QString archiveClassName() const override { return archiveName(); }
    // The copy keeps the key and the mode (and the border sides).
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVTPopUpButtonCell>(*this); }
    // The border sides are not archived: a decoded cell has none.
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    unsigned highlightBackgroundMode() const { return m_highlightBackgroundMode; }
    void setHighlightBackgroundMode(unsigned mode) { m_highlightBackgroundMode = mode; }
    unsigned borderSideMask() const { return m_borderSideMask; }
    void setBorderSideMask(unsigned mask) { m_borderSideMask = mask; }

    QRectF imageRectForBounds(const QRectF& bounds) const override;
    // The bezel step: a themed cell draws only the pressed background here.
    void drawBorderAndBackgroundWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    void drawImage(QPainter& painter, const QImage& image, const QRectF& frame, QWidget* controlView) const override;
    // Themed, the title lies on the theme's surface: no bezel is drawn under it.
    BackgroundStyle interiorBackgroundStyle() const override;

    // The selected item's image, else the cell's own.
    QImage currentImage() const;
    // Filled triangles at the right end of the rectangle in the theme's text colour: one pointing
    // down for a pull-down, one up and one down for a pop-up, sized by the control size.
    void drawArrowsInRect(QPainter& painter, const QRectF& rect) const;
    void drawHighlightedBackgroundForStateMask(QPainter& painter, unsigned mask, const QRectF& frame,
                                               QWidget* controlView) const;

private:
    void keepChangingBackgroundWhenBorderless();

    unsigned m_highlightBackgroundMode = 0;
    unsigned m_borderSideMask = 0;
};
