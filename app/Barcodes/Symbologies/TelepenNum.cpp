/*
 * Packs digits in pairs into Telepen characters and appends a check character of its own, since
 * the inherited generateChecksum() sums the bytes of the content instead of the pair codes.
 */
#include "Barcodes/Symbologies/TelepenNum.h"

namespace {

// The character code of the digit pair "00"; "99" is 126.
constexpr int firstPairCode = 27;

} // namespace

QString TelepenNum::barcodeName() const
{
    return engineString(QStringLiteral("TelepenNUM"));
}

icu::UnicodeSet TelepenNum::allowedCharacterSet() const
{
    return icu::UnicodeSet(u'0', u'9');
}

ModuleString TelepenNum::encodedContent()
{
    QByteArray digits = contentForEncoding().toLatin1();
    if (digits.isEmpty())
        return {};
    // The loop below reads two digits at a time: 123 becomes 0123, codes 28 and 50, sum 78, check
    // code 49.
    if (digits.size() % 2 != 0)
        digits.prepend('0');
    ModuleString modules;
    int sum = 0;
    for (qsizetype index = 0; index < digits.size(); index += 2) {
        const int code = firstPairCode + 10 * (digits[index] - '0') + (digits[index + 1] - '0');
        modules += encodeChar(char(code));
        sum += code;
    }
    modules += encodeChar(char(checkCodeForSum(sum)));
    return modules;
}
