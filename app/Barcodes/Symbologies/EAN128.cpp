#include "Barcodes/Symbologies/EAN128.h"

#include "Barcodes/Model/CharacterFunctions.h"
#include "Barcodes/Symbologies/Code128CodeSets.h"

QString EAN128::caption()
{
    return parenthesized(content());
}

ModuleString EAN128::completeEncodedBarcode()
{
    // The validated string is the reduced element string, '[' marking each FNC1 separator.
    const CharacterFunctions::Utf8Bytes bytes = CharacterFunctions::utf8(contentForEncoding());
    return Code128CodeSets::encodeGS1128(QByteArrayView(bytes.constData(), bytes.size())).modules();
}

QString EAN128::barcodeName() const
{
    return engineString(QStringLiteral("EAN128"));
}

QString EAN128::parenthesized(QString elementString)
{
    return elementString.replace(u'[', u'(').replace(u']', u')');
}
