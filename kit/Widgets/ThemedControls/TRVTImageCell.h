#pragma once

#include "Controls/ImageCell.h"
#include "Themes/TRVThemedObject.h"

// An image cell whose image opacity follows its theme and its background style, for images on
// themed surfaces. A themed cell stretches its image to the frame, upright whichever way the
// painter's y axis runs. When its key names no theme it draws as the platform image cell does.
class TRVTImageCell : public ImageCell, public TRVThemedObject
{
public:
    static QString archiveName() { return QStringLiteral("TRVTImageCell"); }
    QString archiveClassName() const override { return archiveName(); }
    std::shared_ptr<Cell> copy() const override { return std::make_shared<TRVTImageCell>(*this); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    void drawInteriorWithFrame(QPainter& painter, const QRectF& cellFrame, QWidget* controlView) const override;
};
