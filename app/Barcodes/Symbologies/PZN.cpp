/*
 * Narrows Code 39 to digits and adds the number's own lead-in and check character. The '-' belongs
 * to the start sequence, so the weighted sum, taken over the content, does not count it.
 */
#include "Barcodes/Symbologies/PZN.h"

namespace {

constexpr int pznCheckModulus = 11;

} // namespace

QString PZN::barcodeName() const
{
    return engineString(QStringLiteral("CodePZN"));
}

icu::UnicodeSet PZN::allowedCharacterSet() const
{
    return icu::UnicodeSet(u'0', u'9');
}

ModuleString PZN::encodedStartSequence() const
{
    return encodeChar('*') + encodeChar('-');
}

void PZN::generateChecksum()
{
    const QByteArray digits = contentForEncoding().toLatin1();
    if (digits.isEmpty()) {
        setChecksum({});
        return;
    }
    int sum = 0;
    for (qsizetype index = 0; index < digits.size(); ++index) {
        if (digits[index] >= '0' && digits[index] <= '9')
            sum += (digits[index] - '0') * int(index + 1);
    }
    // 1234567 sums to 140, and 140 mod 11 gives 8.
    setChecksum(QByteArray(1, charForIndex(sum % pznCheckModulus)));
}

QString PZN::caption()
{
    return QStringLiteral("PZN - ") + Code39::caption();
}
