/*
 * Hands the whole content to the shared Code 128 encoder, because a character's symbol value
 * depends on the code set in force; the check character is added there, when the symbol becomes
 * modules.
 */
#include "Barcodes/Symbologies/Code128.h"

#include "Barcodes/Model/CharacterFunctions.h"
#include "Barcodes/Symbologies/Code128CodeSets.h"
#include "Barcodes/Symbologies/EAN128.h"
#include "Barcodes/Symbologies/EAN18.h"

#include <algorithm>

namespace {

// 2.5 mm in points.
constexpr double code128MinimumQuietZonePoints = 7.0866142;
constexpr double code128QuietZoneModules = 10;

} // namespace

icu::UnicodeSet Code128::allowedCharacterSet() const
{
    // Printable ASCII without '=' and '`', the set the Full ASCII symbologies share.
    icu::UnicodeSet allowed(0x20, 0x7E);
    allowed.remove(u'=');
    allowed.remove(u'`');
    return allowed;
}

QString Code128::humanReadableAllowedCharacterSet() const
{
    return QStringLiteral("[0-9A-Za-z!\"#$%&'()*+,-./:;<>?@[\\]^{|}~_ ]");
}

QRectF Code128::autoCalcedQuietZone() const
{
    // The minimum takes over for narrow bars: at 0.5 points ten modules give only 5, so 7.0866142
    // is used.
    const double horizontal = std::max(code128QuietZoneModules * barWidth(), code128MinimumQuietZonePoints);
    return {horizontal, horizontal / 2, horizontal, horizontal / 2};
}

ModuleString Code128::completeEncodedBarcode()
{
    // The view below does not own its bytes, so this buffer must outlive the call.
    const CharacterFunctions::Utf8Bytes bytes = CharacterFunctions::utf8(contentForEncoding());
    return Code128CodeSets::encodeCode128(QByteArrayView(bytes.constData(), bytes.size())).modules();
}

QString Code128::barcodeName() const
{
    return engineString(QStringLiteral("Code128"));
}
