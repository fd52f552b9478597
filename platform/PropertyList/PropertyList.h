#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <optional>

// Property lists as the desktop platform stores them: the binary form "bplist00" (read and write)
// and the XML form (read).
//
// A property-list value is a QVariant holding one of
//   QString          string
//   QByteArray       data
//   qint64           integer (int, uint and quint64 are accepted when writing; an unsigned value
//                    above the qint64 range reads back as quint64)
//   double           8-byte real
//   float            4-byte real (kept a float when read, so it writes back as 4 bytes)
//   bool             boolean
//   QDateTime        date (UTC; stored as seconds since 2001-01-01 00:00:00 UTC)
//   QVariantList     array
//   QVariantMap      dictionary with string keys
//   PlistUID         the reference type of keyed archives

struct PlistUID
{
    quint32 value = 0;

    friend bool operator==(PlistUID a, PlistUID b) { return a.value == b.value; }
    friend bool operator!=(PlistUID a, PlistUID b) { return a.value != b.value; }
};
Q_DECLARE_METATYPE(PlistUID)

namespace PropertyList {

// Limits of the readers. Damaged or hostile input beyond them is refused with an error.
constexpr int maximumNestingDepth = 512;
constexpr qint64 maximumObjectCount = 16 * 1024 * 1024;

// Dates are stored as seconds since 2001-01-01 00:00:00 UTC; readers refuse dates further away.
constexpr double referenceDateOffsetSeconds = 978307200.0; // 1970-01-01 to 2001-01-01
constexpr double maximumDateSeconds = 1.0e14;

bool isPlistUID(const QVariant& value);
PlistUID toPlistUID(const QVariant& value);

} // namespace PropertyList

// Reads a binary property list. Damaged input answers nothing and sets *errorMessage.
std::optional<QVariant> readBinaryPropertyList(QByteArrayView bytes, QString* errorMessage = nullptr);

// Writes a binary property list. Equal strings, data, numbers and dates are written once and shared.
// A value of a type outside the list above answers an empty array and sets *errorMessage.
QByteArray writeBinaryPropertyList(const QVariant& value, QString* errorMessage = nullptr);

// Writes an XML property list, the form the clipboard carries property lists in. Dictionaries are
// written in key order. A value of a type outside the list above, or a string holding a control
// character XML cannot carry, answers an empty array and sets *errorMessage.
QByteArray writeXmlPropertyList(const QVariant& value, QString* errorMessage = nullptr);

// Reads an XML property list. A dictionary whose only key is "CF$UID" with an integer reads as a
// PlistUID, as the platform's own reader does.
std::optional<QVariant> readXmlPropertyList(QByteArrayView bytes, QString* errorMessage = nullptr);

// Reads either form, chosen by the leading bytes.
std::optional<QVariant> readPropertyList(QByteArrayView bytes, QString* errorMessage = nullptr);
