#pragma once

#include "ButtonBar/TRVAnchoredButtonCell.h"
#include "Controls/PopUpButtonCell.h"

// A pop-up or pull-down cell for the anchored button bar: the anchored button's bezel, title and
// pressed overlay, and the menu arrow of "ButtonBarPullDownArrow.pdf" tinted to the state's image
// colour: one arrow for a pull-down, the arrow and its mirror image for a pop-up.
class TRVAnchoredPopUpButtonCell : public PopUpButtonCell
{
public:
    static constexpr double arrowInset = double(11.0f);

    static QString archiveName() { return QStringLiteral("TRVAnchoredPopUpButtonCell"); }
    QString archiveClassName() const override { return archiveName(); }
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVAnchoredPopUpButtonCell>(*this); }
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    // The anchored button's resources; the arrow image, null when the artwork is missing.
    static const TRVAnchoredButtonCell::Resources& resources();
    static QImage pullDownArrow();

    ControlSize controlSize() const override { return SmallControlSize; }
    void setControlSize(ControlSize) override { }

    void drawWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    QRectF highlightRectForBounds(const QRectF& bounds) const override { return bounds; }
    void drawBorderAndBackgroundWithFrame(QPainter& painter, const QRectF& cellFrame,
                                          QWidget* controlView) const override;
    void drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
    // The arrow (y down in the frame); its light shadow ends with it.
    void drawArrowInFrame(QPainter& painter, const QRectF& frame) const;
    void drawImageWithFrame(QPainter& painter, const QRectF& frame) const;

    PlatformColor textColor() const;
    PlatformColor imageColor() const;
    TextAttributes titleAttributes() const override;
    QRectF titleRectForBounds(const QRectF& bounds) const override;
    QRectF imageRectForBounds(const QRectF& bounds) const override;
};
