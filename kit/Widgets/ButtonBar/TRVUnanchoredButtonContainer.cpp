/*
 * Evens out the height of its child widgets on waking and archives itself as a plain view.
 */
#include "ButtonBar/TRVUnanchoredButtonContainer.h"

#include "Widgets/Views/TRVViewCoding.h"

TRVUnanchoredButtonContainer::TRVUnanchoredButtonContainer(QWidget* parent)
    : QWidget(parent)
{
}

void TRVUnanchoredButtonContainer::awakeFromNib()
{
    for (QObject* child : children()) {
        // The list of children also holds objects that are no widgets, such as layouts, and may
        // hold dialogs, which are windows of their own and keep their size.
        if (auto* view = qobject_cast<QWidget*>(child); view && !view->isWindow())
            view->resize(view->width(), 22);
    }
}

void TRVUnanchoredButtonContainer::encodeWithCoder(KeyedArchiver& coder) const
{
    TRVViewCoding::encodeViewWithCoder(*this, coder);
}

KeyedObject TRVUnanchoredButtonContainer::initWithCoder(KeyedUnarchiver& coder)
{
    auto container = std::make_shared<TRVUnanchoredButtonContainer>();
    TRVViewCoding::decodeViewWithCoder(*container, coder);
    return container;
}
