/*
 * Combines a text field holding an address with a small button that opens it. Initialisation adds
 * the text field first and the button second, and the accessors find them by that position. A
 * click reads the text field's value, and the subclass turns it into a URL, for mail or for the
 * web, which goes to the desktop's handler. The subclasses also choose how the text is validated,
 * and that validity enables the button.
 */
#include "Inspector/Fields/TRVTextViewInspectorAddressField.h"

#include "Inspector/Fields/TRVInspectorFieldValue.h"
#include "Inspector/Fields/TRVTextViewInspectorSmallButtonField.h"
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Preferences/TRVNamedImage.h"

#include "TRVNSString_Extension.h"

#include "Controls/Beep.h"

#include <QDesktopServices>

const KeyValueTable& TRVTextViewInspectorAddressField::classKeyValueTable()
{
    // The table is built once, on first use, on top of the parent class's table. This class adds
    // no keys of its own; the two subclasses do the same one level further down.
    static const KeyValueTable table = KeyValueTable::Builder<TRVTextViewInspectorAddressField>(
                                           TRVTextViewInspectorCompoundField::classKeyValueTable())
                                           .build();
    return table;
}

const KeyValueTable& TRVTextViewInspectorEmailField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVTextViewInspectorEmailField>(TRVTextViewInspectorAddressField::classKeyValueTable())
            .build();
    return table;
}

const KeyValueTable& TRVTextViewInspectorURLField::classKeyValueTable()
{
    static const KeyValueTable table =
        KeyValueTable::Builder<TRVTextViewInspectorURLField>(TRVTextViewInspectorAddressField::classKeyValueTable())
            .build();
    return table;
}

// Call this on an object already owned by a shared_ptr and fully constructed: weak_from_this is
// empty otherwise, which would leave the button without effect, and the validation method and
// image name come from virtual methods.
void TRVTextViewInspectorAddressField::initWithPropertyNameOfEntity(
    const QString& propertyName, const std::shared_ptr<const EntityDescription>& entity)
{
    // The compound has no label or placeholder of its own: the text field carries them.
    initWithIdentifierPlaceholderAndLabel(propertyName, QString(), nullptr);
    setEntity(entity);

    auto text = TRVTextViewInspectorTextField::fieldWithPropertyNameOfEntity(propertyName, entity);
    text->setShouldAppendNewline(false);
    text->setValidationMethod(validationMethod());
    // The text field has to be added before the button, because textField() takes the first field
    // and buttonField() the second.
    addField(text);

    auto button = TRVTextViewInspectorSmallButtonField::fieldWithIdentifierAndLabel(QStringLiteral("button"), nullptr);
    button->setImage(TRVNamedImage::imageNamed(buttonImageName()));
    button->setTarget(button->view());
    // The compound holds the button and the button holds this action, so a strong reference would
    // form a cycle and keep them all alive. Once the compound is gone, the lock yields null and a
    // click does nothing.
    const std::weak_ptr<TRVTextViewInspectorField> compound = weak_from_this();
    button->setAction([compound](QObject*, QWidget*) {
        if (const auto self = std::static_pointer_cast<TRVTextViewInspectorAddressField>(compound.lock()))
            self->openAddressAction();
    });
    button->setViewShouldAlwaysBeVisible(true);
    // The button follows the text field's validity from here on, without further calls.
    button->bind(QStringLiteral("isEnabled"), kvcVariant(text), QStringLiteral("isValid"));
    addField(button);
}

std::shared_ptr<TRVTextViewInspectorTextField> TRVTextViewInspectorAddressField::textField() const
{
    const QList<TRVTextViewInspectorFieldPtr> fields = allFields();
    // Null before initialisation, when there are no fields yet, so callers test the result.
    return fields.isEmpty() ? nullptr : std::dynamic_pointer_cast<TRVTextViewInspectorTextField>(fields.first());
}

std::shared_ptr<TRVTextViewInspectorSmallButtonField> TRVTextViewInspectorAddressField::buttonField() const
{
    const QList<TRVTextViewInspectorFieldPtr> fields = allFields();
    return fields.size() < 2 ? nullptr : std::dynamic_pointer_cast<TRVTextViewInspectorSmallButtonField>(fields.at(1));
}

void TRVTextViewInspectorAddressField::bindAddressFieldToObject(const QVariant& object, const QString& keyPath)
{
    // Binds the inner text field rather than the compound. Before initialisation there is no text
    // field and the call does nothing.
    if (const auto text = textField())
        text->bind(QStringLiteral("value"), object, keyPath);
}

void TRVTextViewInspectorAddressField::openAddressAction()
{
    using namespace TRVInspectorFieldValue;
    // No value, or several differing ones, leaves no single address to open, so the beep at the
    // end answers the click.
    if (const auto text = textField(); text && text->valueState() == OneValue) {
        QVariant address = text->value();
        if (isOrderedList(address))
            address = elements(address).value(0);
        // Trimming serves only to detect blank text; the address is passed on untrimmed.
        if (address.typeId() == QMetaType::QString && !address.toString().trimmed().isEmpty()) {
            // A text that makes no URL is not opened.
            if (const std::optional<QUrl> url = urlForAddress(address.toString()))
                QDesktopServices::openUrl(*url);
            // Returning here skips the beep, also when the text made no URL.
            return;
        }
    }
    Beep::beep();
}

bool TRVTextViewInspectorAddressField::shouldBeVisibleWithEditableState(bool isEditable) const
{
    if (!TRVTextViewInspectorCompoundField::shouldBeVisibleWithEditableState(isEditable))
        return false;
    const auto text = textField();
    if (isEditable || !text)
        return true;
    // When not editable, a field with neither a value nor replacement text is hidden. While
    // editable it stays visible even if empty, so that an address can be entered.
    return text->valueState() != NoValue || !text->notEditableReplacementString().isEmpty();
}

qint32 TRVTextViewInspectorEmailField::validationMethod() const
{
    return TRVTextViewInspectorTextField::EMailAddressValidation;
}

QUrl TRVTextViewInspectorEmailField::mailURLForAddress(const QString& address)
{
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    // Decoded mode takes the address literally: a "%" is encoded as %25, and a "?" stays part of
    // the path instead of starting a query.
    url.setPath(address, QUrl::DecodedMode);
    return url;
}

std::optional<QUrl> TRVTextViewInspectorEmailField::urlForAddress(const QString& address) const
{
    // The address as typed, not trimmed.
    const QUrl url = mailURLForAddress(address);
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}

qint32 TRVTextViewInspectorURLField::validationMethod() const
{
    return TRVTextViewInspectorTextField::URLValidation;
}

std::optional<QUrl> TRVTextViewInspectorURLField::urlForAddress(const QString& address) const
{
    // The text is completed before parsing. Strict mode then rejects a malformed URL where Qt's
    // default mode would try to correct it.
    const QUrl url(TRVNSStringExtension::completedURLStringForString(address), QUrl::StrictMode);
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}
