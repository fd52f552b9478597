#pragma once

#include "Controls/ButtonCell.h"

// The glass look of a glass-bar button: a grey gradient as bezel (the other way round while
// pressed), the image centred or at a fixed inset beside the title, and a paler look while the
// program has no active window. The look is shared by every button and follows the most recent
// change of the active window; it starts as the program's state when the first cell is made.
// Its button sets the cell's highlighted and enabled flags before each drawing pass.
class TRVSplitViewToolbarButtonCell : public ButtonCell
{
public:
    static constexpr double imageInsetPoints = 10;
    static constexpr double enabledImageFraction = 1.0;
    static constexpr double disabledImageFraction = 0.42;
    static constexpr double colorHighlightLevel = 0.42;

    TRVSplitViewToolbarButtonCell();
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVSplitViewToolbarButtonCell>(*this); }

    int align() const { return m_align; }
    void setAlign(int align) { m_align = align; }

    // The shared look, switched when a window becomes or stops being the active one.
    static void parentWindowDidBecomeKey();
    static void parentWindowDidResignKey();
    static double currentImageOpacity();

    // Drawing in the button's coordinates (y down).
    void drawBezelWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) const override;
    // Where the image goes in a control of the size: centred without a title, else 10 points
    // from the side of the image position, one point lower while pressed.
    static QRectF imageRect(QSizeF imageSize, QSizeF controlSize, bool hasTitle, bool imageOnRight, bool isHighlighted);
    // At the shared opacity when enabled; a disabled one at 0.42 only when it dims its image.
    void drawImage(QPainter& painter, const QImage& image, const QRectF& rect, QWidget* controlView) const override;
    QRectF drawTitle(QPainter& painter, const QString& title, const QRectF& frame, QWidget* controlView) const override;

private:
    int m_align = 0;
};
