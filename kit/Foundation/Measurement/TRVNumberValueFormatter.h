#pragma once

#include "KeyedArchiver/KeyedCoding.h"
#include "Measurement/NumberFormatter.h"

class KeyedUnarchiver;

// A number formatter that shows one of three suffixes right behind the number: none (0), percent
// (1), degree (2) or, for any other kind, the third suffix of the "TRVNumberTextField" string table.
class TRVNumberValueFormatter : public NumberFormatter, public KeyedCoding
{
public:
    // Percent, two fraction digits.
    TRVNumberValueFormatter();

    void setNewFormatString();

    quint32 numberOfDigitsAfterPoint() const { return m_numberOfDigitsAfterPoint; }
    void setNumberOfDigitsAfterPoint(quint32 numberOfDigitsAfterPoint);
    qint32 showNumberType() const { return m_showType; }
    void setShowNumberType(qint32 showType);

    // Written after the platform formatter's own keys: "showType" and "numberOfDigitsAfterPoint".
    QString archiveClassName() const override { return QStringLiteral("TRVNumberValueFormatter"); }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);

    // The format of a suffix kind with a count of fraction digits; both number controls build theirs
    // this way.
    static QString formatStringForShowTypeDigits(qint32 showType, quint32 numberOfDigitsAfterPoint);
    // Builds the format into any number formatter.
    static void applyFormatString(NumberFormatter& formatter, qint32 showType, quint32 numberOfDigitsAfterPoint);

private:
    qint32 m_showType = 1;
    quint32 m_numberOfDigitsAfterPoint = 2;
};
