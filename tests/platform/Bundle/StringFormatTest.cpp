/*
 * Runs a single table of format strings, arguments and expected texts through stringWithFormat.
 * The rows cover plain and numbered directives, wide integers, precision and padding. Where a
 * directive is unknown or has no argument left, the result keeps it as it was written.
 */
#include "Bundle/StringFormat.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

struct FormatCase {
    const char* name;
    const char* format;
    QVariantList arguments;
    const char* expected;
};

} // namespace

TEST(StringFormat, FillsPlatformStyleDirectives)
{
    // 18446744073709551615 is the largest quint64 and would print as -1 if it were read as signed.
    // The row with "%@ %d" as an argument shows that inserted text is not scanned for directives
    // again.
    const FormatCase cases[] = {
        {"object", "Name: %@", {QStringLiteral("Barcode")}, "Name: Barcode"},
        {"positional swap", "%2$@ before %1$@", {QStringLiteral("one"), QStringLiteral("two")}, "two before one"},
        {"positional repeat", "%1$@-%1$@", {QStringLiteral("x")}, "x-x"},
        {"integers", "%d %ld %lu %i", {-3, qint64(-4000000000LL), quint64(18446744073709551615ULL), 7}, "-3 -4000000000 18446744073709551615 7"},
        {"percent in argument stays", "%@ and %@", {QStringLiteral("100%"), QStringLiteral("%@ %d")}, "100% and %@ %d"},
        {"literal percent", "50%% of %d", {8}, "50% of 8"},
        {"precision", "%.2f mm", {25.4}, "25.40 mm"},
        {"zero padding", "%03d", {7}, "007"},
        {"missing argument left as written", "%@ and %@", {QStringLiteral("a")}, "a and %@"},
        {"unknown directive left as written", "%k%@", {QStringLiteral("a")}, "%ka"},
        {"trailing percent", "50%", {}, "50%"},
        {"number for object", "%@", {42}, "42"},
        {"hex", "%x %X", {255, 255}, "ff FF"},
    };
    for (const FormatCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stringWithFormat(QString::fromUtf8(row.format), row.arguments), QString::fromUtf8(row.expected));
    }
}
