#pragma once

#include "Inspector/Fields/TRVTextViewInspectorCompoundField.h"

#include <QUrl>

#include <optional>

class TRVTextViewInspectorSmallButtonField;
class TRVTextViewInspectorTextField;

// What the e-mail and URL fields share: a text field for the address and a small button beside it
// that opens the address, enabled while the address validates. Made from a property name, the
// field holds the two sub-fields; without them its button action only beeps.
class TRVTextViewInspectorAddressField : public TRVTextViewInspectorCompoundField
{
public:
    STV_KEY_VALUE_CODING(TRVTextViewInspectorAddressField)

    // The compound with its text field (index 0) and button (index 1).
    void initWithPropertyNameOfEntity(const QString& propertyName,
                                      const std::shared_ptr<const EntityDescription>& entity);
    // Binds the text field's "value"; nothing without the sub-fields.
    void bindAddressFieldToObject(const QVariant& object, const QString& keyPath);
    // Opens the text field's one address, or beeps when there is none to open.
    void openAddressAction();
    bool shouldBeVisibleWithEditableState(bool isEditable) const override;

    std::shared_ptr<TRVTextViewInspectorTextField> textField() const;
    std::shared_ptr<TRVTextViewInspectorSmallButtonField> buttonField() const;

protected:
    virtual qint32 validationMethod() const = 0;
    virtual QString buttonImageName() const = 0;
    // The URL that opens an address (not blank); none when it makes no URL.
    virtual std::optional<QUrl> urlForAddress(const QString& address) const = 0;
};

// An e-mail address whose button writes a new mail to it.
class TRVTextViewInspectorEmailField : public TRVTextViewInspectorAddressField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorEmailField)

    void bindEmailFieldToObjectWithKeyPath(const QVariant& object, const QString& keyPath)
    {
        bindAddressFieldToObject(object, keyPath);
    }
    void writeEmailAction() { openAddressAction(); }

    // "mailto:" with the address as the URL's path, so that "?" and "#" in it are escaped and no
    // header field (a body, an attachment) can follow the address.
    static QUrl mailURLForAddress(const QString& address);

protected:
    qint32 validationMethod() const override;
    QString buttonImageName() const override { return QStringLiteral("WriteEMailImage"); }
    std::optional<QUrl> urlForAddress(const QString& address) const override;
};

// A web address whose button opens it in the browser; "http://" goes in front of one without "://".
class TRVTextViewInspectorURLField : public TRVTextViewInspectorAddressField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorURLField)

    void bindURLFieldToObjectWithKeyPath(const QVariant& object, const QString& keyPath)
    {
        bindAddressFieldToObject(object, keyPath);
    }
    void openURLAction() { openAddressAction(); }

protected:
    qint32 validationMethod() const override;
    QString buttonImageName() const override { return QStringLiteral("VisitUrlImage"); }
    std::optional<QUrl> urlForAddress(const QString& address) const override;
};
