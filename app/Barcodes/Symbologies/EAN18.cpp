#include "Barcodes/Symbologies/EAN18.h"

namespace {

constexpr qsizetype dataDigits = 17;

} // namespace

icu::UnicodeSet EAN18::allowedCharacterSet() const
{
    return icu::UnicodeSet(u'0', u'9');
}

QString EAN18::contentForValidation() const
{
    QString digits;
    for (const QChar character : content()) {
        if (character >= u'0' && character <= u'9' && digits.size() < dataDigits)
            digits.append(character);
    }
    // GS1 mod-10 check digit (GS1 General Specifications 7.9.1): weights 3 and 1 alternate from
    // the rightmost data digit, which for 17 digits means weight 3 at every even index from the
    // left. Padding zeros on the right add nothing to the sum.
    int sum = 0;
    for (qsizetype i = 0; i < digits.size(); ++i)
        sum += (digits[i].unicode() - u'0') * (i % 2 == 0 ? 3 : 1);
    const int checkDigit = (10 - sum % 10) % 10;
    digits = digits.leftJustified(dataDigits, u'0');
    return QStringLiteral("[00]") + digits + QChar(u'0' + checkDigit);
}

QString EAN18::caption()
{
    return parenthesized(contentForValidation());
}

QString EAN18::barcodeName() const
{
    return engineString(QStringLiteral("EAN18"));
}
