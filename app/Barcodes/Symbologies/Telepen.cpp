/*
 * Encodes ASCII text by looking up each character's width pattern in a table and expanding it into
 * modules. The start and stop patterns also come from encodeChar(), while the check character is
 * computed from the byte values of the content, not from the patterns.
 */
#include "Barcodes/Symbologies/Telepen.h"

#include "Barcodes/Model/BarcodeExtension.h"
#include "Barcodes/Symbologies/TelepenPatterns.h"

namespace {

constexpr int telepenCheckModulus = 127;

} // namespace

QString Telepen::barcodeName() const
{
    return engineString(QStringLiteral("TelepenASCII"));
}

icu::UnicodeSet Telepen::allowedCharacterSet() const
{
    icu::UnicodeSet allowed(0x20, 0x7E);
    allowed.remove(u'=');
    allowed.remove(u'`');
    return allowed;
}

QString Telepen::humanReadableAllowedCharacterSet() const
{
    return QStringLiteral("[0-9A-Za-z!\"#$%&'()*+,-./:;<>?@[\\]^{|}~_ ]");
}

ModuleString Telepen::encodeChar(char character) const
{
    // A plain char may be signed; the cast keeps bytes above 127 from turning into negative codes.
    const auto code = static_cast<unsigned char>(character);
    if (code >= TelepenPatterns::TeleTable.size())
        return {};
    return BarcodeExtension::expandWidthPattern(TelepenPatterns::widthsOf(TelepenPatterns::TeleTable[code]));
}

ModuleString Telepen::encodedStartSequence() const
{
    return encodeChar(TelepenPatterns::startCharacter);
}

ModuleString Telepen::encodedStopSequence() const
{
    return encodeChar(TelepenPatterns::stopCharacter);
}

void Telepen::generateChecksum()
{
    const QByteArray content = contentForEncoding().toLatin1();
    if (content.isEmpty()) {
        setChecksum({});
        return;
    }
    int sum = 0;
    for (const char character : content)
        sum += static_cast<unsigned char>(character);
    // AB sums to 131, remainder 4, so the check code is 123. The explicit length of 1 keeps a NUL
    // check character in the array.
    setChecksum(QByteArray(1, char(checkCodeForSum(sum))));
}

int Telepen::checkCodeForSum(int sum)
{
    const int remainder = sum % telepenCheckModulus;
    return remainder == 0 ? 0 : telepenCheckModulus - remainder;
}
