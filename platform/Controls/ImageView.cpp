#include "Controls/ImageView.h"

ImageView::ImageView(QWidget* parent)
    : Control(parent)
{
}

std::shared_ptr<ImageCell> ImageView::imageCell() const
{
    return std::dynamic_pointer_cast<ImageCell>(cell());
}

std::shared_ptr<Cell> ImageView::cellClass() const
{
    return std::make_shared<ImageCell>();
}

QSize ImageView::sizeHint() const
{
    const std::shared_ptr<ImageCell> cell = imageCell();
    const QSizeF size = cell ? cell->image().deviceIndependentSize() : QSizeF();
    const QRectF frame(QPointF(), size);
    // Room for the frame around the image.
    const QRectF inner = cell ? cell->drawingRectForBounds(frame) : frame;
    return (size + (frame.size() - inner.size())).toSize().expandedTo(QSize(16, 16));
}
