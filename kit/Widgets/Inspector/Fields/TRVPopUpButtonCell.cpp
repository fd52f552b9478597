#include "Inspector/Fields/TRVPopUpButtonCell.h"

QRectF TRVPopUpButtonCell::titleRectForBounds(const QRectF& bounds) const
{
    QRectF rect = PopUpButtonCell::titleRectForBounds(bounds);
    rect.moveLeft(rect.x() - 2);
    rect.setWidth(rect.width() + 6 + (isBordered() ? 0 : 4));
    if (image().isNull())
        return rect;
    switch (imagePosition()) {
    case ImageRight:
        if (alignment() & Qt::AlignRight)
            rect.moveLeft(rect.x() - 3);
        break;
    case ImageLeft:
    case NoImage: rect.moveLeft(rect.x() + 2); break;
    default: break;
    }
    return rect;
}
