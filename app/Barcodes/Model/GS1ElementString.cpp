#include "Barcodes/Model/GS1ElementString.h"

#include "Barcodes/Model/CharacterFunctions.h"

#include <QVarLengthArray>

#include <algorithm>

namespace GS1ElementString {

namespace {

struct ApplicationIdentifier {
    qsizetype digitsPosition = 0;   // index of the AI's first digit
    int value = 0;
    qsizetype dataPosition = 0;     // index right after the AI's "]"
    qsizetype dataLength = 0;
};

bool isDigit(char byte)
{
    return byte >= '0' && byte <= '9';
}

bool within(int value, int first, int last)
{
    return value >= first && value <= last;
}

// 0: valid; 1: the data length does not fit the AI; 2: no such AI (a prefix that needs more digits).
int checkLengthAndValue(const ApplicationIdentifier& ai)
{
    const int value = ai.value;
    const qsizetype length = ai.dataLength;
    const auto lengthMustBe = [length](qsizetype expected) { return length == expected ? 0 : 1; };

    if (value == 0)
        return lengthMustBe(18);
    if (within(value, 1, 3))
        return lengthMustBe(14);
    if (value == 4)
        return lengthMustBe(16);
    if (within(value, 11, 19))
        return lengthMustBe(6);
    if (value == 20)
        return lengthMustBe(2);
    static constexpr int twoDigitPrefixes[] = {23, 24, 25, 39, 40, 41, 42, 70, 80, 81};
    if (std::find(std::begin(twoDigitPrefixes), std::end(twoDigitPrefixes), value) != std::end(twoDigitPrefixes))
        return 2;
    if (within(value, 100, 179) || within(value, 1000, 1799) || within(value, 200, 229) || within(value, 2000, 2299)
        || within(value, 300, 309) || within(value, 3000, 3099) || within(value, 31, 36) || within(value, 310, 369))
        return 2;
    if (within(value, 3100, 3699))
        return lengthMustBe(6);
    if (within(value, 370, 379) || within(value, 3700, 3799))
        return 2;
    if (within(value, 410, 415))
        return lengthMustBe(13);
    if (within(value, 4100, 4199) || within(value, 700, 703) || within(value, 800, 810) || within(value, 900, 999)
        || within(value, 9000, 9999))
        return 2;
    return 0;
}

Result failure(const char* key, QByteArray aiText = {})
{
    return Result{{}, QString::fromLatin1(key), std::move(aiText)};
}

// What users type almost always, in one pass: an element string that starts with "[" and whose
// every element is an AI of two to four digits in brackets followed by data without brackets,
// valid for its AI. Writes the reduced string and answers true; answers false at the first thing
// that is otherwise, leaving it to the full check to find the fault and name it.
bool reduceWellFormed(QByteArrayView bytes, QByteArray& reduced)
{
    const qsizetype size = bytes.size();
    reduced = QByteArray(size, Qt::Uninitialized);
    char* out = reduced.data();
    int previousFirstTwoDigits = -1;
    for (qsizetype position = 0; position < size;) {
        ApplicationIdentifier ai;
        ai.digitsPosition = position + 1;
        qsizetype close = ai.digitsPosition;
        for (; close < size && isDigit(bytes[close]); ++close)
            ai.value = ai.value * 10 + (bytes[close] - '0');
        const qsizetype digits = close - ai.digitsPosition;
        if (close == size || bytes[close] != ']' || digits < 2 || digits > 4)
            return false;
        ai.dataPosition = close + 1;
        qsizetype end = ai.dataPosition;
        while (end < size && bytes[end] != '[' && bytes[end] != ']')
            ++end;
        ai.dataLength = end - ai.dataPosition;
        if ((end < size && bytes[end] == ']') || ai.dataLength <= 0 || checkLengthAndValue(ai) != 0)
            return false;
        if (previousFirstTwoDigits >= 0 && !hasPredefinedLength(previousFirstTwoDigits))
            *out++ = '[';
        previousFirstTwoDigits = (bytes[ai.digitsPosition] - '0') * 10 + (bytes[ai.digitsPosition + 1] - '0');
        out = std::copy(bytes.begin() + ai.digitsPosition, bytes.begin() + close, out);
        out = std::copy(bytes.begin() + ai.dataPosition, bytes.begin() + end, out);
        position = end;
    }
    reduced.truncate(out - reduced.data());
    return true;
}

} // namespace

bool hasPredefinedLength(int firstTwoDigits)
{
    // GS1 General Specifications, Figure 5.10.1-1. "23" is not listed there: with it, a
    // variable-length element such as (235) would run into the element after it.
    return within(firstTwoDigits, 0, 4) || within(firstTwoDigits, 11, 20) || within(firstTwoDigits, 31, 36)
        || firstTwoDigits == 41;
}

Result reduce(QByteArrayView bytes)
{
    if (bytes.isEmpty() || bytes.front() != '[')
        return failure("GS1AIStartError");
    if (Result result; reduceWellFormed(bytes, result.reduced))
        return result;

    int depth = 0;
    int largestDepth = 0;
    bool insideBrackets = false;
    qsizetype aiLength = 0;           // digits so far, plus the "]" when the AI closes
    qsizetype largestAiLength = 0;
    qsizetype smallestAiLength = 5;
    bool nonNumeric = false;
    for (const char byte : bytes) {
        if (insideBrackets) {
            ++aiLength;
            if (byte != ']' && !isDigit(byte))
                nonNumeric = true;
        }
        if (byte == '[') {
            ++depth;
            insideBrackets = true;
        } else if (byte == ']') {
            --depth;
            smallestAiLength = std::min(smallestAiLength, aiLength);
            insideBrackets = false;
            aiLength = 0;
        }
        largestDepth = std::max(largestDepth, depth);
        largestAiLength = std::max(largestAiLength, aiLength);
    }
    --smallestAiLength;   // both now count digits only

    if (depth != 0)
        return failure("GS1AIMalformed");
    if (largestDepth > 1)
        return failure("GS1NestedBrackets");
    if (largestAiLength > 4)
        return failure("GS1AITooLong");
    if (smallestAiLength < 2)
        return failure("GS1AITooShort");
    if (nonNumeric)
        return failure("GS1AINonNumericChars");

    QVarLengthArray<ApplicationIdentifier, 16> ais;
    for (qsizetype bracket = 0; bracket < bytes.size(); ++bracket) {
        if (bytes[bracket] != '[')
            continue;
        // Every "[" opens an AI, so that the reduction below finds one for each.
        const qsizetype position = bracket + 1;
        ApplicationIdentifier ai;
        ai.digitsPosition = position;
        // Short searches inline: an element string is a few dozen bytes.
        const auto find = [&bytes](char wanted, qsizetype from) {
            return qsizetype(std::find(bytes.begin() + from, bytes.end(), wanted) - bytes.begin());
        };
        const qsizetype close = find(']', position);
        if (close == bytes.size())
            return failure("GS1AIMalformed");
        for (qsizetype digit = position; digit < close; ++digit)
            ai.value = ai.value * 10 + (bytes[digit] - '0');
        // The data begins right after the "]", however many digits the AI has.
        ai.dataPosition = close + 1;
        ai.dataLength = find('[', ai.dataPosition) - ai.dataPosition;
        ais.push_back(ai);
    }
    for (const ApplicationIdentifier& ai : ais) {
        if (ai.dataLength <= 0)
            return failure("GS1NoDataForAI");
    }

    // The message names the last AI in error.
    int errorState = 0;
    QByteArray aiText;
    for (const ApplicationIdentifier& ai : ais) {
        if (const int error = checkLengthAndValue(ai)) {
            errorState = error;
            CharacterFunctions::itostr(aiText, ai.value);
        }
    }
    if (errorState == 1)
        return failure("GS1InvalidDataLength", aiText);
    if (errorState == 2)
        return failure("GS1InvalidAI", aiText);

    // Written in place: the reduced string is never longer than the element string.
    Result result;
    result.reduced.resize(bytes.size());
    char* reduced = result.reduced.data();
    const ApplicationIdentifier* previous = nullptr;
    auto next = ais.begin();
    for (qsizetype position = 0; position < bytes.size(); ++position) {
        const char byte = bytes[position];
        if (byte == '[') {
            if (previous) {
                const int firstTwoDigits = (bytes[previous->digitsPosition] - '0') * 10
                    + (bytes[previous->digitsPosition + 1] - '0');
                if (!hasPredefinedLength(firstTwoDigits))
                    *reduced++ = '[';
            }
            previous = &*next++;
        } else if (byte != ']') {
            *reduced++ = byte;
        }
    }
    result.reduced.truncate(reduced - result.reduced.data());
    return result;
}

} // namespace GS1ElementString
