#pragma once

#include <QLineEdit>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

class NumberFormatter;

// A text field with a formatter, as the platform's text field with its cell's formatter: it holds
// an object value, shows it through the formatter and, when editing ends, reads the typed text back
// through the formatter. Text the formatter refuses leaves the value as it was and shows it again.
class FormattedTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit FormattedTextField(QWidget* parent = nullptr);
    ~FormattedTextField() override;

    std::shared_ptr<NumberFormatter> formatter() const { return m_formatter; }
    void setFormatter(std::shared_ptr<NumberFormatter> formatter);
    // Reads typed text in the formatter's place, for a field that takes only part of what its
    // formatter reads: nothing leaves the value as it was and shows it again.
    using TextReader = std::function<std::optional<QVariant>(const QString& text)>;
    void setTextReader(TextReader reader) { m_textReader = std::move(reader); }

    QVariant objectValue() const { return m_objectValue; }
    void setObjectValue(const QVariant& objectValue);

    // Shows the value again, for a formatter whose format has changed.
    void updateDisplayedText();

Q_SIGNALS:
    void objectValueChanged();

private:
    void onEditingFinished();

    std::shared_ptr<NumberFormatter> m_formatter;
    TextReader m_textReader;
    QVariant m_objectValue;
};
