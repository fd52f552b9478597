#include "Barcodes/Symbologies/EAN128.h"

#include "Barcodes/Symbologies/Code128CodeSets.h"

QString EAN128::caption()
{
    return parenthesized(content());
}

ModuleString EAN128::completeEncodedBarcode()
{
    // The validated content is the reduced element string, '[' marking each FNC1 separator; its
    // bytes are taken as validation makes them.
    return Code128CodeSets::encodeGS1128(validatedGS1Bytes()).modules();
}

QString EAN128::barcodeName() const
{
    return engineString(QStringLiteral("EAN128"));
}

QString EAN128::parenthesized(QString elementString)
{
    return elementString.replace(u'[', u'(').replace(u']', u')');
}
