/*
 * Hosts a control for an inspector field and manages its lifetime, placement flags and visibility.
 * Initialization takes a given control or asks viewForField for one, then derives from it whether
 * the field is editable. Values the user enters travel through takeValueFromControl into the field
 * and on to the bound object. The control is held by a QPointer, so the field notices when someone
 * else deletes it.
 */
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"

#include "TRVNSObject_Extension.h"
#include "TRVNSString_Extension.h"

#include "Controls/DatePicker.h"
#include "Controls/LevelIndicator.h"

#include <QFrame>

const KeyValueTable& TRVTextViewInspectorViewField::classKeyValueTable()
{
    using F = TRVTextViewInspectorViewField;
    static const KeyValueTable table = KeyValueTable::Builder<F>(TRVTextViewInspectorField::classKeyValueTable())
                                           .key(QStringLiteral("isEnabled"), &F::isEnabled, &F::setIsEnabled)
                                           .build();
    return table;
}

TRVTextViewInspectorViewField::~TRVTextViewInspectorViewField()
{
    // The QPointer is null if the control has already been deleted elsewhere, and deleting null
    // does nothing.
    delete m_view;
}

void TRVTextViewInspectorViewField::initWithIdentifierFieldViewPlaceholderAndLabel(
    const QString& identifier, QWidget* view, const QString& placeholder,
    const TRVTextViewInspectorFieldLabelPtr& label)
{
    TRVTextViewInspectorField::initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);
    // The virtual call reaches a subclass's viewForField because it happens here, after
    // construction. Both sources may yield null, which leaves a field without a control.
    setView(view ? view : viewForField());
    // Controls the user edits in place make the field editable.
    if (const auto* indicator = qobject_cast<LevelIndicator*>(m_view); indicator && indicator->isEditable())
        setEditable(true);
    else if (const auto* picker = qobject_cast<DatePicker*>(m_view); picker && !picker->isReadOnly())
        setEditable(true);
    // Subclasses that want other values set them after this initializer returns, or they are
    // overwritten here.
    m_viewShouldNotShowAtAttachmentPosition = false;
    m_viewWidthShouldBeAdjusted = false;
}

void TRVTextViewInspectorViewField::initWithIdentifierPlaceholderAndLabel(
    const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)
{
    initWithIdentifierFieldViewPlaceholderAndLabel(identifier, nullptr, placeholder, label);
}

std::shared_ptr<TRVTextViewInspectorViewField> TRVTextViewInspectorViewField::viewFieldWithIdentifierFieldViewAndLabel(
    const QString& identifier, QWidget* view, const TRVTextViewInspectorFieldLabelPtr& label)
{
    auto field = std::make_shared<TRVTextViewInspectorViewField>();
    field->initWithIdentifierFieldViewPlaceholderAndLabel(identifier, view, QString(), label);
    return field;
}

std::shared_ptr<TRVTextViewInspectorViewField> TRVTextViewInspectorViewField::separatorField()
{
    return separatorFieldWithIdentifier(TRVNSStringExtension::timeStampForFileOperation());
}

std::shared_ptr<TRVTextViewInspectorViewField> TRVTextViewInspectorViewField::separatorFieldWithIdentifier(
    const QString& identifier)
{
    auto* rule = new QFrame;
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(0, 0, 100, 1);
    rule->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto field = viewFieldWithIdentifierFieldViewAndLabel(identifier, rule, nullptr);
    // A separator has no value to show; this mark keeps it visible when the inspector is not
    // editable.
    field->setSeparator(true);
    return field;
}

std::shared_ptr<TRVTextViewInspectorField> TRVTextViewInspectorViewField::copy() const
{
    // The cast relies on the base copy making an object of this class or a subclass. Just the
    // flags are carried over here, not the control, which has one owning field.
    auto copy = std::static_pointer_cast<TRVTextViewInspectorViewField>(TRVTextViewInspectorField::copy());
    copy->m_viewShouldAlwaysBeVisible = m_viewShouldAlwaysBeVisible;
    copy->m_viewShouldNotShowAtAttachmentPosition = m_viewShouldNotShowAtAttachmentPosition;
    copy->m_viewWidthShouldBeAdjusted = m_viewWidthShouldBeAdjusted;
    return copy;
}

bool TRVTextViewInspectorViewField::shouldBeVisibleWithEditableState(bool isEditable) const
{
    if (!TRVTextViewInspectorField::shouldBeVisibleWithEditableState(isEditable))
        return false;
    // When not editable, a field needs replacement text or the separator mark to stay visible,
    // unless it is set to be always visible. The base class's refusal above outranks all of these.
    if (m_viewShouldAlwaysBeVisible || isEditable)
        return true;
    return !notEditableReplacementString().isEmpty() || isSeparator();
}

void TRVTextViewInspectorViewField::setDelegate(const std::shared_ptr<TRVTextViewInspectorFieldDelegate>& delegate)
{
    // None of the hosted controls takes a delegate of its own.
    TRVTextViewInspectorField::setDelegate(delegate);
}

void TRVTextViewInspectorViewField::setIsEnabled(bool isEnabled)
{
    // The flag is kept even when there is no control to enable.
    setEnabled(isEnabled);
    if (m_view)
        m_view->setEnabled(isEnabled);
}

void TRVTextViewInspectorViewField::setView(QWidget* view)
{
    // Without this test, setting the same control again would delete it and then lose it.
    if (m_view == view)
        return;
    delete m_view;
    m_view = view;
}

void TRVTextViewInspectorViewField::takeValueFromControl(const QVariant& value)
{
    // The field holds the new value before it is propagated, so an observer that reads the field
    // back finds it up to date.
    setValue(value);
    TRVNSObjectExtension::propagateValueForBinding(*this, value, QStringLiteral("value"));
}

std::weak_ptr<TRVTextViewInspectorViewField> TRVTextViewInspectorViewField::weakSelf()
{
    // Needs a field held by a shared_ptr. The weak result lets a holder refer to the field without
    // keeping it alive.
    return std::static_pointer_cast<TRVTextViewInspectorViewField>(shared_from_this());
}
