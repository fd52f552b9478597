#pragma once

#include "TRVRange.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <unicode/uniset.h>

#include <optional>

// The kit's string helpers: the unique-name rule every new, duplicated, sequence-made, imported
// and exported item is named by, character filtering, display windows, special characters, small
// validators, URL and percent encodings, ISBN conversions and uniform-type tests.
// Everything here is reentrant and may be called from any thread.
namespace TRVNSStringExtension {

// String-search options, the platform's values.
enum SearchOption : unsigned {
    CaseInsensitiveSearch = 1,
    LiteralSearch = 2,
    BackwardsSearch = 4,
    AnchoredSearch = 8,
};

// The name itself when `names` does not hold it; else the name's trailing number (or 0) raised
// until "<base> <number>" is free. The number is continued exactly, however long.
QString uniqueStringWithStringForStringArray(const QString& name, const QStringList& names);
// The name for a duplicate: "<name> <copy word>" (unless the name holds the copy word), made unique.
QString uniqueCopyStringWithStringForStringArray(const QString& name, const QStringList& names);
// A file name whose base is not used by any of `fileNames` (compared without extensions); the
// extension is kept.
QString uniqueFilenameWithStringForFilenameArray(const QString& fileName, const QStringList& fileNames);

// The same rule for a run of file names given one after another into one folder, which is read
// once: each name answered and then written is inserted, so the next name is unique against it
// too. Equal names cost one step each, however many there are, not one per name already taken.
class UniqueFilenames
{
public:
    explicit UniqueFilenames(const QStringList& fileNames);
    // What uniqueFilenameWithStringForFilenameArray() answers for the names inserted so far.
    QString uniqueFilename(const QString& fileName);
    void insert(const QString& fileName);

private:
    QSet<QString> m_bases;
    QHash<QString, QString> m_resumeCounters; // the name searched for → the counter it ended at
};

QString stringByRemovingCharactersInSetOptions(const QString& string, const icu::UnicodeSet& set, unsigned options);
QString stringByRemovingCharactersInSet(const QString& string, const icu::UnicodeSet& set);
QString stringByRemovingCharacter(const QString& string, QChar character);
// "/", ":" and "\" become "-".
QString stringByReplacNotFilenameConformCharacters(const QString& string);
// At most `maxCharacters` characters around `range`, with ellipses where text was cut off and line
// breaks turned into spaces. The whole string when it is short enough or the range is TRVNotFound;
// an empty string when the range does not lie within the string.
QString displayStringForRangeWithMaxCharacters(const QString& string, TRVRange range, qsizetype maxCharacters);
QString stringByAppendingEllipsis(const QString& string);
// Replaces every occurrence of `target` within `range`; honours CaseInsensitiveSearch,
// BackwardsSearch and AnchoredSearch. A range outside the string changes nothing.
QString stringByReplaceOccurrencesOfStringWithStringOptionsRange(const QString& string, const QString& target,
                                                                 const QString& replacement, unsigned options,
                                                                 TRVRange range);

const QString& horizontalEllipsisString();
const QString& leftPointingDoubleAngleQuotationMarkString();
const QString& rightPointingDoubleAngleQuotationMarkString();
const QString& emdashString();
const QString& endashString();
const QString& commandKeyIndicatorString();
const QString& alternateKeyIndicatorString();
const QString& shiftKeyIndicatorString();

QString stringWithCharacter(char32_t codePoint);
// The symbols of the command, option, control and shift bits of `modifierMask` (in that order),
// then the key.
QString stringForKeyEquivalentAndModifierMask(const QString& key, quint64 modifierMask);
QString stringForRating(quint64 rating);

// Decodes bytes in the named character set (an IANA name such as "UTF-8" or "windows-1252");
// none when the bytes are not valid in it or the character set is unknown.
std::optional<QString> stringWithDataEncoding(const QByteArray& data, const char* encoding);
QString stringWithStringRepeatTimes(const QString& string, qint64 times);
QString stringWithStrings(const QStringList& strings);
QString stringByConvertCharactersToHTML(const QString& string);
QString stringByConvertCharactersToXML(const QString& string);
QString stringByConvertXMLToChars(const QString& string);
// A new random UUID in upper-case 8-4-4-4-12 form.
QString UUID();
// The uniform type identifier of the file at `path`; a null string when there is no such file.
QString universalTypeForFile(const QString& path);
// Local date and time as yyyyMMddHHmmss, the offset from UTC (+hhmm) and milliseconds.
QString timeStampForFileOperation();
bool validateEMailAddress(const QString& string);
bool validateURL(const QString& string);
QString completedURLStringForString(const QString& string);
// Decodes the percent escapes (UTF-8) and escapes the result again; none for an invalid escape.
std::optional<QString> convertToURLConformString(const QString& string);

// ISBN conversions of the first 10 or 13 characters; an empty string when there are fewer.
QString convertISBN10ToISBN13(const QString& isbn10);
QString convertISBN13ToISBN10(const QString& isbn13);
// (first name, last name) of "Last, First", "First von Last" or "First Last".
QStringList firstAndLastNameOfNameString(const QString& name);
// Escapes the 18 reserved characters of RFC 3986 and nothing else.
QString percentEncodedRfc3986String(const QString& string);
std::optional<QString> decodeAllPercentEscapes(const QString& string);
bool UTIConformsTo(const QString& typeIdentifier, const QString& otherTypeIdentifier);
bool UTIConformsToUTIOf(const QString& typeIdentifier, const QStringList& typeIdentifiers);

} // namespace TRVNSStringExtension
