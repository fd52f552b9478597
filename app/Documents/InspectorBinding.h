#pragma once

#include "Application/PreferencePanels/PresetComboBox.h"
#include "Bindings/Binding.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class TRVAppMeasurementNumberFormatter;

// One inspector control whose "value" is bound to a key path of the inspected-objects controller.
// Each refresh shows the bound value, or the marker's look: a check box partly checked, a field or
// combo box empty with the marker's text as placeholder, a colour well without colour, the label
// picker with no slot. A user's change is written back through the binding, then the control's
// action runs. Length fields and combo boxes show and read lengths through their unit formatter;
// text that holds no number, or a length outside the field's range, writes nothing and the control
// shows the bound value again.
class InspectorBinding : public QObject, public Binding
{
    Q_OBJECT

public:
    // Check boxes, colour wells (STVColorWell), the label picker (TRVColorLabelWidget), length
    // fields (a QLineEdit with a formatter, taking the lengths of the range), read-only text fields
    // (without one) and preset combo boxes (presets given, with their own range).
    InspectorBinding(QWidget* control, const QVariant& observedObject, const QString& keyPath,
                     std::shared_ptr<TRVAppMeasurementNumberFormatter> formatter = nullptr,
                     PresetComboBox* presets = nullptr, LengthRange range = LengthRange::Any);
    ~InspectorBinding() override;

    QWidget* control() const { return m_control; }
    // The unit formatter of a length field or preset box; null for the other controls.
    const std::shared_ptr<TRVAppMeasurementNumberFormatter>& formatter() const { return m_formatter; }
    // Runs after each write-back of a user's change.
    void setAction(std::function<void()> action) { m_action = std::move(action); }
    // Whether the last user's change was written (false after text that holds no length the
    // control takes).
    bool lastChangeWasTaken() const { return m_lastChangeWasTaken; }

    // The text field of a length field or a preset box, whose typed text is taken only when
    // editing ends; null for the other controls.
    QLineEdit* textField() const;
    // Ends an edit in progress in the text field as Return would. False, with the text left as
    // typed, when the text holds no length the control takes: Return would throw it away. Text
    // that reads as the control shows the bound value ends the edit and writes nothing.
    bool commitEditing();
    // Ends an edit in progress before the control shows other entries: the text goes to the
    // entries it was typed for, or, when it holds no length the control takes, is given up as
    // Return gives it up.
    void endEditingBeforeOtherContent();

    void refresh();
    // Ends the binding; the control then keeps what it shows and writes nothing.
    void unbindValue();

    // The marker's text for fields: "Multiple values", "No selection" or "Not applicable".
    static QString placeholderForMarker(const QVariant& marker);

private:
    void userChanged();
    // The value the control holds for writing; nothing for text that holds no length it takes.
    std::optional<QVariant> controlValue() const;
    void showValue(const QVariant& value);
    // What the control shows for a bound value that is no marker.
    QString textForValue(const QVariant& value) const;

    QPointer<QWidget> m_control;
    std::shared_ptr<TRVAppMeasurementNumberFormatter> m_formatter;
    PresetComboBox* m_presets = nullptr;
    LengthRange m_range = LengthRange::Any;
    std::function<void()> m_action;
    bool m_lastChangeWasTaken = true;
};
