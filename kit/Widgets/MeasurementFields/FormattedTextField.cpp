/*
 * Keeps an object value apart from the text that shows it. A new value or formatter is put on show
 * by updateDisplayedText; the end of editing goes the other way, from text to value.
 */
#include "MeasurementFields/FormattedTextField.h"

#include "Measurement/NumberFormatter.h"

FormattedTextField::FormattedTextField(QWidget* parent)
    : QLineEdit(parent)
{
    connect(this, &QLineEdit::editingFinished, this, &FormattedTextField::onEditingFinished);
}

FormattedTextField::~FormattedTextField() = default;

void FormattedTextField::setFormatter(std::shared_ptr<NumberFormatter> formatter)
{
    m_formatter = std::move(formatter);
    updateDisplayedText();
}

void FormattedTextField::setObjectValue(const QVariant& objectValue)
{
    m_objectValue = objectValue;
    updateDisplayedText();
}

void FormattedTextField::updateDisplayedText()
{
    if (m_formatter)
        setText(m_formatter->stringForObjectValue(m_objectValue));
    else
        setText(m_objectValue.toString());
}

void FormattedTextField::onEditingFinished()
{
    QVariant value = text();
    // The text reader comes before the formatter. With neither set, the typed text itself becomes
    // the value.
    if (m_textReader) {
        const std::optional<QVariant> read = m_textReader(text());
        if (!read) {
            updateDisplayedText();
            return;
        }
        value = *read;
    } else if (m_formatter && !m_formatter->getObjectValueForStringErrorDescription(&value, text(), nullptr)) {
        updateDisplayedText();
        return;
    }
    m_objectValue = value;
    // Replaces the typed text with the formatter's form of the value before listeners are told.
    // setText does not emit editingFinished, so this cannot start another round.
    updateDisplayedText();
    Q_EMIT objectValueChanged();
}
