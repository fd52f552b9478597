#pragma once

#include <QHash>
#include <QString>

// Reads the platform's text form of a flat dictionary: `"key" = "value";` lines, with /* */ and //
// comments, C escapes and \Uxxxx, optionally enclosed in braces (the old-style property list form of
// an Info dictionary). Unquoted words are allowed as keys and values. A damaged file yields what was
// read before the damage and sets *errorMessage.
QHash<QString, QString> parseStringsFile(const QString& text, QString* errorMessage = nullptr);
