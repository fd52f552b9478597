/*
 * Writes the EAN-13 digits as modules and places the caption around and under the bars.
 * writeContent() gives the leading digit no modules: it only chooses between sets A and B for the
 * next six digits, and the right half uses set C throughout. The bar heights and caption positions
 * assume the 95-module layout, so they must change together with it.
 */
#include "Barcodes/Symbologies/EAN13.h"

#include "Barcodes/Model/CharacterFunctions.h"
#include "Barcodes/Symbologies/UPCEANPatterns.h"

#include <utility>

QString EAN13::barcodeName() const
{
    return engineString(QStringLiteral("EAN13"));
}

void EAN13::setAddOnContent(const QString& addOnContent)
{
    updateAddOnForContent(addOnContent);
}

void EAN13::writeContent(ModuleWriter& writer)
{
    // Read in place: the validated content holds digits only.
    const QString digits = contentForEncoding();
    const char leadingDigit = digits.isEmpty() ? '0' : CharacterFunctions::latin1(digits[0]);
    using namespace UPCEANPatterns;
    for (qsizetype index = 1; index <= 6 && index < digits.size(); ++index) {
        writeDigit(writer, parityForCharForIndex(leadingDigit, index) ? Detail::setB : Detail::setATable,
                   CharacterFunctions::latin1(digits[index]));
    }
    writer.append(encodedSeparatorSequence());
    for (qsizetype index = 7; index <= 11 && index < digits.size(); ++index)
        writeDigit(writer, Detail::setC, CharacterFunctions::latin1(digits[index]));
    // The check digit fills the twelfth place with bars; without it the right half has only five
    // digits.
    if (calculateChecksum()) {
        for (const char character : std::as_const(m_checksum))
            writeDigit(writer, Detail::setC, character);
    }
}

void EAN13::generateChecksum()
{
    const QString digits = contentForEncoding();
    // Only a full twelve digits are summed; any other length gets the placeholder 0.
    setChecksumCharacter(digits.size() == 12 ? UPCEANPatterns::mod10CheckDigit(digits) : '0');
}

double EAN13::bottomPositionForBarIndex(qint64 index) const
{
    const double bottom = UPCEANMasterCode::bottomPositionForBarIndex(index);
    // Guards of 3, 5 and 3 modules and two halves of 42. Counted from 0, the centre guard takes
    // modules 45 to 49, which keep their full length below.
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
    // The caption includes the check digit: 1234567890128 is split into 1, 234567 and 890128.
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
    // The 8 modules are the left guard's 3 and the centre guard's 5; with the first half's 42, the
    // second half starts 50 modules in.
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
