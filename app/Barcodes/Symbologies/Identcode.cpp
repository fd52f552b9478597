/*
 * Supplies the check digit and caption grouping for parcel identification numbers.
 */
#include "Barcodes/Symbologies/Identcode.h"

#include "Barcodes/Symbologies/TwoOfFivePatterns.h"

QString Identcode::barcodeName() const
{
    return engineString(QStringLiteral("Identcode"));
}

void Identcode::generateChecksum()
{
    // 56310243031 gives the sum 187, so the check digit is 3.
    setChecksum(TwoOfFivePatterns::mod10CheckDigit(contentForEncoding().toLatin1(), 4, 9));
}

QString Identcode::caption()
{
    // Inserted from the right, the separators turn 563102430313 into 56.310 243.031 3.
    return TwoOfFivePatterns::groupedCaption(CodeTwoOfFiveInterleaved::caption(),
                                             {{11, u' '}, {8, u'.'}, {5, u' '}, {2, u'.'}});
}
