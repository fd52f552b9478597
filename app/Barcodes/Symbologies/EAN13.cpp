#include "Barcodes/Symbologies/EAN13.h"

#include "Barcodes/Symbologies/UPCEANPatterns.h"

QString EAN13::barcodeName() const
{
    return engineString(QStringLiteral("EAN13"));
}

void EAN13::setAddOnContent(const QString& addOnContent)
{
    updateAddOnForContent(addOnContent);
}

bool EAN13::parityForCharForIndex(char leadingDigit, qint64 index) const
{
    if (!UPCEANPatterns::isDigit(leadingDigit) || index < 1 || index > 6)
        return false;
    return UPCEANPatterns::ean13Parity[leadingDigit - '0'][index - 1] == 'B';
}

ModuleString EAN13::encodedContent()
{
    const QByteArray digits = contentForEncoding().toLatin1();
    const char leadingDigit = digits.isEmpty() ? '0' : digits[0];
    ModuleString modules;
    // Six digits, the centre guard, six digits.
    modules.reserve(6 * 7 + 5 + 6 * 7);
    for (qsizetype index = 1; index <= 6 && index < digits.size(); ++index) {
        appendModules(modules, parityForCharForIndex(leadingDigit, index) ? UPCEANPatterns::setBPattern(digits[index])
                                                                          : UPCEANPatterns::setAPattern(digits[index]));
    }
    appendModules(modules, encodedSeparatorSequence());
    for (qsizetype index = 7; index <= 11 && index < digits.size(); ++index)
        appendModules(modules, UPCEANPatterns::setCPattern(digits[index]));
    if (calculateChecksum()) {
        for (const char character : checksum())
            appendModules(modules, UPCEANPatterns::setCPattern(character));
    }
    return modules;
}

void EAN13::generateChecksum()
{
    const QByteArray digits = contentForEncoding().toLatin1();
    setChecksum(QByteArray(1, digits.size() == 12 ? UPCEANPatterns::mod10CheckDigit(digits) : '0'));
}

double EAN13::bottomPositionForBarIndex(qint64 index) const
{
    const double bottom = UPCEANMasterCode::bottomPositionForBarIndex(index);
    const qint64 length = 95;
    // Data bars stop half an ascender above the guard bars, which reach into the caption line.
    if (index >= 4 && index <= length - 4 && (index < 45 || index > 49))
        return bottom + halfAscender();
    return bottom;
}

double EAN13::captionBaselinePosition() const
{
    return UPCEANMasterCode::captionBaselinePosition() + halfAscender();
}

QString EAN13::captionStringWithIndex(qint64 index)
{
    const QString text = caption();
    switch (index) {
    case 0: return text.left(1);
    case 1: return text.mid(1, 6);
    case 2: return text.mid(7, 6);
    case 3: return rightLightMarginIndicator();
    default: return {};
    }
}

double EAN13::xPositionForCaptionStringWithIndex(qint64 index) const
{
    const double module = barWidth();
    switch (index) {
    case 0: return firstBarPosition() - captionFontWidth();
    case 1: return firstBarPosition() + 3 * module;
    case 2: return firstBarPosition() + 8 * module + areaWidthForCaptionStringWithIndex(1);
    case 3: return lastBarPosition() + 2 * module;
    default: return 0;
    }
}

double EAN13::areaWidthForCaptionStringWithIndex(qint64 index) const
{
    if (index == 1 || index == 2)
        return 6 * 7 * barWidth();
    return captionFontWidth();
}
