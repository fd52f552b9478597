/*
 * Supplies the check digit and caption grouping for optical product codes.
 */
#include "Barcodes/Symbologies/OPC.h"

#include "Barcodes/Symbologies/TwoOfFivePatterns.h"

QString OPC::barcodeName() const
{
    return engineString(QStringLiteral("OPC"));
}

void OPC::generateChecksum()
{
    // A 7 at an even index gives 14, which counts as 1 + 4 = 5.
    setChecksum(TwoOfFivePatterns::mod10CheckDigit(contentForEncoding().toLatin1(), 2, 1, true));
}

QString OPC::caption()
{
    return TwoOfFivePatterns::groupedCaption(CodeTwoOfFiveInterleaved::caption(), {{9, u'-'}, {5, u'-'}});
}
