#pragma once

#include <QImage>
#include <QRectF>
#include <QString>

#include <optional>

class QLinearGradient;
class QPainter;

// The glass look of a glass-bar button: a grey gradient as bezel (the other way round while
// pressed), the image centred or at a fixed inset beside the title, and a paler look while the
// program has no active window. The look is shared by every button and follows the most recent
// change of the active window; it starts as the program's state when the first cell is made.
class TRVSplitViewToolbarButtonCell
{
public:
    static constexpr double imageInsetPoints = 10;
    static constexpr double enabledImageFraction = 1.0;
    static constexpr double disabledImageFraction = 0.42;
    static constexpr double colorHighlightLevel = 0.42;

    TRVSplitViewToolbarButtonCell();

    int align() const { return m_align; }
    void setAlign(int align) { m_align = align; }

    // The shared look, switched when a window becomes or stops being the active one.
    static void parentWindowDidBecomeKey();
    static void parentWindowDidResignKey();
    static double currentImageOpacity();

    // Drawing in the button's coordinates (y down).
    void drawBezelWithFrame(QPainter& painter, const QRectF& frame, bool isHighlighted) const;
    // Where the image goes in a control of the size: centred without a title, else 10 points
    // from the side of the image position, one point lower while pressed.
    static QRectF imageRect(QSizeF imageSize, QSizeF controlSize, bool hasTitle, bool imageOnRight, bool isHighlighted);
    // At the shared opacity when enabled; a disabled one at 0.42 only when it dims its image.
    void drawImage(QPainter& painter, const QImage& image, const QRectF& rect, bool isEnabled,
                   bool imageDimsWhenDisabled) const;
    QRectF drawTitle(QPainter& painter, const QString& title, QRectF frame, bool isHighlighted) const;

private:
    int m_align = 0;
};
