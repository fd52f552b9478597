#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <span>

// Text encodings by the platform's string-encoding numbers (UTF-8 is 4), with their Core
// Foundation numbers, ICU converters, IANA and display names in one table. Conversion goes
// through ICU's converters; guessing looks at bytes only (byte-order marks, strict UTF-8, ICU's
// charset detector). Reentrant: everything here may be called from any thread.
namespace TRVStringEncodings {

using StringEncoding = quint64;

constexpr StringEncoding ASCIIStringEncoding = 1;
constexpr StringEncoding UTF8StringEncoding = 4;
constexpr StringEncoding ISOLatin1StringEncoding = 5;
constexpr StringEncoding UnicodeStringEncoding = 10;   // UTF-16, big-endian without a mark
constexpr StringEncoding WindowsCP1252StringEncoding = 12;
constexpr StringEncoding MacOSRomanStringEncoding = 30;
constexpr StringEncoding UTF16BigEndianStringEncoding = 0x90000100;
constexpr StringEncoding UTF16LittleEndianStringEncoding = 0x94000100;
constexpr StringEncoding UTF32StringEncoding = 0x8C000100;
constexpr StringEncoding UTF32BigEndianStringEncoding = 0x98000100;
constexpr StringEncoding UTF32LittleEndianStringEncoding = 0x9C000100;
// The platform's invalid-encoding number; encoding pop-ups tag their non-encoding items with it.
constexpr StringEncoding InvalidStringEncoding = 0xFFFFFFFF;

struct EncodingInfo
{
    StringEncoding stringEncoding;
    quint32 cfEncoding;
    quint32 macEncoding;   // the most compatible Mac encoding: the script family, 0x0100 for Unicode
    const char* icuName;
    const char* ianaName;
    const char* displayName;
};

std::span<const EncodingInfo> table();
// The row of an encoding, or null when this system cannot convert it.
const EncodingInfo* info(StringEncoding encoding);

// The string-encoding number of a Core Foundation encoding; InvalidStringEncoding when there is
// no converter for it.
StringEncoding convertEncodingToNSStringEncoding(quint32 cfEncoding);
// 0 for an empty or unknown name; names are compared without case, and ICU's aliases
// ("latin1", "ANSI_X3.4-1968") are known too.
StringEncoding stringEncodingForMIMEEncoding(const QString& name);
// A null string when the encoding has no name.
QString MIMEEncodingForStringEncoding(StringEncoding encoding);
// The name shown in lists; an empty string for an unknown encoding.
QString localizedNameOfStringEncoding(StringEncoding encoding);

// Every encoding this system converts: the Unicode encodings first, then the others grouped by
// their Mac script family. Built once per process.
const QList<StringEncoding>& allAvailableStringEncodings();
// The encoding of the process's locale for 8-bit text (ASCII under the C locale).
StringEncoding defaultCStringEncoding();
// The encodings offered until the user chooses: UTF-16, UTF-8, Mac OS Roman, Windows Latin 1,
// Shift JIS and GB 18030 (the Mac CJK encodings of the list have no converter here), then the
// locale's 8-bit encoding when it is not among them.
QList<StringEncoding> builtInEncodings();

// The encoding in which the first 1,000,000 bytes of a file read as text; UTF-8 when the file
// cannot be read, is empty, or nothing better is found.
StringEncoding encodingForFile(const QString& path);
// The same guess on bytes: a byte-order mark, then strict UTF-8 (a last character cut off by the
// window allowed), else Windows-1252 unless ICU's detector names an encoding that reads every
// byte with clearly more evidence: UTF-16 and UTF-32 only with zero bytes, a multi-byte encoding
// only with two characters of two or more bytes, another single-byte one only on enough 8-bit bytes.
StringEncoding encodingForData(QByteArrayView bytes);
// The highest-ranked encoding that ICU's detector names and this table knows; UTF-8 when none.
StringEncoding autoDetectedStringEncodingOfData(QByteArrayView bytes);

// Strict conversions: none when the encoding is unknown or a character cannot be represented
// (or a byte sequence does not decode).
std::optional<QByteArray> dataUsingEncoding(const QString& string, StringEncoding encoding);
std::optional<QString> stringWithData(QByteArrayView bytes, StringEncoding encoding);

} // namespace TRVStringEncodings
