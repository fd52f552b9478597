/*
 * Checks the colour label picker at three levels: the cell that turns a value into a label number,
 * the widget that turns mouse positions into labels, and the lookup of colours by label. The
 * widget test binds a picker to an entry through key-value coding and sends it mouse events. It
 * then compares the sequence of writes that arrived in the entry, not just the final value. The
 * tint test changes an entry of the shared user defaults and removes it again at the end.
 */
#include "LabelColors/TRVColorLabelColors.h"
#include "LabelColors/TRVColorLabelWidget.h"

#include "KeyValueCoding/KeyValueCoding.h"
#include "UserDefaults/UserDefaults.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// An entry that remembers every label written into it.
class LabelledEntry : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(LabelledEntry)
    qint32 labelColorType() const { return writes.isEmpty() ? 0 : writes.last(); }
    // Appends instead of overwriting, so repeated or skipped labels during a drag show up in the
    // comparison.
    void setLabelColorType(qint32 label) { writes.append(label); }

    QList<qint32> writes;
};

const KeyValueTable& LabelledEntry::classKeyValueTable()
{
    // Built once and chained to the base class's table, with the getter and setter that a write by
    // key name has to reach.
    static const KeyValueTable table = KeyValueTable::Builder<LabelledEntry>(KeyValueCoding::classKeyValueTable())
                                           .key(QStringLiteral("labelColorType"), &LabelledEntry::labelColorType,
                                                &LabelledEntry::setLabelColorType)
                                           .build();
    return table;
}

} // namespace

TEST(TRVColorLabelWidgetCell, ValuesAreClampedAndMixedValuesBecomeMinusOne)
{
    struct Case {
        const char* name;
        QVariant value;
        qint64 expected;
    };
    // Numbers end up within -1 to 7. The last row needs 64 bits until it is clamped: the low 32
    // bits of 1 << 40 are zero, so narrowing it first would give 0 instead of 7.
    const Case cases[] = {
        {"9", 9, 7},
        {"-5", -5, -1},
        {"[2, 2]", QVariantList{2, 2}, 2},
        {"[2, 3]", QVariantList{2, 3}, -1},
        {"[]", QVariantList{}, -1},
        {"none", QVariant(), -1},
        {"text 4", QStringLiteral("4"), 4},
        {"text without digits", QStringLiteral("red"), 0},
        {"huge", Q_INT64_C(1) << 40, 7},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        TRVColorLabelWidgetCell cell;
        cell.setObjectValue(example.value);
        EXPECT_EQ(cell.colorLabelType(), example.expected);
    }
}

TEST(TRVColorLabelWidget, ClicksAndDragsWriteEverySlotPassedIntoTheBoundEntry)
{
    struct Case {
        const char* name;
        QList<int> pointerXs;   // press at the first, drag through the rest, release at the last
        QList<qint32> writes;
    };
    const Case cases[] = {
        {"click at x 20", {20}, {1}},
        {"click at x 5", {5}, {0}},
        {"drag from the cross to yellow", {5, 50}, {0, 1, 2, 3}},
        {"drag back within a slot and left of the row", {40, 44, -30}, {2, 1, 0}},
    };
    for (const Case& example : cases) {
        SCOPED_TRACE(example.name);
        auto entry = std::make_shared<LabelledEntry>();
        TRVColorLabelWidget picker;
        ASSERT_TRUE(picker.bind(QStringLiteral("value"), kvcVariant(entry), QStringLiteral("labelColorType")));
        QTest::mousePress(&picker, Qt::LeftButton, {}, QPoint(example.pointerXs.first(), 8));
        // For a click, mid(1) is empty and no move is sent. In {5, 50} the single move jumps from
        // slot 0 to slot 3, yet 1 and 2 must be written on the way.
        for (int x : example.pointerXs.mid(1))
            QTest::mouseMove(&picker, QPoint(x, 8));
        // The release repeats the last position, and the expected lists hold no extra write for
        // it: a click at 20 gives {1}, not {1, 1}.
        QTest::mouseRelease(&picker, Qt::LeftButton, {}, QPoint(example.pointerXs.last(), 8));
        EXPECT_EQ(entry->writes, example.writes);
        EXPECT_EQ(picker.colorLabelType(), example.writes.last());
    }
}

TEST(TRVColorLabelColors, OnlyLabelsOneToSevenHaveAColour)
{
    for (const qint64 index : {0, -1, 8})
        EXPECT_FALSE(TRVColorLabelColors::getLabelColorAtindex(index).has_value()) << index;
    std::optional<QColor> yellow = TRVColorLabelColors::getLabelColorAtindex(3);
    // Stops the test here if there is no colour, since the lines below dereference the optional.
    ASSERT_TRUE(yellow.has_value());
    EXPECT_EQ(*yellow, QColor(235, 219, 65));
    yellow->setRed(0);   // a copy: the table keeps its colour
    EXPECT_EQ(TRVColorLabelColors::getLabelColorForLabelType(3), QColor(235, 219, 65));

    EXPECT_EQ(TRVColorLabelColors::letteringColorForLabelType(4), QColor(Qt::white));
    EXPECT_EQ(TRVColorLabelColors::letteringColorForLabelType(-1), QColor(Qt::white));
    EXPECT_EQ(TRVColorLabelColors::letteringColorForLabelType(7), QColor(Qt::black));
    EXPECT_EQ(TRVColorLabelColors::letteringColorForLabelType(12), QColor(Qt::black));
}

TEST(TRVColorLabelWidgetCell, TintPairFollowsTheColourVariantDefault)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    const QColor blueBorder(96, 143, 192);
    const QColor graphiteBorder(155, 165, 172);
    defaults.removeObjectForKey(QStringLiteral("AppleAquaColorVariant"));
    // Called once, while the key is absent. The later changes of the key must show in the colours
    // without another call.
    TRVColorLabelWidgetCell::_setUpColors();
    EXPECT_EQ(TRVColorLabelWidgetCell::_borderColor(), blueBorder);

    defaults.setIntegerForKey(6, QStringLiteral("AppleAquaColorVariant"));
    EXPECT_EQ(TRVColorLabelWidgetCell::_borderColor(), graphiteBorder);
    // Built from fractions because QColor compares 16-bit components: an alpha of 0.75 is 191.25
    // on the 8-bit scale, so a colour made from whole bytes would not be equal.
    EXPECT_EQ(TRVColorLabelWidgetCell::_fillColor(), QColor::fromRgbF(188 / 255.0f, 195 / 255.0f, 201 / 255.0f, 0.75f));
    defaults.setIntegerForKey(1, QStringLiteral("AppleAquaColorVariant"));
    EXPECT_EQ(TRVColorLabelWidgetCell::_borderColor(), blueBorder);
    defaults.removeObjectForKey(QStringLiteral("AppleAquaColorVariant"));
}
