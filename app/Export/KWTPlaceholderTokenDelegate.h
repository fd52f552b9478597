#pragma once

#include "TokenField/TRVTokenField.h"

#include <QObject>
#include <QPointer>

// The delegate of the token palettes beside the file-name pattern fields: it fills the palette of
// its interface file with the four placeholder tokens and shows a token dictionary by its
// "displayName" in rounded style, typed text as itself in plain style.
class KWTPlaceholderTokenDelegate : public QObject, public TRVTokenField::Delegate
{
    Q_OBJECT

public:
    static inline const QString displayNameKey = QStringLiteral("displayName");
    // The tokens of every palette, in order; each begins with a hyphen.
    static const QStringList& tokenDisplayNames();

    using QObject::QObject;

    TRVTokenField* exportAllTokenField() const { return m_exportAllTokenField; }
    void setExportAllTokenField(TRVTokenField* field) { m_exportAllTokenField = field; }
    TRVTokenField* emailAllTokenField() const { return m_emailAllTokenField; }
    void setEmailAllTokenField(TRVTokenField* field) { m_emailAllTokenField = field; }

    // Fills each connected palette with the four tokens.
    void awakeFromNib();

    QString tokenFieldDisplayStringForRepresentedObject(const TRVTokenField* tokenField,
                                                        const QVariant& representedObject) const override;
    TRVTokenField::TokenStyle tokenFieldStyleForRepresentedObject(const TRVTokenField* tokenField,
                                                                  const QVariant& representedObject) const override;

private:
    QPointer<TRVTokenField> m_exportAllTokenField;
    QPointer<TRVTokenField> m_emailAllTokenField;
};
