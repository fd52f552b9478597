#pragma once

#include "Controls/Control.h"
#include "Controls/ImageCell.h"

// An image drawn by an image cell; a click sends the action once.
class ImageView : public Control
{
    Q_OBJECT

public:
    explicit ImageView(QWidget* parent = nullptr);

    std::shared_ptr<ImageCell> imageCell() const;
    QSize sizeHint() const override;

protected:
    std::shared_ptr<Cell> cellClass() const override;
};
