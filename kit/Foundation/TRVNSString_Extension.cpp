/*
 * Supplies the program's string work: unique names, shortened display texts, search and replace,
 * decoding of bytes, URL escapes, ISBN conversion and simple checks. Functions take their input by
 * const reference and return a new string, so callers' strings stay untouched. Unique names all
 * run through uniqueStringInSet; UniqueFilenames adds a set of taken base names and remembered
 * counters, which belong to one instance. Where a conversion can fail, an empty optional tells
 * failure apart from an empty text.
 */
#include "TRVNSString_Extension.h"

#include "TRVNSMutableString_Extension.h"
#include "TRVUniformTypes.h"

#include "Bundle/Bundle.h"

#include <QDateTime>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>
#include <QUuid>

#include <unicode/ucnv.h>

#include <climits>

namespace TRVNSStringExtension {

namespace {

// Tab and the Unicode space separators: the white space names are trimmed of.
bool isWhiteSpace(char32_t character)
{
    // Line feeds and carriage returns are control characters, not space separators, so trimming
    // leaves them in place.
    return character == u'\t' || QChar::category(character) == QChar::Separator_Space;
}

QString trimmedOfWhiteSpace(const QString& string, bool atStart, bool atEnd)
{
    qsizetype start = 0;
    qsizetype end = string.size();
    // Going unit by unit is enough, since Unicode's space separators all fit in one UTF-16 unit.
    // For a string of white space only, the first loop stops at end and the second does nothing,
    // giving an empty result.
    while (atStart && start < end && isWhiteSpace(string.at(start).unicode()))
        ++start;
    while (atEnd && end > start && isWhiteSpace(string.at(end - 1).unicode()))
        --end;
    return string.mid(start, end - start);
}

// Adds one to a counter held as ASCII decimal digits without leading zeros, so that a trailing
// number of any length continues exactly.
void incrementDecimal(QString& digits)
{
    // "199" becomes "200": both nines turn to 0 and the 1 to 2. With "99" the loop runs out and
    // the 1 is put in front, giving "100".
    for (qsizetype index = digits.size() - 1; index >= 0; --index) {
        if (digits[index] != u'9') {
            digits[index] = QChar(digits[index].unicode() + 1);
            return;
        }
        digits[index] = u'0';
    }
    digits.prepend(u'1');
}

// Splits a file name into base and extension at the last dot of its last path component; a dot
// that starts or ends the name does not make an extension.
std::pair<QString, QString> splitPathExtension(const QString& fileName)
{
    const qsizetype slash = fileName.lastIndexOf(u'/');
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // One test covers several cases, because a missing slash counts as -1: no dot at all, a dot
    // inside a directory name ("a.b/c") and a leading dot (".profile") all leave the name whole.
    // "archive.tar.gz" splits into "archive.tar" and "gz", and "a/b.txt" keeps its directory in
    // the base.
    if (dot <= slash + 1 || dot == fileName.size() - 1)
        return {fileName, QString()};
    return {fileName.left(dot), fileName.mid(dot + 1)};
}

QString copyWord()
{
    const QString key = QStringLiteral("ACopyString");
    const QString word = Bundle::mainBundle().localizedString(key, QStringLiteral("TRVNSStringExtensions"));
    // An answer equal to the key means that the table has no entry, so the raw key never ends up
    // in a file name.
    return word == key ? QString() : word;
}

// Callers receive references, so the strings must live as long as the program. The default branch
// serves U+21E7; a new symbol needs its own case, or it would come out as that arrow.
const QString& specialCharacterString(char32_t character)
{
    // Function-local statics: created once, safely even when the first use is on a worker thread.
    switch (character) {
    case 0x2026: { static const QString string = stringWithCharacter(0x2026); return string; }
    case 0x00AB: { static const QString string = stringWithCharacter(0x00AB); return string; }
    case 0x00BB: { static const QString string = stringWithCharacter(0x00BB); return string; }
    case 0x2014: { static const QString string = stringWithCharacter(0x2014); return string; }
    case 0x2013: { static const QString string = stringWithCharacter(0x2013); return string; }
    case 0x2318: { static const QString string = stringWithCharacter(0x2318); return string; }
    case 0x2325: { static const QString string = stringWithCharacter(0x2325); return string; }
    default: { static const QString string = stringWithCharacter(0x21E7); return string; }
    }
}

int hexValue(QChar character)
{
    const char16_t unit = character.unicode();
    if (unit >= u'0' && unit <= u'9')
        return unit - u'0';
    if (unit >= u'a' && unit <= u'f')
        return unit - u'a' + 10;
    if (unit >= u'A' && unit <= u'F')
        return unit - u'A' + 10;
    // A negative value marks a character that is no hex digit, which decodeAllPercentEscapes turns
    // into failure.
    return -1;
}

} // namespace

namespace {

// The unique-name rule over a set of taken names. A run that only ever adds names may pass
// resumeCounters: each name's search then starts where its last search ended, so n equal names
// cost n steps in all instead of n².
QString uniqueStringInSet(const QString& name, const QSet<QString>& taken, QHash<QString, QString>* resumeCounters)
{
    if (!taken.contains(name))
        return name;

    // The first character always stays in front of the number, so "123" continues as "1 24".
    qsizetype digitStart = name.size();
    while (digitStart > 1 && name.at(digitStart - 1).isDigit())
        --digitStart;

    // With "Item" taken, the base is "Item" and the counter 0, so the first candidate is "Item 1".
    // With "Item 9" taken, the base loses its trailing space, the counter is 9 and the first
    // candidate is "Item 10".
    QString base = name;
    QString counter = QStringLiteral("0");
    if (digitStart < name.size()) {
        counter.clear();
        for (qsizetype index = digitStart; index < name.size(); ++index) {
            // isDigit also accepts decimal digits of other scripts; digitValue brings them to
            // ASCII, which incrementDecimal relies on.
            const int digit = name.at(index).digitValue();
            if (counter.isEmpty() && digit == 0)
                continue;   // leading zeros do not count: "Item007" continues as "Item 8"
            counter += QChar(u'0' + digit);
        }
        // The suffix was all zeros: "Item 00" continues as "Item 1".
        if (counter.isEmpty())
            counter = QStringLiteral("0");
        base = trimmedOfWhiteSpace(name.left(digitStart), false, true);
    }

    // The counter last answered may have gone unused, so the search resumes at it, not after it.
    bool resumed = false;
    if (resumeCounters) {
        // Counters are kept under the full name asked for, not under its base, so "Item" and "Item
        // 1" each have their own.
        const auto found = resumeCounters->constFind(name);
        if (found != resumeCounters->cend()) {
            counter = *found;
            resumed = true;
        }
    }
    for (;;) {
        // If the last answer was "Item 3", 3 is tried again first; only when it has been taken
        // meanwhile does the search move on to 4.
        if (!resumed)
            incrementDecimal(counter);
        resumed = false;
        QString candidate = base + u' ' + counter;
        if (!taken.contains(candidate)) {
            if (resumeCounters)
                resumeCounters->insert(name, counter);
            return candidate;
        }
    }
}

QString copyStringFor(const QString& name)
{
    const QString word = copyWord();
    // A name that already holds the word is left alone, so copies of copies are numbered instead
    // of growing. With the word "copy", "Report" becomes "Report copy", and copying "Report copy"
    // while it is taken leads to "Report copy 1".
    if (word.isEmpty() || !name.contains(word))
        return trimmedOfWhiteSpace(name, true, true) + u' ' + word;
    return name;
}

} // namespace

QString uniqueStringWithStringForStringArray(const QString& name, const QStringList& names)
{
    // A single lookup has no later search to speed up, so it passes no counters.
    return uniqueStringInSet(name, QSet<QString>(names.cbegin(), names.cend()), nullptr);
}

QString uniqueCopyStringWithStringForStringArray(const QString& name, const QStringList& names)
{
    return uniqueStringWithStringForStringArray(copyStringFor(name), names);
}

QString uniqueFilenameWithStringForFilenameArray(const QString& fileName, const QStringList& fileNames)
{
    UniqueFilenames names(fileNames);
    return names.uniqueFilename(fileName);
}

UniqueFilenames::UniqueFilenames(const QStringList& fileNames)
{
    // Only base names are stored, so files that differ in their extension alone still clash:
    // "a.txt" makes the base of "a.png" count as taken.
    m_bases.reserve(fileNames.size());
    for (const QString& existing : fileNames)
        m_bases.insert(splitPathExtension(existing).first);
}

QString UniqueFilenames::uniqueFilename(const QString& fileName)
{
    auto [base, extension] = splitPathExtension(fileName);
    // The answer is not recorded as taken. Callers that go on to use it must call insert, or the
    // next request for the same name can get the same answer.
    if (m_bases.contains(base))
        base = uniqueStringInSet(copyStringFor(base), m_bases, &m_resumeCounters);
    return extension.isEmpty() ? base : base + u'.' + extension;
}

void UniqueFilenames::insert(const QString& fileName)
{
    m_bases.insert(splitPathExtension(fileName).first);
}

QString stringByRemovingCharactersInSetOptions(const QString& string, const icu::UnicodeSet& set, unsigned options)
{
    // Which end the search starts from does not change what is removed.
    options &= ~unsigned(BackwardsSearch);
    QString result;
    result.reserve(string.size());
    qsizetype index = 0;
    while (index < string.size()) {
        // A valid surrogate pair is tested against the set as one code point and kept or dropped
        // whole. A lone surrogate is tested as its own value.
        const char32_t character = string.at(index).isHighSurrogate() && index + 1 < string.size()
                && string.at(index + 1).isLowSurrogate()
            ? QChar::surrogateToUcs4(string.at(index), string.at(index + 1))
            : string.at(index).unicode();
        const qsizetype width = character > 0xFFFF ? 2 : 1;
        if (!set.contains(static_cast<UChar32>(character))) {
            // With spaces in the set, "  a b" becomes "a b" here, whereas without the option it
            // becomes "ab".
            if (options & AnchoredSearch) {
                // An anchored search only finds characters at the start of what is left.
                result += QStringView(string).mid(index);
                break;
            }
            result += QStringView(string).mid(index, width);
        }
        index += width;
    }
    return result;
}

QString stringByRemovingCharactersInSet(const QString& string, const icu::UnicodeSet& set)
{
    return stringByRemovingCharactersInSetOptions(string, set, 0);
}

QString stringByRemovingCharacter(const QString& string, QChar character)
{
    QString result = string;
    result.remove(character);
    return result;
}

QString stringByReplacNotFilenameConformCharacters(const QString& string)
{
    QString result = string;
    // Each character is replaced by exactly one other, so the length does not change.
    result.replace(u'/', u'-');
    result.replace(u':', u'-');
    result.replace(u'\\', u'-');
    return result;
}

QString displayStringForRangeWithMaxCharacters(const QString& string, TRVRange range, qsizetype maxCharacters)
{
    const qsizetype length = string.size();
    if (length <= maxCharacters || range.location == TRVNotFound)
        return string;
    // Comparing with length - location avoids the sum of location and length, which could overflow
    // for a huge range.
    if (range.location < 0 || range.length < 0 || range.location > length || range.length > length - range.location)
        return QStringLiteral("");

    qsizetype window = std::min(range.length, maxCharacters);
    qsizetype start = range.location;
    // For 100 characters, a maximum of 20 and the range 50 to 53, the room is 16: the start moves
    // back 8 to 42 and the window grows to 20. For the range 96 to 99 the start is first 88, which
    // overshoots by 8, so it moves back to 80 and the window ends at the last character.
    if (window < maxCharacters) {
        // Widen a short range to the maximum, half the room before it, then move it back inside.
        const qsizetype room = maxCharacters - window;
        if (start > 0) {
            if (start > room) {
                start -= room / 2;
                window += room / 2;
            } else {
                // Too little text lies before the range to give up half the room, so the window
                // starts at the beginning and the rest is added after it.
                window += start;
                start = 0;
            }
        }
        if (window < maxCharacters)
            window = maxCharacters;
        if (start + window > length) {
            const qsizetype overshoot = start + window - length;
            window -= overshoot;
            if (start > overshoot) {
                start -= overshoot;
                window += overshoot;
            } else {
                window += start;
                start = 0;
            }
        }
    }

    // The ellipses come on top of the maximum, so the result can be two characters longer than
    // maxCharacters.
    QString result = string.mid(start, window);
    if (start > 0)
        result.prepend(horizontalEllipsisString());
    if (start + window < length)
        result.append(horizontalEllipsisString());
    // Line breaks are turned first so that "\r\n" becomes two spaces and then one. The last
    // replacement makes a single pass: four spaces in a row end as two.
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    result.replace(QStringLiteral("  "), QStringLiteral(" "));
    return result;
}

QString stringByAppendingEllipsis(const QString& string)
{
    return string + horizontalEllipsisString();
}

QString stringByReplaceOccurrencesOfStringWithStringOptionsRange(const QString& string, const QString& target,
                                                                 const QString& replacement, unsigned options,
                                                                 TRVRange range)
{
    // An empty target would match without moving the search forward, and the loops below would not
    // end.
    if (target.isEmpty() || range.location < 0 || range.length < 0 || range.location > string.size()
        || range.length > string.size() - range.location)
        return string;
    const Qt::CaseSensitivity sensitivity = (options & CaseInsensitiveSearch) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Matches are counted from the start of the range, so the location is added back when
    // replacing. A match must lie wholly inside the range.
    const QStringView searched = QStringView(string).mid(range.location, range.length);

    // Collect the non-overlapping matches in search order, then replace from the back so earlier
    // positions stay valid.
    QList<qsizetype> matches;
    if (options & BackwardsSearch) {
        qsizetype from = searched.size() - target.size();
        while (from >= 0) {
            const qsizetype found = searched.lastIndexOf(target, from, sensitivity);
            if (found < 0 || ((options & AnchoredSearch) && found != searched.size() - target.size()))
                break;
            matches.append(found);
            // The next match has to end before this one begins. In "aaa" a backward search for
            // "aa" finds position 1, a forward one position 0, so replacing with "b" gives "ab" or
            // "ba". A negative position must end the loop, since lastIndexOf would count it from
            // the end.
            from = found - target.size();
            if (options & AnchoredSearch)
                break;
        }
    } else {
        qsizetype from = 0;
        while (from <= searched.size() - target.size()) {
            const qsizetype found = searched.indexOf(target, from, sensitivity);
            if (found < 0 || ((options & AnchoredSearch) && found != 0))
                break;
            // Prepending puts the last match first; the backward search already finds them in that
            // order.
            matches.prepend(found);
            from = found + target.size();
            if (options & AnchoredSearch)
                break;
        }
    }
    QString result = string;
    for (const qsizetype found : std::as_const(matches))
        result.replace(range.location + found, target.size(), replacement);
    return result;
}

const QString& horizontalEllipsisString() { return specialCharacterString(0x2026); }
const QString& leftPointingDoubleAngleQuotationMarkString() { return specialCharacterString(0x00AB); }
const QString& rightPointingDoubleAngleQuotationMarkString() { return specialCharacterString(0x00BB); }
const QString& emdashString() { return specialCharacterString(0x2014); }
const QString& endashString() { return specialCharacterString(0x2013); }
const QString& commandKeyIndicatorString() { return specialCharacterString(0x2318); }
const QString& alternateKeyIndicatorString() { return specialCharacterString(0x2325); }
const QString& shiftKeyIndicatorString() { return specialCharacterString(0x21E7); }

QString stringWithCharacter(char32_t codePoint)
{
    if (codePoint <= 0xFFFF)
        return QString(QChar(char16_t(codePoint)));
    // UTF-16 surrogate pair (The Unicode Standard, section 3.9).
    const char32_t offset = codePoint - 0x10000;
    // U+1F600 leaves the offset 0xF600: its upper ten bits are 0x3D and its lower ten 0x200,
    // giving D83D DE00.
    const QChar units[2] = {QChar(char16_t(0xD800 + ((offset >> 10) & 0x3FF))), QChar(char16_t(0xDC00 + (offset & 0x3FF)))};
    return QString(units, 2);
}

QString stringForKeyEquivalentAndModifierMask(const QString& key, quint64 modifierMask)
{
    struct ModifierSymbol {
        quint64 mask;
        char16_t symbol;
    };
    // The platform's device-independent modifier flags: command, option, control, shift.
    static constexpr ModifierSymbol modToChar[] = {
        {0x100000, 0x2318}, {0x80000, 0x2325}, {0x40000, u'^'}, {0x20000, 0x21E7}};
    QString result;
    // The table's order is the order of the symbols in the text, whatever the mask: 0x120000 with
    // "S" gives U+2318, U+21E7 and then "S".
    for (const ModifierSymbol& row : modToChar) {
        if (modifierMask & row.mask)
            result += QChar(row.symbol);
    }
    return result + key;
}

QString stringForRating(quint64 rating)
{
    if (rating == 0)
        return QStringLiteral("-");
    // The cap is applied before the cast, so even a huge rating gives five stars.
    return QString(qsizetype(std::min<quint64>(rating, 5)), QChar(0x272D));
}

std::optional<QString> stringWithDataEncoding(const QByteArray& data, const char* encoding)
{
    // ICU takes lengths as 32-bit integers, so larger data is refused before the cast below.
    if (data.size() > INT_MAX)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(encoding, &status);
    if (U_FAILURE(status))
        return std::nullopt;
    // Stop at the first byte sequence the character set does not define instead of substituting.
    ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &status);
    const auto sourceLength = static_cast<int32_t>(data.size());
    // The first call has no buffer and only measures. Buffer overflow is therefore its normal
    // outcome, while undefined bytes leave a different error and so no result.
    const int32_t needed = ucnv_toUChars(converter, nullptr, 0, data.constData(), sourceLength, &status);
    std::optional<QString> result;
    if (status == U_BUFFER_OVERFLOW_ERROR || (U_SUCCESS(status) && needed == 0)) {
        // ICU functions do nothing when they are handed a failed status, so the overflow has to be
        // cleared before the second call.
        status = U_ZERO_ERROR;
        QString text(needed, Qt::Uninitialized);
        ucnv_toUChars(converter, reinterpret_cast<UChar*>(text.data()), needed, data.constData(), sourceLength, &status);
        // A buffer of exactly the needed size leaves no room for a terminator; ICU reports that as
        // a warning, which still counts as success. Empty data gives an empty text that is not
        // null, distinct from failure.
        if (U_SUCCESS(status))
            result = needed == 0 ? QStringLiteral("") : text;
    }
    ucnv_close(converter);
    return result;
}

QString stringWithStringRepeatTimes(const QString& string, qint64 times)
{
    // Zero or negative counts give an empty string that is not null.
    return times <= 0 ? QStringLiteral("") : string.repeated(times);
}

QString stringWithStrings(const QStringList& strings)
{
    return strings.join(QString());
}

QString stringByConvertCharactersToHTML(const QString& string)
{
    // The entity functions change their argument in place, so they are given a copy.
    QString result = string;
    TRVNSMutableStringExtension::HTMLEntities(result);
    return result;
}

QString stringByConvertCharactersToXML(const QString& string)
{
    QString result = string;
    TRVNSMutableStringExtension::XMLEntities(result);
    return result;
}

QString stringByConvertXMLToChars(const QString& string)
{
    QString result = string;
    TRVNSMutableStringExtension::XMLEntitiesToChars(result);
    return result;
}

QString UUID()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString universalTypeForFile(const QString& path)
{
    return TRVUniformTypes::typeOfFile(path);
}

QString timeStampForFileOperation()
{
    // The clock is read once, so the seconds, the offset and the milliseconds belong to the same
    // moment.
    const QDateTime now = QDateTime::currentDateTime();
    const int offsetMinutes = now.offsetFromUtc() / 60;
    // The sign is written separately, because dividing a negative offset would put a minus into
    // both parts: -210 minutes give "-0330".
    const int absoluteMinutes = std::abs(offsetMinutes);
    const QString offset = QStringLiteral("%1%2%3")
                               .arg(QChar(offsetMinutes < 0 ? u'-' : u'+'))
                               .arg(absoluteMinutes / 60, 2, 10, QChar(u'0'))
                               .arg(absoluteMinutes % 60, 2, 10, QChar(u'0'));
    // The milliseconds come last, after the offset, not next to the seconds.
    return now.toString(QStringLiteral("yyyyMMddHHmmss")) + offset + now.toString(QStringLiteral("zzz"));
}

bool validateEMailAddress(const QString& string)
{
    const qsizetype at = string.indexOf(u'@');
    const qsizetype dot = string.indexOf(u'.');
    const qsizetype last = string.size() - 1;
    return at > 0 && at < last && dot > 0 && dot < last;
}

bool validateURL(const QString& string)
{
    const qsizetype dot = string.indexOf(u'.');
    // Position 0 and the -1 of a missing dot both fail the first comparison.
    return dot > 0 && dot < string.size() - 1;
}

QString completedURLStringForString(const QString& string)
{
    if (string.contains(QStringLiteral("://")))
        return string;
    return QStringLiteral("http://") + string;
}

std::optional<QString> convertToURLConformString(const QString& string)
{
    // Decoding first keeps existing escapes from being escaped twice: "a%20b" and "a b" both end
    // as "a%20b". A stray '%' without two hex digits makes the whole conversion fail.
    const std::optional<QString> decoded = decodeAllPercentEscapes(string);
    if (!decoded)
        return std::nullopt;
    // Everything but the unreserved and reserved characters of RFC 2396 (and '#') is escaped.
    return QString::fromLatin1(QUrl::toPercentEncoding(*decoded, QByteArrayLiteral(";/?:@&=+$,!*'()#")));
}

QString convertISBN10ToISBN13(const QString& isbn10)
{
    if (isbn10.size() < 10)
        return QStringLiteral("");
    QString result = QStringLiteral("9780000000000");
    // Characters are taken by position, so separators must be removed beforehand. The old check
    // character is not read.
    for (int index = 0; index < 9; ++index)
        result[3 + index] = isbn10.at(index);
    // EAN-13 check digit: weights 1 and 3 alternating from the left (ISO/IEC 15420, 7.9).
    int sum = 0;
    for (int index = 0; index < 12; ++index)
        sum += (result.at(index).unicode() - u'0') * (index % 2 == 0 ? 1 : 3);
    // For "123456789X" the sum is 133, so the check digit is 7 and the result "9781234567897". The
    // outer modulo turns 10 into 0 when the sum is a multiple of ten.
    result[12] = QChar(u'0' + (10 - sum % 10) % 10);
    return result;
}

QString convertISBN13ToISBN10(const QString& isbn13)
{
    if (isbn13.size() < 13)
        return QStringLiteral("");
    QString result = QStringLiteral("0000000000");
    int sum = 0;
    for (int index = 0; index < 9; ++index) {
        // The first three characters are skipped without looking at them, and the old check digit
        // is dropped.
        result[index] = isbn13.at(3 + index);
        sum += (index + 1) * (isbn13.at(3 + index).unicode() - u'0');
    }
    // ISBN-10 check character: the weighted sum modulo 11, 10 written as "X" (ISO 2108).
    const int check = ((sum % 11) + 11) % 11;
    result[9] = check == 10 ? QChar(u'X') : QChar(u'0' + check);
    return result;
}

QStringList firstAndLastNameOfNameString(const QString& name)
{
    if (name.isEmpty())
        return {QStringLiteral(""), QStringLiteral("")};
    const auto trimmed = [](const QString& part) { return trimmedOfWhiteSpace(part, true, true); };

    // The result is always first name, then last name. A comma takes precedence over a semicolon,
    // and the part before the separator is the last name.
    const QChar separator = name.contains(u',') ? QChar(u',') : QChar(u';');
    const qsizetype separatorIndex = name.indexOf(separator);
    if (separatorIndex >= 0)
        return {trimmed(name.mid(separatorIndex + 1)), trimmed(name.left(separatorIndex))};

    const qsizetype von = name.indexOf(QStringLiteral(" von "), 0, Qt::CaseInsensitive);
    // The particle stays with the last name: "First von Last" gives "First" and "von Last". This
    // has to come before the split at the last space, which would leave "von" with the first name.
    if (von >= 0)
        return {trimmed(name.left(von)), trimmed(name.mid(von))};

    qsizetype space = name.size() - 1;
    while (space >= 0 && !isWhiteSpace(name.at(space).unicode()))
        --space;
    // A single word counts as the last name.
    if (space < 0)
        return {QStringLiteral(""), name};
    return {trimmed(name.left(space)), trimmed(name.mid(space + 1))};
}

QString percentEncodedRfc3986String(const QString& string)
{
    // The reserved characters of RFC 3986, section 2.2.
    static constexpr char16_t reserved[] = u";/?:@&=+$,[]#!'()*";
    QString result;
    result.reserve(string.size());
    for (const QChar character : string) {
        // The count of 18 leaves out the terminating zero. Only listed characters are replaced,
        // ';' by "%3B"; whatever else is in the string passes unchanged.
        if (std::char_traits<char16_t>::find(reserved, 18, character.unicode()))
            result += QStringLiteral("%%1").arg(character.unicode(), 2, 16, QChar(u'0')).toUpper();
        else
            result += character;
    }
    return result;
}

std::optional<QString> decodeAllPercentEscapes(const QString& string)
{
    QString result;
    result.reserve(string.size());
    qsizetype index = 0;
    while (index < string.size()) {
        if (string.at(index) != u'%') {
            result += string.at(index++);
            continue;
        }
        // A run of escapes is one UTF-8 byte sequence; it must be complete and valid.
        QByteArray bytes;
        while (index < string.size() && string.at(index) == u'%') {
            // Both hex digits must still be inside the string, so "%4" at the end fails.
            if (index + 2 >= string.size())
                return std::nullopt;
            const int high = hexValue(string.at(index + 1));
            const int low = hexValue(string.at(index + 2));
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes += char(high * 16 + low);
            index += 3;
        }
        // "%C3%A9" collects the bytes C3 A9 and becomes U+00E9. Stateless makes a sequence cut off
        // at the end of the run an error instead of being held back for more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // Assigning to a QString is what runs the decoder, so hasError means something only after
        // this line.
        const QString text = decoder(bytes);
        if (decoder.hasError())
            return std::nullopt;
        result += text;
    }
    return result;
}

bool UTIConformsTo(const QString& typeIdentifier, const QString& otherTypeIdentifier)
{
    return TRVUniformTypes::conformsTo(typeIdentifier, otherTypeIdentifier);
}

bool UTIConformsToUTIOf(const QString& typeIdentifier, const QStringList& typeIdentifiers)
{
    // One match is enough; an empty list gives false.
    for (const QString& other : typeIdentifiers) {
        if (UTIConformsTo(typeIdentifier, other))
            return true;
    }
    return false;
}

} // namespace TRVNSStringExtension
