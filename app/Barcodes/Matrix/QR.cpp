#include "Barcodes/Matrix/QR.h"

#include "Barcodes/Matrix/QREncoder.h"

icu::UnicodeSet QR::allowedCharacterSet() const
{
    return icu::UnicodeSet(0x0001, 0x01FF);
}

QString QR::humanReadableAllowedCharacterSet() const
{
    return engineString(QStringLiteral("UnicodeLatin"));
}

void QR::encodeContentWithZBridge()
{
    encodeWith(&QREncoder::encode);
}

QString QR::barcodeName() const
{
    return engineString(QStringLiteral("QR"));
}
