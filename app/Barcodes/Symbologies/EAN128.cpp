#include "Barcodes/Symbologies/EAN128.h"

#include "Barcodes/Symbologies/Code128CodeSets.h"

QString EAN128::caption()
{
    return parenthesized(content());
}

ModuleString EAN128::completeEncodedBarcode()
{
    // The validated string is the reduced element string, '[' marking each FNC1 separator.
    return Code128CodeSets::encodeGS1128(contentForEncoding().toUtf8()).modules();
}

QString EAN128::barcodeName() const
{
    return engineString(QStringLiteral("EAN128"));
}

QString EAN128::parenthesized(QString elementString)
{
    return elementString.replace(u'[', u'(').replace(u']', u')');
}
