#pragma once

#include "Inspector/Fields/TRVTextViewInspectorViewField.h"

#include "Bindings/ArrayController.h"

class PopUpButton;

// What the language and country fields share: a pop-up over the field's entries, filled and kept
// in step through an array controller and the pop-up's content bindings. The value is the chosen
// entry's identifier string.
class TRVTextViewInspectorLocalePopUpField : public TRVTextViewInspectorViewField
{
public:
    STV_KEY_VALUE_CODING(TRVTextViewInspectorLocalePopUpField)

    void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                               const TRVTextViewInspectorFieldLabelPtr& label) override;
    // Selects the entry for a string or a list of strings, then holds the value.
    void setValue(const QVariant& value) override;
    // The replacement text when one is set, else the pop-up's title.
    QString notEditableReplacementString() const override;
    // The pop-up's action: the chosen entry's identifier becomes the value and goes to the model.
    void popUpButtonChanged();

    std::shared_ptr<ArrayController> controller() const { return m_controller; }
    PopUpButton* popUpButton() const;

protected:
    // The entries as the controller holds them (kvcVariant).
    virtual QVariantList entryObjects() const = 0;
    virtual void setSupportedEntries() = 0;
    // The identifier of an entry object; empty for anything else.
    virtual QString identifierOfEntry(const QVariant& entry) const = 0;
    // How a looked-up string is compared with identifiers (the country field uses capitals).
    virtual QString normalizedIdentifier(const QString& identifier) const { return identifier; }
    // The current language's (country's) code, the fallback for an unknown identifier.
    virtual QString currentCode() const = 0;
    // The controller's content follows the entries.
    void entriesDidChange();

private:
    QWidget* viewForField() override;
    // The index of the entry for a string: the last with that identifier, else the current code's,
    // else the first; -1 for an empty list.
    qsizetype indexOfEntryForString(const QString& string) const;
    void showTitle(const QString& title, bool isEnabled);
    void removeShownTitle();

    std::shared_ptr<ArrayController> m_controller;
    // The title item shown for multiple values or no selection; not one of the entries.
    bool m_showsTitleItem = false;
};
