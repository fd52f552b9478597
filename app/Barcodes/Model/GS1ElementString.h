#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// GS1 element strings as users type them: application identifiers (AIs) in square brackets, each
// followed by its data, for example "[01]09501101530003[10]ABC". The check reduces the string to
// what a GS1-128 symbol encodes: AI digits and data without brackets, with a "[" standing for the
// FNC1 separator after every element of variable length (GS1 General Specifications, 5.4.7.5 and
// Figure 5.10.1-1 for the predefined-length prefixes).
namespace GS1ElementString {

struct Result {
    QByteArray reduced;        // the reduced string; empty when errorKey is set
    QString errorKey;          // "BarcodeStrings" key of the message; empty when the string is valid
    QByteArray aiText;         // the AI in parentheses, for "GS1InvalidDataLength" and "GS1InvalidAI"
};

// Checks and reduces an element string. Only the first bracket style is read; callers turn
// "(01)" into "[01]" first.
Result reduce(QByteArrayView elementString);

// Whether an element whose AI begins with these two digits has a predefined length, so that no
// separator follows it.
bool hasPredefinedLength(int firstTwoDigits);

} // namespace GS1ElementString
