/*
 * Turns validated digits into the bar modules of UPC-A and UPC-E, computes their mod-10 check
 * digit and places the caption strings around the guard bars. The base class frames what
 * writeContent() appends with the start and stop guards. UPC-A draws its check digit as a digit of
 * its own, while UPC-E expresses it through the choice between sets A and B, so in both the
 * checksum has to be set before the content is written. Bar indexes and caption offsets count
 * modules from the first bar and have to change together with the drawn pattern.
 */
#include "Barcodes/Symbologies/UPC.h"

#include "Barcodes/Model/CharacterFunctions.h"
#include "Barcodes/Symbologies/UPCEANPatterns.h"

#include <array>
#include <cstddef>
#include <utility>

QString UPC_A::barcodeName() const
{
    return engineString(QStringLiteral("UPCA"));
}

void UPC_A::setAddOnContent(const QString& addOnContent)
{
    updateAddOnForContent(addOnContent);
}

void UPC_A::writeContent(ModuleWriter& writer)
{
    // Read in place: the validated content holds digits only.
    const QString digits = contentForEncoding();
    using namespace UPCEANPatterns;
    for (qsizetype index = 0; index <= 5 && index < digits.size(); ++index)
        writeDigit(writer, Detail::setATable, CharacterFunctions::latin1(digits[index]));
    writer.append(encodedSeparatorSequence());
    for (qsizetype index = 6; index <= 10 && index < digits.size(); ++index)
        writeDigit(writer, Detail::setC, CharacterFunctions::latin1(digits[index]));
    // The check digit is the sixth right-hand digit, so it takes set C like the five before it.
    if (calculateChecksum()) {
        for (const char character : std::as_const(m_checksum))
            writeDigit(writer, Detail::setC, character);
    }
}

void UPC_A::generateChecksum()
{
    const QString digits = contentForEncoding();
    // Content of another length than 11 gets '0' as a placeholder. For 01234567890 the weighted
    // sum is 85, which gives the check digit 5.
    setChecksumCharacter(digits.size() == 11 ? UPCEANPatterns::mod10CheckDigit(digits) : '0');
}

double UPC_A::bottomPositionForBarIndex(qint64 index) const
{
    const double bottom = UPCEANMasterCode::bottomPositionForBarIndex(index);
    // Modules 0-2 are the start guard, 3-9 the first digit, 45-49 the centre guard, 85-91 the
    // check digit and 92-94 the stop guard. That leaves 10-44 and 50-84 as the shorter bars with
    // the caption below them.
    const qint64 length = 95;
    // The bars of the first and the last digit are as long as the guard bars.
    if (index >= 10 && index <= length - 11 && (index < 45 || index > 49))
        return bottom + halfAscender();
    return bottom;
}

double UPC_A::captionBaselinePosition() const
{
    return UPCEANMasterCode::captionBaselinePosition() + halfAscender();
}

QString UPC_A::captionStringWithIndex(qint64 index)
{
    const QString text = caption();
    switch (index) {
    case 0: return text.left(1);
    case 1: return text.mid(1, 5);
    case 2: return text.mid(6, 5);
    case 3: return text.mid(11, 1);
    default: return {};
    }
}

double UPC_A::xPositionForCaptionStringWithIndex(qint64 index) const
{
    const double module = barWidth();
    // String 1 starts behind the guard (3 modules) and the first digit (7). String 2 starts at
    // module 50: 15 for both guards and the first digit, plus the 35 modules of string 1.
    switch (index) {
    case 0: return firstBarPosition() - captionFontWidth();
    case 1: return firstBarPosition() + 10 * module;
    case 2: return firstBarPosition() + 15 * module + areaWidthForCaptionStringWithIndex(1);
    case 3: return lastBarPosition() + module;
    default: return 0;
    }
}

double UPC_A::areaWidthForCaptionStringWithIndex(qint64 index) const
{
    if (index == 1 || index == 2)
        return 5 * 7 * barWidth();
    if (index == 3)
        return checkDigitAreaWidth();
    return captionFontWidth();
}

QString UPC_E::barcodeName() const
{
    return engineString(QStringLiteral("UPCE"));
}

QString UPC_E::validatedContentString()
{
    // Not const, so that it is returned without a copy; read with at(), which does not detach it
    // from the content it shares.
    QString digits = UPCEANMasterCode::validatedContentString();
    // Empty content passes without this error; the result is emptied only for a leading digit
    // other than 0 and 1.
    if (!digits.isEmpty() && digits.at(0) != u'0' && digits.at(0) != u'1') {
        setValidatedErrorKey(QStringLiteral("UPCENumberSystemError"));
        return {};
    }
    return digits;
}

char UPC_E::checkDigit() const
{
    return m_checksum.isEmpty() ? '0' : m_checksum[0];
}

bool UPC_E::parityForDigit(qint64 index) const
{
    const QString content = filteredContent(contentForValidation());
    return parityForDigit(index, !content.isEmpty() && content[0] != u'0');
}

// Looks up the set in the row of the check digit. With check digit 5 the row is BAABBA, so
// position 2 takes set A in number system 0 and set B in number system 1. An index outside 1-6
// counts as set A before the complement.
bool UPC_E::parityForDigit(qint64 index, bool complemented) const
{
    const char check = checkDigit();
    bool setB = false;
    if (index >= 1 && index <= 6 && UPCEANPatterns::isDigit(check))
        setB = UPCEANPatterns::upceParity[check - '0'][index - 1] == 'B';
    // Number system 1 uses the complementary sets.
    return setB != complemented;
}

void UPC_E::writeContent(ModuleWriter& writer)
{
    // Read in place: the validated content holds digits only, led by the number system.
    const QString digits = contentForEncoding();
    const bool numberSystemOne = !digits.isEmpty() && digits[0] != u'0';
    using namespace UPCEANPatterns;
    // Starts at 1 because the number system at index 0 is not drawn; it only decides whether the
    // sets are complemented.
    for (qsizetype index = 1; index <= 6 && index < digits.size(); ++index) {
        writeDigit(writer, parityForDigit(index, numberSystemOne) ? Detail::setB : Detail::setATable,
                   CharacterFunctions::latin1(digits[index]));
    }
}

void UPC_E::generateChecksum()
{
    const QString content = contentForEncoding();
    if (content.size() != 7) {
        setChecksumCharacter('0');
        return;
    }
    std::array<char, 7> digits;
    for (std::size_t index = 0; index < digits.size(); ++index)
        digits[index] = CharacterFunctions::latin1(content[qsizetype(index)]);
    // Expand to the UPC-A number the symbol stands for (zero suppression by the last digit).
    const auto [ns, d1, d2, d3, d4, d5, d6] = digits;
    std::array<char, 11> expanded;
    // The last digit tells where the zeros were dropped. 0123451 expands to 01210000345 with check
    // digit 4, and 0123456 to 01234500006 with check digit 5.
    switch (d6) {
    case '0': case '1': case '2':
        expanded = {ns, d1, d2, d6, '0', '0', '0', '0', d3, d4, d5};
        break;
    case '3':
        expanded = {ns, d1, d2, d3, '0', '0', '0', '0', '0', d4, d5};
        break;
    case '4':
        expanded = {ns, d1, d2, d3, d4, '0', '0', '0', '0', '0', d5};
        break;
    default:
        expanded = {ns, d1, d2, d3, d4, d5, '0', '0', '0', '0', d6};
        break;
    }
    setChecksumCharacter(UPCEANPatterns::mod10CheckDigit(QByteArrayView(expanded.data(), qsizetype(expanded.size()))));
}

double UPC_E::bottomPositionForBarIndex(qint64 index) const
{
    const double bottom = UPCEANMasterCode::bottomPositionForBarIndex(index);
    // 3 guard modules, 42 data modules and the 6 of the longer stop guard. The data bars are
    // therefore 3-44.
    const qint64 length = 51;
    if (index >= 3 && index <= length - 7)
        return bottom + halfAscender();
    return bottom;
}

double UPC_E::captionBaselinePosition() const
{
    return UPCEANMasterCode::captionBaselinePosition() + halfAscender();
}

QString UPC_E::captionStringWithIndex(qint64 index)
{
    const QString text = caption();
    switch (index) {
    case 0: return text.left(1);
    case 1: return text.mid(1, 6);
    case 2: return text.mid(7, 1);
    default: return {};
    }
}

double UPC_E::xPositionForCaptionStringWithIndex(qint64 index) const
{
    switch (index) {
    case 0: return firstBarPosition() - captionFontWidth();
    // Three modules of start guard and one more.
    case 1: return firstBarPosition() + 4 * barWidth();
    case 2: return lastBarPosition() + barWidth();
    default: return 0;
    }
}

double UPC_E::areaWidthForCaptionStringWithIndex(qint64 index) const
{
    return index == 1 ? 6 * 7 * barWidth() : captionFontWidth();
}
