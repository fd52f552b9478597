/*
 * Draws the bezel, image and title of a bar button. Whether the application has a focused window
 * is held once for all cells in sharedLook(), which picks the normal or inactive bezel colours and
 * image opacity. Pressed, enabled and dimming state belongs to each cell, and its owner must set
 * it before drawing.
 */
#include "SplitView/TRVSplitViewToolbarButtonCell.h"

#include "Drawing/Gradient.h"
#include "TRVNSColor_Extension.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWindow>

#include <cmath>

namespace {

struct SharedLook
{
    bool isActive = true;
};

SharedLook& sharedLook()
{
    // The static initialiser runs once, so the signal is connected once however many cells exist.
    // It uses qApp, so the application object must exist before the first cell is made.
    static SharedLook look = [] {
        SharedLook initial;
        initial.isActive = QGuiApplication::focusWindow() != nullptr;
        QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* window) {
            // Focus passing from one of the application's windows to another still reports a
            // window, so the look turns inactive only when none has the focus.
            if (window)
                TRVSplitViewToolbarButtonCell::parentWindowDidBecomeKey();
            else
                TRVSplitViewToolbarButtonCell::parentWindowDidResignKey();
        });
        return initial;
    }();
    return look;
}

QColor buttonGrey(double level)
{
    return QColor::fromRgbF(float(level), float(level), float(level));
}

} // namespace

TRVSplitViewToolbarButtonCell::TRVSplitViewToolbarButtonCell()
{
    // Called for its side effect: it makes the connection with the first cell, so that later focus
    // changes are not missed.
    sharedLook();
}

void TRVSplitViewToolbarButtonCell::parentWindowDidBecomeKey()
{
    sharedLook().isActive = true;
}

void TRVSplitViewToolbarButtonCell::parentWindowDidResignKey()
{
    sharedLook().isActive = false;
}

double TRVSplitViewToolbarButtonCell::currentImageOpacity()
{
    return sharedLook().isActive ? enabledImageFraction : colorHighlightLevel;
}

void TRVSplitViewToolbarButtonCell::drawBezelWithFrame(QPainter& painter, const QRectF& frame, QWidget*) const
{
    const bool isHighlighted = this->isHighlighted();
    QColor top = isHighlighted ? buttonGrey(0.78) : buttonGrey(0.95);
    QColor bottom = isHighlighted ? buttonGrey(0.9) : buttonGrey(0.75);
    // A pressed bezel keeps its full colours even when the look is inactive. Its gradient also
    // runs the other way, darker at the top.
    if (!isHighlighted && !sharedLook().isActive) {
        top = TRVNSColorExtension::highlightWithLevel(top, colorHighlightLevel);
        bottom = TRVNSColorExtension::highlightWithLevel(bottom, colorHighlightLevel);
    }
    // From the top edge down: +y runs downward in the button.
    Gradient::gradientWithStartingColorEndingColor(PlatformColor::fromColor(top), PlatformColor::fromColor(bottom))
        ->drawInRect(painter, frame, 90);
}

QRectF TRVSplitViewToolbarButtonCell::imageRect(QSizeF imageSize, QSizeF controlSize, bool hasTitle, bool imageOnRight,
                                                bool isHighlighted)
{
    // A 16 by 16 image without a title in a 28 by 23 button has x = 6 and y = 3.5. Rounding gives
    // top 3 and bottom 20, so the rectangle is 16 by 17, and drawImage() scales the image to fill
    // it.
    const double y = (controlSize.height() - imageSize.height()) / 2;
    double x = imageInsetPoints;
    if (!hasTitle)
        x = (controlSize.width() - imageSize.width()) / 2;
    else if (imageOnRight)
        x = controlSize.width() - imageSize.width() - imageInsetPoints;
    // Integral: origin rounded down, far edges rounded up.
    const double left = std::floor(x);
    const double top = std::floor(y);
    QRectF rect(left, top, std::ceil(x + imageSize.width()) - left, std::ceil(y + imageSize.height()) - top);
    if (isHighlighted)
        rect.translate(0, 1);
    return rect;
}

void TRVSplitViewToolbarButtonCell::drawImage(QPainter& painter, const QImage& image, const QRectF& rect, QWidget*) const
{
    if (image.isNull())
        return;
    painter.save();
    // The inactive look affects enabled images only; a disabled image depends solely on the
    // dimming option.
    if (isEnabled())
        painter.setOpacity(currentImageOpacity());
    else
        painter.setOpacity(imageDimsWhenDisabled() ? disabledImageFraction : enabledImageFraction);
    painter.drawImage(rect, image);
    painter.restore();
}

QRectF TRVSplitViewToolbarButtonCell::drawTitle(QPainter& painter, const QString& title, const QRectF& titleFrame,
                                                QWidget*) const
{
    QRectF frame = titleFrame;
    // Moves the title down with the pressed image. The returned frame includes this shift but not
    // the shadow's.
    if (isHighlighted())
        frame.translate(0, 1);
    painter.save();
    // The shadow goes first so that the black text covers it where they overlap.
    painter.setPen(Qt::white);   // the engraved shadow, one point below
    painter.drawText(frame.translated(0, 1), Qt::AlignCenter, title);
    painter.setPen(buttonGrey(0));
    painter.drawText(frame, Qt::AlignCenter, title);
    painter.restore();
    return frame;
}
