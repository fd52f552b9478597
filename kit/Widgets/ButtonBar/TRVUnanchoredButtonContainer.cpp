#include "ButtonBar/TRVUnanchoredButtonContainer.h"

TRVUnanchoredButtonContainer::TRVUnanchoredButtonContainer(QWidget* parent)
    : QWidget(parent)
{
}

void TRVUnanchoredButtonContainer::awakeFromNib()
{
    for (QObject* child : children()) {
        if (auto* view = qobject_cast<QWidget*>(child); view && !view->isWindow())
            view->resize(view->width(), 22);
    }
}
