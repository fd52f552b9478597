#pragma once

#include "Inspector/Fields/TRVTextViewInspectorField.h"

#include "Measurement/NumberFormatter.h"

// A field whose value the user edits as text in the inspector: it turns the value into the text
// shown (through its formatter when it has one) and typed text back into a value, validates the
// value as an e-mail address or a URL when asked, and writes the result back through "isValid".
class TRVTextViewInspectorTextField : public TRVTextViewInspectorField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorTextField)

    enum ValidationMethod : qint32 { NoValidation = 0, EMailAddressValidation = 1, URLValidation = 2 };

    TRVTextViewInspectorTextField();

    std::shared_ptr<TRVTextViewInspectorField> copy() const override;

    // The text shown for the value, or a null string for none. A list or set whose elements are
    // all one value becomes that value.
    QString displayStringForValue();
    // The value for typed text: none for the placeholder or the multiple-values text, else the
    // formatter's value, else the text.
    QVariant valueObjectForString(const QString& string) const;
    void valueDidChangedFromTextInspector() { validate(); }
    // A hook for kinds and clients; the text field has no completions.
    virtual QStringList completionsForPartialStringIndexOfSelectedItem(const QString& partialString,
                                                                       int* indexOfSelectedItem) const;

    void validate() override;
    void setValue(const QVariant& value) override;
    bool shouldBeVisibleWithEditableState(bool isEditable) const override;

    bool isMultipleValue() const;
    bool isValueEmpty() const;

    double overrideFontSizeWithPointSize() const { return m_overrideFontSizeWithPointSize; }
    void setOverrideFontSizeWithPointSize(double points) { m_overrideFontSizeWithPointSize = points; }
    bool supportTextCompletion() const { return m_supportTextCompletion; }
    void setSupportTextCompletion(bool support) { m_supportTextCompletion = support; }
    bool supportMultipleValues() const { return m_supportMultipleValues; }
    void setSupportMultipleValues(bool support) { m_supportMultipleValues = support; }
    // Formatters are shared read-only: the field never changes the one it is given.
    std::shared_ptr<const NumberFormatter> formatter() const { return m_formatter; }
    void setFormatter(const std::shared_ptr<const NumberFormatter>& formatter) { m_formatter = formatter; }
    qint32 validationMethod() const { return m_validationMethod; }
    void setValidationMethod(qint32 method) { m_validationMethod = method; }
    bool supportNewLine() const { return m_supportNewLine; }
    void setSupportNewLine(bool support) { m_supportNewLine = support; }

private:
    double m_overrideFontSizeWithPointSize = 0;
    bool m_supportTextCompletion = false;
    bool m_supportMultipleValues = false;
    std::shared_ptr<const NumberFormatter> m_formatter;
    qint32 m_validationMethod = NoValidation;
    bool m_supportNewLine = false;
};

// A text field for whole numbers: typed text is read leniently as an integer and shown without
// grouping or decimals; text that is no number stays a string value.
class TRVTextViewInspectorIntegerField : public TRVTextViewInspectorTextField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorIntegerField)

    void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                               const TRVTextViewInspectorFieldLabelPtr& label) override;

    // The one formatter every integer field uses, made on first use.
    static std::shared_ptr<const NumberFormatter> sharedIntegerFormatter();
};
