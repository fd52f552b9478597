#pragma once

#include "Bindings/Binding.h"
#include "KeyValueCoding/KeyValueCoding.h"

#include <QLineEdit>

#include <memory>

class TokenField;

// Told by a token field while the user edits it.
class TokenFieldDelegate
{
public:
    virtual ~TokenFieldDelegate() = default;
    // The edit ends (focus leaves the field, or the delegate ends it); the answer is not used to
    // keep the edit open.
    virtual bool controlTextShouldEndEditing(TokenField& field) = 0;
    // The text changed; during a Return its field editor string ends with a line feed.
    virtual void controlTextDidChange(TokenField& field) = 0;
};

// A line of tokens separated by ";", edited as text: a placeholder, a tooltip, with or without a
// border. Its "value" (a binding) shows a string, or a list as its elements joined by "; ".
// Return does not end the edit by itself: the delegate hears of a text with a line feed, as the
// platform's field editor reports it, and decides what to do.
class TokenField : public QLineEdit, public KeyValueCoding, public TRVBindable
{
    Q_OBJECT

public:
    STV_KEY_VALUE_CODING(TokenField)
    STV_EXPOSED_BINDINGS(TokenField)

    static inline const QString tokenSeparator = QStringLiteral(";");

    explicit TokenField(QWidget* parent = nullptr);

    // The tokens of the text: split at ";", trimmed, empty ones dropped.
    QStringList objectValue() const;
    QVariant value() const;
    void setValue(const QVariant& value);
    // The text the edit reports to the delegate: the text, and a line feed while Return is handled.
    QString fieldEditorString() const;
    // Drops a pending line feed (Return handled) without ending the edit.
    void insertNewline() { m_isReturnPending = false; }
    // Ends the edit: tells the delegate.
    bool textShouldEndEditing();

    bool isBordered() const { return hasFrame(); }
    void setBordered(bool bordered) { setFrame(bordered); }

    std::shared_ptr<TokenFieldDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(const std::shared_ptr<TokenFieldDelegate>& delegate) { m_delegate = delegate; }

    void bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
              const TRVBindingInfo& options = {});
    void unbind(const QString& binding);
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::weak_ptr<TokenFieldDelegate> m_delegate;
    bool m_isReturnPending = false;
    bool m_isSettingValue = false;
    Binding m_bindings{this};
};
