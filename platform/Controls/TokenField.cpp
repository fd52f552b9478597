/*
 * A line edit that reports typing and Return to a weakly held delegate and exchanges its text with
 * a binding as "value". User edits reach the delegate through textChanged, while setValue mutes
 * that signal. Return never reaches QLineEdit: keyPressEvent reports it as a text change with a
 * line feed added to the field editor string.
 */
#include "Controls/TokenField.h"

#include <QKeyEvent>

const KeyValueTable& TokenField::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<TokenField>(KeyValueCoding::classKeyValueTable())
                                           .key(Binding::valueBinding, &TokenField::value, &TokenField::setValue)
                                           .build();
    return table;
}

const ExposedBindings& TokenField::classExposedBindings()
{
    static const ExposedBindings exposed(TRVBindable::classExposedBindings(), {Binding::valueBinding});
    return exposed;
}

TokenField::TokenField(QWidget* parent)
    : QLineEdit(parent)
{
    // textChanged also fires for setText, so the flag keeps a value set by setValue from being
    // reported as an edit.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (m_isSettingValue)
            return;
        if (const auto delegate = m_delegate.lock())
            delegate->controlTextDidChange(*this);
    });
    connect(this, &QLineEdit::editingFinished, this, [this] { textShouldEndEditing(); });
}

QStringList TokenField::objectValue() const
{
    QStringList tokens;
    // "a; b;;c " gives a, b and c.
    for (const QString& token : text().split(tokenSeparator)) {
        const QString trimmed = token.trimmed();
        if (!trimmed.isEmpty())
            tokens.append(trimmed);
    }
    return tokens;
}

QVariant TokenField::value() const
{
    return text();
}

void TokenField::setValue(const QVariant& value)
{
    QString shown;
    if (value.typeId() == QMetaType::QString) {
        shown = value.toString();
    } else if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        QStringList parts;
        // Elements that are not strings are skipped, so "a", 3, "b" shows as "a; b".
        for (const QVariant& element : value.toList())
            if (element.typeId() == QMetaType::QString)
                parts.append(element.toString());
        shown = parts.join(QStringLiteral("; "));
    }
    // Markers and other values show nothing.
    m_isSettingValue = true;
    setText(shown);
    m_isSettingValue = false;
}

QString TokenField::fieldEditorString() const
{
    return m_isReturnPending ? text() + QChar(u'\n') : text();
}

bool TokenField::textShouldEndEditing()
{
    // This only asks the delegate and leaves the focus alone; without a delegate the answer is
    // yes.
    if (const auto delegate = m_delegate.lock())
        return delegate->controlTextShouldEndEditing(*this);
    return true;
}

void TokenField::bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
                      const TRVBindingInfo& options)
{
    m_bindings.bind(binding, observedObject, keyPath, options);
}

void TokenField::unbind(const QString& binding)
{
    m_bindings.unbind(binding);
}

std::optional<TRVBindingInfo> TokenField::infoForBinding(const QString& binding) const
{
    return m_bindings.infoForBinding(binding);
}

void TokenField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Accepted so that Return does not travel on to a parent, such as a dialog with a default
    // button.
    event->accept();
    const auto delegate = m_delegate.lock();
    if (!delegate) {
        textShouldEndEditing();
        return;
    }
    // Raised only for this call, in which "a; b" reads as "a; b" plus a line feed. The delegate
    // may lower it sooner with insertNewline.
    m_isReturnPending = true;
    delegate->controlTextDidChange(*this);
    m_isReturnPending = false;
}
