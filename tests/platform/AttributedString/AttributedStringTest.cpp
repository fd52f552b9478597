#include "AttributedString/AttributedString.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString bold = QStringLiteral("bold");
const QString colour = QStringLiteral("colour");

// "aaaBBBccc": a and c plain, B bold; c also coloured.
AttributedString sample()
{
    AttributedString text(QStringLiteral("aaaBBBccc"));
    text.addAttributeValueRange(bold, true, {3, 3});
    text.addAttributeValueRange(colour, QStringLiteral("red"), {6, 3});
    return text;
}

} // namespace

TEST(AttributedString, KeepsRunsOfEqualAttributes)
{
    const AttributedString text = sample();
    TextRange run;
    EXPECT_TRUE(text.attributesAtIndex(1, &run).isEmpty());
    EXPECT_EQ(run, (TextRange {0, 3}));
    EXPECT_EQ(text.attributeAtIndex(bold, 4, &run), QVariant(true));
    EXPECT_EQ(run, (TextRange {3, 3}));
    EXPECT_FALSE(text.attributeAtIndex(bold, 7).isValid());

    // "bold" is absent from a and from c: the longest range of that one value spans both runs of c only
    // when they touch; here the absent value reaches from 6 to the end, limited to the range given.
    EXPECT_FALSE(text.attributeAtIndexLongestEffectiveRangeInRange(bold, 7, &run, {0, 9}).isValid());
    EXPECT_EQ(run, (TextRange {6, 3}));
    EXPECT_FALSE(text.attributeAtIndexLongestEffectiveRangeInRange(colour, 1, &run, {0, 9}).isValid());
    EXPECT_EQ(run, (TextRange {0, 6}));   // a and B runs both lack a colour
    text.attributeAtIndexLongestEffectiveRangeInRange(colour, 1, &run, {1, 4});
    EXPECT_EQ(run, (TextRange {1, 4}));
}

TEST(AttributedString, ReplacesTextWithItsAttributes)
{
    AttributedString text = sample();
    text.replaceCharactersInRangeWithString({4, 1}, QStringLiteral("XYZ"));   // takes the bold of B
    EXPECT_EQ(text.string(), QStringLiteral("aaaBXYZBccc"));
    TextRange run;
    EXPECT_EQ(text.attributeAtIndex(bold, 5, &run), QVariant(true));
    EXPECT_EQ(run, (TextRange {3, 5}));

    text.replaceCharactersInRangeWithAttributedString({0, 3}, AttributedString(QStringLiteral("b"), {{bold, true}}));
    EXPECT_EQ(text.string(), QStringLiteral("bBXYZBccc"));
    text.attributesAtIndex(0, &run);
    EXPECT_EQ(run, (TextRange {0, 6}));   // merged with the bold run that follows

    text.removeAttributeRange(bold, {0, 9});
    text.setAttributesRange({}, {6, 3});
    EXPECT_EQ(text, AttributedString(QStringLiteral("bBXYZBccc")));
    EXPECT_EQ(text.attributedSubstringFromRange({2, 3}), AttributedString(QStringLiteral("XYZ")));

    AttributedString empty;
    empty.replaceCharactersInRangeWithString({0, 0}, QStringLiteral("new"));
    EXPECT_TRUE(empty.attributesAtIndex(0).isEmpty());
}
