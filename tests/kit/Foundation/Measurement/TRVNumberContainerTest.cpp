/*
 * Checks number containers, the formatter of the number fields and the transformer between
 * fractions and percentages. Containers are compared, sorted, copied and sent through the keyed
 * archiver, both in a fresh round trip and from a fixed XML archive. The formatter is tested for
 * the format it builds, for parsing its own output back and for keeping its settings in an
 * archive. Tests that read the fixed archive register the container's archive class first, and the
 * transformer is registered before it is looked up by name.
 */
#include "Measurement/TRV0_1to0_100ValueTransformer.h"
#include "Measurement/TRVNumberContainer.h"
#include "Measurement/TRVNumberValueFormatter.h"

#include "Bundle/Bundle.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "TestSupport.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Wraps a container in a QVariant, the form in which compare() and isEqual() take their argument.
// Without a second argument the info text is a null string.
QVariant container(double number, const QString& info = QString())
{
    return keyedObjectVariant(TRVNumberContainer::numberContainerWithNumberAndInfoString(number, info));
}

// Archives the container and reads it back as a new object. The checks in here do not stop the
// test, so a failed decode comes back as a null pointer and callers must assert the result before
// they use it.
std::shared_ptr<TRVNumberContainer> roundTrip(const std::shared_ptr<TRVNumberContainer>& original)
{
    QString error;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(original, &error);
    EXPECT_FALSE(archive.isEmpty()) << error.toStdString();
    auto copy = KeyedUnarchiver::unarchivedObjectOfClass<TRVNumberContainer>(
        archive, {QStringLiteral("TRVNumberContainer")}, &error);
    EXPECT_TRUE(copy) << error.toStdString();
    return copy;
}

// A module-width preset as earlier versions wrote it: the platform's keyed-archive layout, in XML,
// naming the class "NumberContainer".
constexpr char earlierPresetArchive[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
    <key>$archiver</key><string>NSKeyedArchiver</string>
    <key>$objects</key>
    <array>
        <string>$null</string>
        <dict>
            <key>$class</key><dict><key>CF$UID</key><integer>4</integer></dict>
            <key>infoString</key><dict><key>CF$UID</key><integer>3</integer></dict>
            <key>numberObject</key><dict><key>CF$UID</key><integer>2</integer></dict>
        </dict>
        <real>0.935433</real>
        <string>(SC 2)</string>
        <dict>
            <key>$classes</key><array><string>NumberContainer</string><string>NSObject</string></array>
            <key>$classname</key><string>NumberContainer</string>
        </dict>
    </array>
    <key>$top</key>
    <dict><key>root</key><dict><key>CF$UID</key><integer>1</integer></dict></dict>
    <key>$version</key><integer>100000</integer>
</dict>
</plist>)";

} // namespace

TEST(TRVNumberContainer, ComparesByItsNumberAlone)
{
    // The receiver is the left side of the comparison: 2 against 1 is descending, 2 against 3
    // ascending. The argument may be a container or a bare number of int, float or double type.
    // The info text has no say, so "(SC 6)" and "other" with the same 2.0 count as the same.
    const auto two = TRVNumberContainer::numberContainerWithNumberAndInfoString(2.0, QStringLiteral("(SC 6)"));
    EXPECT_EQ(two->compare(container(1.0)), TRVNumberContainer::OrderedDescending);
    EXPECT_EQ(two->compare(3), TRVNumberContainer::OrderedAscending);
    EXPECT_EQ(two->compare(container(2.0, QStringLiteral("other"))), TRVNumberContainer::OrderedSame);
    EXPECT_TRUE(two->isEqual(2.0f));
    EXPECT_TRUE(two->isEqual(container(2.0)));
    EXPECT_FALSE(two->isEqual(2.5));
}

TEST(TRVNumberContainer, StartsAtZeroWithoutInfoText)
{
    TRVNumberContainer fresh;
    EXPECT_EQ(fresh.numberObject(), QVariant(0.0f));
    // A null string is asked for, which is stricter than an empty one.
    EXPECT_TRUE(fresh.infoString().isNull());
}

TEST(TRVNumberContainer, SortsByNumberKeepingEqualNumbersInPlace)
{
    // The two containers of 0.5 stand with "b" before "a", so the result would differ if the text
    // took part in the order.
    QList<std::shared_ptr<TRVNumberContainer>> presets{
        TRVNumberContainer::numberContainerWithNumberAndInfoString(0.5, QStringLiteral("b")),
        TRVNumberContainer::numberContainerWithNumberAndInfoString(0.25, QStringLiteral("z")),
        TRVNumberContainer::numberContainerWithNumberAndInfoString(0.5, QStringLiteral("a")),
    };
    // Only "ascending" counts as less. Two equal numbers therefore give false both ways round,
    // which is what a strict ordering needs and what lets stable_sort leave them in place: 0.5 b,
    // 0.25 z, 0.5 a becomes z, b, a.
    std::stable_sort(presets.begin(), presets.end(), [](const auto& left, const auto& right) {
        return left->compare(keyedObjectVariant(right)) == TRVNumberContainer::OrderedAscending;
    });
    QStringList infos;
    for (const auto& preset : presets)
        infos << preset->infoString();
    EXPECT_EQ(infos, (QStringList{QStringLiteral("z"), QStringLiteral("b"), QStringLiteral("a")}));
}

TEST(TRVNumberContainer, CopySharesNumberAndText)
{
    const auto original = TRVNumberContainer::numberContainerWithNumberAndInfoString(0.935433, QStringLiteral("(SC 2)"));
    const auto copy = original->copy();
    // The copy is another object, yet its text is the same buffer. Comparing the constData()
    // pointers shows this, as equal text in two buffers would have two addresses.
    EXPECT_NE(copy.get(), original.get());
    EXPECT_EQ(copy->numberObject(), original->numberObject());
    EXPECT_EQ(copy->infoString().constData(), original->infoString().constData());
}

TEST(TRVNumberContainer, RoundTripsThroughTheKeyedArchiver)
{
    const auto withText = roundTrip(TRVNumberContainer::numberContainerWithNumberAndInfoString(0.935433f, QStringLiteral("(SC 2)")));
    ASSERT_TRUE(withText);
    // The number went in as a float and is compared as a float. Read as a double it would be the
    // widened float, which is not equal to the double 0.935433.
    EXPECT_EQ(withText->numberObject().toFloat(), 0.935433f);
    EXPECT_EQ(withText->infoString(), QStringLiteral("(SC 2)"));

    // A missing text has to come back as null and not as an empty string, so that a container
    // without a text can still be told from one whose text is empty.
    const auto withoutText = roundTrip(TRVNumberContainer::numberContainerWithNumberAndInfoString(2.0, QString()));
    ASSERT_TRUE(withoutText);
    EXPECT_EQ(withoutText->numberObject().toDouble(), 2.0);
    EXPECT_TRUE(withoutText->infoString().isNull());
}

TEST(TRVNumberContainer, ReadsArchivesOfEarlierVersions)
{
    // The archive below calls its class "NumberContainer" while the list of allowed classes says
    // "TRVNumberContainer". The class is registered before the first read, and the read must
    // accept the one name for the other.
    TRVNumberContainer::registerArchiveClass();
    QString error;
    const auto preset = KeyedUnarchiver::unarchivedObjectOfClass<TRVNumberContainer>(
        QByteArray(earlierPresetArchive), {QStringLiteral("TRVNumberContainer")}, &error);
    ASSERT_TRUE(preset) << error.toStdString();
    // Exact equality with the double literal: a detour through float on the way in would change
    // the value and fail here.
    EXPECT_EQ(preset->numberObject().toDouble(), 0.935433);
    EXPECT_EQ(preset->infoString(), QStringLiteral("(SC 2)"));
}

TEST(TRVNumberContainer, RefusesANumberThatIsText)
{
    TRVNumberContainer::registerArchiveClass();
    QByteArray archive(earlierPresetArchive);
    // Only the type of the number object changes. It keeps its place in the object table, so the
    // references to it still hold and the refusal can come from nothing but the text. Should the
    // preset's number be edited, this pattern must follow, or the archive stays valid and the test
    // fails.
    archive.replace("<real>0.935433</real>", "<string>0.935433</string>");
    QString error;
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass<TRVNumberContainer>(
        archive, {QStringLiteral("TRVNumberContainer")}, &error));
    // A refusal must also say why: a null result with an empty error would leave the caller
    // nothing to report.
    EXPECT_FALSE(error.isEmpty());
}

TEST(TRVNumberValueFormatter, BuildsItsFormatFromSuffixKindAndDigits)
{
    // Takes the expected suffix from the bundle's localized strings, so that the test does not
    // depend on their wording.
    const auto suffix = [](const char* key) {
        return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("TRVNumberTextField"));
    };
    // A new formatter has two digits and the percent suffix. The format is "#0", then a point and
    // one zero per digit, then the suffix of the kind. With no digits the point goes too, and kind
    // 0 adds no suffix, which leaves a bare "#0". Kinds 2 and 7 with one digit give "#0.0" and
    // their own suffix.
    TRVNumberValueFormatter formatter;
    EXPECT_EQ(formatter.format(), QStringLiteral("#0.00") + suffix("TRVNumberTextFieldPercentChar"));
    formatter.setShowNumberType(0);
    formatter.setNumberOfDigitsAfterPoint(0);
    EXPECT_EQ(formatter.format(), QStringLiteral("#0"));
    formatter.setShowNumberType(2);
    formatter.setNumberOfDigitsAfterPoint(1);
    EXPECT_EQ(formatter.format(), QStringLiteral("#0.0") + suffix("TRVNumberTextFieldDegreeChar"));
    formatter.setShowNumberType(7);
    EXPECT_EQ(formatter.format(), QStringLiteral("#0.0") + suffix("TRVNumberTextFieldPDIChar"));
}

TEST(TRVNumberValueFormatter, ShowsPercentWithoutScaling)
{
    // The fields show values that are already percentages (see the 0..1 → 0..100 transformer).
    TRVNumberValueFormatter formatter;
    // 12.5 is shown as 12.50% and not as 1250%, and parsing the same text gives 12.5 again.
    EXPECT_EQ(formatter.stringForObjectValue(12.5), QStringLiteral("12.50%"));
    QVariant value;
    EXPECT_TRUE(formatter.getObjectValueForStringErrorDescription(&value, QStringLiteral("12.50%"), nullptr));
    EXPECT_EQ(value.toDouble(), 12.5);
    // "150.00%" has the right form, so only the maximum of 100 can make the formatter refuse it.
    // The null error argument shows that callers may leave out the description.
    formatter.setMaximum(100);
    EXPECT_FALSE(formatter.getObjectValueForStringErrorDescription(&value, QStringLiteral("150.00%"), nullptr));
}

TEST(TRVNumberValueFormatter, KeepsSuffixKindAndDigitsInAKeyedArchive)
{
    TRVNumberValueFormatter original;
    // Kind and digit count both differ from what a new formatter has, so a value lost in the
    // archive would show up as the default.
    original.setShowNumberType(2);
    original.setNumberOfDigitsAfterPoint(1);
    KeyedArchiver archiver;
    // The formatter writes its values straight into the coder, without a root object around them.
    // The data is taken from the archiver only after that.
    original.encodeWithCoder(archiver);
    const QByteArray archive = archiver.encodedData();
    KeyedUnarchiver unarchiver(archive, {});
    // The cast gives null both for a failed decode and for an object of another type, so the one
    // assertion below covers both.
    const auto copy = std::dynamic_pointer_cast<TRVNumberValueFormatter>(TRVNumberValueFormatter::initWithCoder(unarchiver));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->showNumberType(), 2);
    EXPECT_EQ(copy->numberOfDigitsAfterPoint(), 1u);
    EXPECT_EQ(copy->format(), original.format());
}

TEST(TRV0_1to0_100ValueTransformer, ScalesBetweenFractionAndPercentage)
{
    const TRV0_1to0_100ValueTransformer transformer;
    // Results are floats in either direction, and a null value counts as zero. 0.25, 0.5, 25 and
    // 50 have exact binary forms, so they can be compared without a tolerance.
    EXPECT_EQ(transformer.transformedValue(0.25), QVariant(25.0f));
    EXPECT_EQ(transformer.reverseTransformedValue(25), QVariant(0.25f));
    EXPECT_EQ(transformer.transformedValue(QVariant()), QVariant(0.0f));
    EXPECT_TRUE(transformer.allowsReverseTransformation());

    // The lookup by name comes after the registration and must find a transformer that does the
    // same sum: 0.5 becomes 50.
    TRV0_1to0_100ValueTransformer::registerValueTransformer();
    const auto named = ValueTransformer::valueTransformerForName(QStringLiteral("TRV0_1to0_100ValueTransformer"));
    ASSERT_TRUE(named);
    EXPECT_EQ(named->transformedValue(0.5), QVariant(50.0f));
}
