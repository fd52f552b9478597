/*
 * Wraps a small image button that acts for its client and carries no value of its own. A click
 * calls the stored action with the stored target and the button; both may be set or replaced at
 * any time, as they are read at the click.
 */
#include "Inspector/Fields/TRVTextViewInspectorSmallButtonField.h"

#include "Controls/Button.h"

const KeyValueTable& TRVTextViewInspectorSmallButtonField::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<TRVTextViewInspectorSmallButtonField>(
                                           TRVTextViewInspectorViewField::classKeyValueTable())
                                           .build();
    return table;
}

QWidget* TRVTextViewInspectorSmallButtonField::viewForField()
{
    auto* button = new Button;
    const std::shared_ptr<ButtonCell> cell = button->buttonCell();
    cell->setBezelStyle(ButtonCell::RegularSquareBezelStyle);
    cell->setButtonType(ButtonCell::MomentaryPushInButton);
    cell->setImagePosition(ButtonCell::ImageOnly);
    cell->setBordered(false);
    cell->setControlSize(Cell::RegularControlSize);
    button->setFixedSize(14, 18);
    QObject::connect(button, &Control::actionSent, button, [this, button] {
        // The target is held by QPointer, which becomes null when the object is destroyed, so a
        // click after that, or before both are set, does nothing.
        if (m_target && m_action)
            m_action(m_target, button);
    });
    return button;
}

void TRVTextViewInspectorSmallButtonField::initWithIdentifierPlaceholderAndLabel(
    const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)
{
    TRVTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    setViewWidthShouldBeAdjusted(false);
}

void TRVTextViewInspectorSmallButtonField::setImage(const QImage& image)
{
    // The image is kept by the button's cell alone; without a button the call has no effect.
    if (auto* button = qobject_cast<Button*>(view())) {
        button->buttonCell()->setImage(image);
        button->update();
    }
}

void TRVTextViewInspectorSmallButtonField::setTarget(QObject* target)
{
    m_target = target;
}

void TRVTextViewInspectorSmallButtonField::setAction(const TRVAction& action)
{
    m_action = action;
}
