/*
 * Supplies the check digit and caption grouping for parcel routing numbers.
 */
#include "Barcodes/Symbologies/Leitcode.h"

#include "Barcodes/Symbologies/TwoOfFivePatterns.h"

QString Leitcode::barcodeName() const
{
    return engineString(QStringLiteral("Leitcode"));
}

void Leitcode::generateChecksum()
{
    // 2134807501640 gives the sum 239, so the check digit is 1.
    setChecksum(TwoOfFivePatterns::mod10CheckDigit(contentForEncoding().toLatin1(), 4, 9));
}

QString Leitcode::caption()
{
    // Inserted from the right, the separators turn 21348075016401 into 21348.075.016.40 1.
    return TwoOfFivePatterns::groupedCaption(CodeTwoOfFiveInterleaved::caption(),
                                             {{13, u' '}, {11, u'.'}, {8, u'.'}, {5, u'.'}});
}
