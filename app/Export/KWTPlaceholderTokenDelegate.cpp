/*
 * Fills the connected token palettes with one dictionary per placeholder name, then tells them how
 * to show each value. A field connected after awakeFromNib has run gets neither delegate nor
 * tokens. The kind of value separates the two sorts: a string is typed text, and anything else is
 * treated as a token.
 */
#include "Export/KWTPlaceholderTokenDelegate.h"

const QStringList& KWTPlaceholderTokenDelegate::tokenDisplayNames()
{
    static const QStringList names = {QStringLiteral("-@NAME@"), QStringLiteral("-@CONTENT@"),
                                      QStringLiteral("-@DOCNAME@"), QStringLiteral("-@TYPE@")};
    return names;
}

void KWTPlaceholderTokenDelegate::awakeFromNib()
{
    QVariantList tokens;
    for (const QString& name : tokenDisplayNames())
        tokens.append(QVariantMap{{displayNameKey, name}});
    for (TRVTokenField* field : {m_exportAllTokenField.data(), m_emailAllTokenField.data()})
        if (field) {
            // Set before the value, so that the field can already ask for titles and styles when
            // the tokens arrive.
            field->setDelegate(this);
            field->setObjectValue(tokens);
        }
}

QString KWTPlaceholderTokenDelegate::tokenFieldDisplayStringForRepresentedObject(const TRVTokenField*,
                                                                                 const QVariant& representedObject) const
{
    if (representedObject.typeId() == QMetaType::QString)
        return representedObject.toString();
    // A dictionary without the key shows as empty text.
    return representedObject.toMap().value(displayNameKey).toString();
}

TRVTokenField::TokenStyle KWTPlaceholderTokenDelegate::tokenFieldStyleForRepresentedObject(
    const TRVTokenField*, const QVariant& representedObject) const
{
    return representedObject.typeId() == QMetaType::QString ? TRVTokenField::PlainTextTokenStyle
                                                            : TRVTokenField::RoundedTokenStyle;
}
