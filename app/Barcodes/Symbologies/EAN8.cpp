/*
 * Writes EAN-8 as two halves of four digits around a centre guard, the check digit being the last
 * of the right half, and places the caption groups under them. Unlike EAN-13, no digit is carried
 * by the choice of sets, so each has its own bars. EANVelocity reuses all of this and only puts a
 * 0 before the validated text.
 */
#include "Barcodes/Symbologies/EAN8.h"

#include "Barcodes/Model/CharacterFunctions.h"
#include "Barcodes/Symbologies/UPCEANPatterns.h"

#include <utility>

QString EAN8::barcodeName() const
{
    return engineString(QStringLiteral("EAN8"));
}

void EAN8::writeContent(ModuleWriter& writer)
{
    // Read in place: the validated content holds digits only.
    const QString digits = contentForEncoding();
    using namespace UPCEANPatterns;
    for (qsizetype index = 0; index <= 3 && index < digits.size(); ++index)
        writeDigit(writer, Detail::setATable, CharacterFunctions::latin1(digits[index]));
    writer.append(encodedSeparatorSequence());
    for (qsizetype index = 4; index <= 6 && index < digits.size(); ++index)
        writeDigit(writer, Detail::setC, CharacterFunctions::latin1(digits[index]));
    if (calculateChecksum()) {
        for (const char character : std::as_const(m_checksum))
            writeDigit(writer, Detail::setC, character);
    }
}

void EAN8::generateChecksum()
{
    const QString digits = contentForEncoding();
    // At most seven digits enter the sum; shorter content is summed as it is.
    setChecksumCharacter(UPCEANPatterns::mod10CheckDigit(QStringView(digits).left(7)));
}

double EAN8::bottomPositionForBarIndex(qint64 index) const
{
    const double bottom = UPCEANMasterCode::bottomPositionForBarIndex(index);
    // Guards of 3, 5 and 3 modules and two halves of 28. Counted from 0, the centre guard starts
    // at module 31 and its two bars are modules 32 and 34, which stay long.
    const qint64 length = 67;
    if (index >= 4 && index <= length - 4 && (index <= 30 || index >= 35))
        return bottom + halfAscender();
    return bottom;
}

double EAN8::captionBaselinePosition() const
{
    return UPCEANMasterCode::captionBaselinePosition() + halfAscender();
}

QString EAN8::captionStringWithIndex(qint64 index)
{
    const QString text = caption();
    switch (index) {
    case 0: return text.left(4);
    case 1: return text.mid(4, 4);
    default: return {};
    }
}

double EAN8::xPositionForCaptionStringWithIndex(qint64 index) const
{
    const double module = barWidth();
    switch (index) {
    case 0: return firstBarPosition() + 3 * module;
    // Skips the left guard's 3 modules, the first group's 28 and the centre guard's 5.
    case 1: return firstBarPosition() + 8 * module + areaWidthForCaptionStringWithIndex(0);
    default: return 0;
    }
}

double EAN8::areaWidthForCaptionStringWithIndex(qint64 index) const
{
    return 4 * 7 * barWidth();
}

QString EANVelocity::barcodeName() const
{
    return engineString(QStringLiteral("EANVelocity"));
}

QString EANVelocity::validatedContentString()
{
    // 123456 becomes 0123456, the seven digits that the EAN-8 layout expects.
    return QStringLiteral("0") + EAN8::validatedContentString();
}
