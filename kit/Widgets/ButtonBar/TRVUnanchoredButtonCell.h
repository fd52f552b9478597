#pragma once

#include "ButtonBar/TRVAnchoredButtonCell.h"

// The free-standing variant of the anchored button cell: the same title, image and pressed overlay
// over an inset bezel of its own, drawn the same in every window state.
class TRVUnanchoredButtonCell : public TRVAnchoredButtonCell
{
public:
    struct UnanchoredResources
    {
        std::shared_ptr<const MultiStopGradient> fillGradient = MultiStopGradient::aquaNormalGradient();
        PlatformColor topInsetColor = PlatformColor::white(0.0, 0.08);
        PlatformColor topBorderColor = PlatformColor::white(126.0 / 255);
        PlatformColor borderColor = PlatformColor::white(151.0 / 255);
        PlatformColor bottomInsetColor = PlatformColor::white(1.0, 0.54);
    };
    static const UnanchoredResources& unanchoredResources();

    static QString archiveName() { return QStringLiteral("TRVUnanchoredButtonCell"); }
    QString archiveClassName() const override { return archiveName(); }
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVUnanchoredButtonCell>(*this); }
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    void drawBezelWithFrame(QPainter& painter, const QRectF& frame, QWidget* controlView) const override;
    // The frame less one point at the top and the bottom.
    QRectF highlightRectForBounds(const QRectF& bounds) const override { return bounds.adjusted(0, 1, 0, -1); }
};
