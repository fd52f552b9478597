/*
 * Ties one inspector control to a key path of the model in both directions. Values are shown by
 * refresh(), which reads the binding and calls showValue(); a user's change comes from the
 * control's signal to userChanged(), which reads controlValue(), propagates it, runs the action
 * and refreshes. The kind of control is found by casts in each method, so a new kind needs its
 * branch in the constructor, in showValue() and in controlValue(). Typed text carries a user-edit
 * mark until editing ends, and a refresh leaves a field so marked alone.
 */
#include "Documents/InspectorBinding.h"

#include "Application/PreferencePanels/PresetComboBox.h"
#include "Controls/STVColorWell.h"
#include "Bindings/BindingMarker.h"
#include "Bundle/Bundle.h"
#include "LabelColors/TRVColorLabelWidget.h"
#include "Measurement/TRVAppMeasurementNumberFormatter.h"
#include "TRVNSObject_Extension.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

InspectorBinding::InspectorBinding(QWidget* control, const QVariant& observedObject, const QString& keyPath,
                                   std::shared_ptr<TRVAppMeasurementNumberFormatter> formatter, PresetComboBox* presets,
                                   LengthRange range)
    : m_control(control)
    , m_formatter(std::move(formatter))
    , m_presets(presets)
    , m_range(range)
{
    Q_ASSERT(control);
    bind(valueBinding, observedObject, keyPath);
    if (auto* label = qobject_cast<TRVColorLabelWidget*>(control)) {
        // The picker writes its label through its own binding at each step of a drag.
        label->bind(valueBinding, observedObject, keyPath);
        // The picker has written the label by itself, so userChanged() is bypassed: the action
        // alone is left to run, and m_lastChangeWasTaken keeps its value.
        connect(label, &TRVColorLabelWidget::actionSent, this, [this] {
            if (m_action)
                m_action();
        });
    } else if (auto* checkBox = qobject_cast<QCheckBox*>(control)) {
        // clicked() comes from the user and not from setCheckState(), so showValue() cannot start
        // a write-back.
        connect(checkBox, &QCheckBox::clicked, this, &InspectorBinding::userChanged);
    } else if (auto* well = qobject_cast<STVColorWell*>(control)) {
        connect(well, &STVColorWell::colorChanged, this, &InspectorBinding::userChanged);
    } else if (m_presets) {
        m_presets->onUserChange(this, [this] { userChanged(); });
    } else if (auto* field = qobject_cast<QLineEdit*>(control); field && m_formatter) {
        PresetComboBox::markUserEdits(field);
        // Qt sends editingFinished also when the focus leaves a field in which nothing was typed.
        // The mark tells the two apart, so that tabbing through the fields writes nothing.
        connect(field, &QLineEdit::editingFinished, this, [this, field] {
            if (PresetComboBox::takeUserEdit(field))
                userChanged();
        });
    }
}

InspectorBinding::~InspectorBinding()
{
    unbindValue();
}

// The label picker holds a second binding of its own to the same key path, made in the
// constructor; both have to end together.
void InspectorBinding::unbindValue()
{
    unbind(valueBinding);
    if (auto* label = qobject_cast<TRVColorLabelWidget*>(m_control))
        label->unbind(valueBinding);
}

QString InspectorBinding::placeholderForMarker(const QVariant& marker)
{
    static const QString table = QStringLiteral("DocumentStrings");
    switch (BindingMarkers::kindOf(marker)) {
    case BindingMarker::MultipleValues:
        return Bundle::mainBundle().localizedString(QStringLiteral("BindingMultipleValues"), table);
    case BindingMarker::NoSelection:
        return Bundle::mainBundle().localizedString(QStringLiteral("BindingNoSelection"), table);
    case BindingMarker::NotApplicable:
        return Bundle::mainBundle().localizedString(QStringLiteral("BindingNotApplicable"), table);
    case BindingMarker::Null:
        return {};
    }
    return {};
}

void InspectorBinding::refresh()
{
    // The pointer is a QPointer: it turns null when the window takes the control with it, while
    // this object may live on.
    if (!m_control)
        return;
    if (const std::optional<QVariant> value = boundValue(valueBinding))
        showValue(*value);
}

void InspectorBinding::showValue(const QVariant& value)
{
    const bool isMarker = BindingMarkers::isMarker(value);
    const QString placeholder = isMarker ? placeholderForMarker(value) : QString();
    if (auto* label = qobject_cast<TRVColorLabelWidget*>(m_control)) {
        label->setValue(value);   // a marker is no label: no slot shows
        label->update();
    } else if (auto* checkBox = qobject_cast<QCheckBox*>(m_control)) {
        // The third state is offered only while a marker shows. A click on the partly checked box
        // moves it to checked, which userChanged() then writes to the entries as true.
        checkBox->setTristate(isMarker);
        checkBox->setCheckState(isMarker ? Qt::PartiallyChecked : value.toBool() ? Qt::Checked : Qt::Unchecked);
    } else if (auto* well = qobject_cast<STVColorWell*>(m_control)) {
        if (isMarker || !value.canConvert<QColor>())
            well->setNoColor();
        else
            well->setColor(PlatformColor::fromColor(value.value<QColor>()));
    } else if (m_presets) {
        // Text the user is typing stays until the box's editing ends.
        if (QComboBox* comboBox = m_presets->comboBox(); comboBox && PresetComboBox::hasUserEdit(comboBox->lineEdit()))
            return;
        m_presets->reload();
        m_presets->showValue(isMarker ? QVariant() : value, placeholder);
    } else if (auto* field = qobject_cast<QLineEdit*>(m_control)) {
        if (PresetComboBox::hasUserEdit(field))
            return;
        const QString text = isMarker ? QString() : textForValue(value);
        // The blocker keeps textChanged from reaching listeners for a text that the model, not the
        // user, put there. An equal text is not set again, so the cursor stays where it is.
        const QSignalBlocker blocker(field);
        if (field->text() != text) {
            field->setText(text);
            field->setCursorPosition(0);   // a long text shows its start
        }
        field->setPlaceholderText(placeholder);
    }
}

QLineEdit* InspectorBinding::textField() const
{
    if (m_presets)
        return m_presets->comboBox() ? m_presets->comboBox()->lineEdit() : nullptr;
    auto* field = qobject_cast<QLineEdit*>(m_control);
    return field && m_formatter ? field : nullptr;
}

bool InspectorBinding::commitEditing()
{
    QLineEdit* field = textField();
    if (!PresetComboBox::hasUserEdit(field))
        return true;
    // Text that reads as the field shows the entries' own value is no new length, whatever the
    // field's range: a file may hold a length the field would not take from the user.
    if (const std::optional<QVariant> bound = boundValue(valueBinding);
        bound && !BindingMarkers::isMarker(*bound) && field->text() == textForValue(*bound)) {
        PresetComboBox::clearUserEdit(field);
        return true;
    }
    // An emptied field holds nothing to lose; it shows the bound value again, as after Return.
    if (!controlValue() && !field->text().trimmed().isEmpty())
        return false;
    // The same signal as Return, so that the combo box matches its items as it does then.
    Q_EMIT field->editingFinished();
    return true;
}

QString InspectorBinding::textForValue(const QVariant& value) const
{
    if (m_presets)
        return m_presets->textForValue(value);
    return m_formatter ? m_formatter->stringForObjectValue(value) : value.toString();
}

void InspectorBinding::endEditingBeforeOtherContent()
{
    if (!commitEditing())
        PresetComboBox::clearUserEdit(textField());
}

// No value means that nothing may be written. A check box or colour well gives a value whatever it
// shows; a read-only field without a formatter gives none.
std::optional<QVariant> InspectorBinding::controlValue() const
{
    if (auto* checkBox = qobject_cast<QCheckBox*>(m_control))
        return QVariant(checkBox->checkState() == Qt::Checked);
    if (auto* well = qobject_cast<STVColorWell*>(m_control))
        return QVariant(well->color().color());
    if (m_presets) {
        if (const std::optional<float> points = m_presets->value())
            return QVariant(*points);
        return std::nullopt;
    }
    if (auto* field = qobject_cast<QLineEdit*>(m_control); field && m_formatter) {
        if (const std::optional<float> points = PresetComboBox::readLength(*m_formatter, field->text(), m_range))
            return QVariant(*points);
        return std::nullopt;
    }
    return std::nullopt;
}

void InspectorBinding::userChanged()
{
    if (!m_control || !isBound(valueBinding))
        return;
    const std::optional<QVariant> value = controlValue();
    // Noted before refresh(), which puts the bound value back over the refused text and so removes
    // the trace of it.
    m_lastChangeWasTaken = value.has_value();
    if (!value) {
        refresh();
        return;
    }
    // The model is written first, since the action may read it.
    TRVNSObjectExtension::propagateValueForBinding(*this, *value, valueBinding);
    if (m_action)
        m_action();
    // A value the model did not take (a nil, a length out of range) shows as the model has it.
    refresh();
}
