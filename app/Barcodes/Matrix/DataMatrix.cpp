/*
 * Supplies what the base class asks of this symbology: its texts, the accepted character range, a
 * ZBridge record limited to square symbols and the encoder function.
 */
#include "Barcodes/Matrix/DataMatrix.h"

#include "Barcodes/Matrix/DataMatrixEncoder.h"

icu::UnicodeSet DataMatrix::allowedCharacterSet() const
{
    return icu::UnicodeSet(0x0001, 0x01FF);
}

QString DataMatrix::humanReadableAllowedCharacterSet() const
{
    return engineString(QStringLiteral("UnicodeLatin"));
}

ZBridge* DataMatrix::initZBridge()
{
    ZBridge* record = KWTGeneric2DBarcode::initZBridge();
    // A null record is passed on unchanged.
    if (record)
        record->shapeOption = ZBridge::squareShapesOnly;
    return record;
}

void DataMatrix::encodeContentWithZBridge()
{
    encodeWith(&DataMatrixEncoder::encode);
}

QString DataMatrix::barcodeName() const
{
    return engineString(QStringLiteral("DataMatrix"));
}
