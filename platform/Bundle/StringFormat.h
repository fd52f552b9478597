#pragma once

#include <QString>
#include <QVariant>

#include <initializer_list>

// Fills a format in the platform's style (%@, %d, %i, %ld, %lu, %u, %x, %f, %.2f, %s, %c, %%, and
// positional forms such as %1$@) from typed arguments, in a single pass. Argument text is inserted
// as it stands: a '%' inside an argument is never read as a directive. A directive without an
// argument is left as it is written. User text must never be passed as the format.
QString stringWithFormat(const QString& format, const QVariantList& arguments);
QString stringWithFormat(const QString& format, std::initializer_list<QVariant> arguments);

// The text a value shows for %@: strings as they are, numbers in the C locale, lists as
// "(a, b)" — what the platform's description gives for the value types the program formats.
QString describeValue(const QVariant& value);
