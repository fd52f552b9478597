#pragma once

#include "Controls/ButtonCell.h"
#include "Drawing/MultiStopGradient.h"
#include "Drawing/Shadow.h"

// A push button cell for the anchored button bar: the bar's aqua gradient with one-pixel borders
// whose colours follow the bar's kind (bottom or bordered) and the bar's edge marks, an 11-point
// title with a light shadow below, and a dark overlay while pressed. It always has the small size
// and the textured square bezel, whatever it is given or decoded with; the window's key state
// does not change its look.
class TRVAnchoredButtonCell : public ButtonCell
{
public:
    // The drawing resources, made once per class and kept for the process.
    struct Resources
    {
        std::shared_ptr<const MultiStopGradient> fillGradient = MultiStopGradient::aquaNormalGradient();
        PlatformColor topBorderColor = PlatformColor::white(202.0 / 255);
        PlatformColor bottomBorderColor = PlatformColor::white(170.0 / 255);
        PlatformColor sideBorderColor = PlatformColor::white(0.0, 0.2);
        PlatformColor sideInsetColor = PlatformColor::white(1.0, 0.5);
        PlatformColor borderedTopBorderColor = PlatformColor::white(190.0 / 255);
        PlatformColor borderedSideBorderColor = PlatformColor::white(0.0, 0.25);
        PlatformColor pressedColor = PlatformColor::white(0.0, 0.35);
        PlatformColor enabledTextColor = PlatformColor::white(10.0 / 255);
        PlatformColor disabledTextColor = PlatformColor::white(10.0 / 255, 0.6);
        PlatformColor enabledImageColor = PlatformColor::white(72.0 / 255);
        PlatformColor disabledImageColor = PlatformColor::white(72.0 / 255, 0.6);
        Shadow contentShadow{PlatformColor::white(1.0, 0.75), QSizeF(0, -1), 0};
    };
    static const Resources& resources();

    TRVAnchoredButtonCell();

    static QString archiveName() { return QStringLiteral("TRVAnchoredButtonCell"); }
    QString archiveClassName() const override { return archiveName(); }
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVAnchoredButtonCell>(*this); }
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    ControlSize controlSize() const override { return SmallControlSize; }
    void setControlSize(ControlSize) override { }

    void drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    QRectF highlightRectForBounds(const QRectF& bounds) const override { return bounds; }
    void drawBezelWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) const override;
    QRectF drawTitle(QPainter& painter, const QString& title, const QRectF& frame, QWidget* controlView) const override;
    void drawImage(QPainter& painter, const QImage& image, const QRectF& frame, QWidget* controlView) const override;
    QRectF titleRectForBounds(const QRectF& bounds) const override;

    PlatformColor textColor() const;
    PlatformColor imageColor() const;
    // The platform's title attributes with the text colour and the 11-point system font.
    TextAttributes titleAttributes() const override;

    // The anchored bezel in the frame (y down) with the given resources: bordered unless the
    // control sits on a bottom bar, with end borders where the bar marked the control.
    static void drawAnchoredBezel(QPainter& painter, const QRectF& frame, QWidget* controlView,
                                  const Resources& resources);
    // Title text in the attributes, centred in the rectangle, over the content shadow.
    static void drawShadowedTitle(QPainter& painter, const QString& title, const TextAttributes& attributes,
                                  const QRectF& rect, const Shadow& shadow);
    // The action template image is drawn 10 × 10 points; others keep their size.
    static QRectF imageDrawingRect(const QImage& image, const QRectF& frame);

protected:
    void setup();
};
