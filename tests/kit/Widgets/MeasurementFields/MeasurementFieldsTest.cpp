/*
 * Exercises three text fields: one that shows lengths in the unit of an application slot, one for
 * numbers with a suffix, digits and limits, and one that asks for completion as the user types.
 * Typing is imitated by setting the text and then emitting editingFinished, because setText alone
 * does not emit it. The archive tests encode a field, decode it into a fresh one and compare the
 * two. Completion is observed through a subclass that counts the requests.
 */
#include "MeasurementFields/TRVAppMeasurementTextField.h"
#include "MeasurementFields/TRVAutoCompleteTextField.h"
#include "MeasurementFields/TRVNumberTextField.h"

#include "../../Foundation/Measurement/MeasurementTestSupport.h"
#include "Bundle/Bundle.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "Measurement/TRVAppMeasurementNumberFormatter.h"
#include "TestSupport.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

QString fieldLengthText(const char* number, TRVUnitType unit)
{
    // The separator and unit name come from the library, so the expected texts fix the digits and
    // the unit but not how the two are spelled or spaced.
    return QString::fromLatin1(number) + TRVMeasurementNumberFormatter::separatorString() + TRVUnitShortcutName(unit);
}

// A field bound to a slot, showing a length through a formatter bound to the same slot, as the
// parameter fields of a document are set up.
std::unique_ptr<TRVAppMeasurementTextField> slotField(TRVAppUnitType slot, double points)
{
    auto field = std::make_unique<TRVAppMeasurementTextField>();
    field->setCalUnitType(slot);
    auto formatter = std::make_shared<TRVAppMeasurementNumberFormatter>();
    formatter->setAppUnitType(slot);
    formatter->setNumberOfDigitsAfterPoint(2);
    // The formatter has its slot and digits before the field gets it, and the value comes last, so
    // the first text is already formatted for the slot.
    field->setFormatter(formatter);
    field->setObjectValue(points);
    return field;
}

// Replaces the completion itself with a counter and calls the protected key handler directly, so
// the field needs neither focus nor a window.
class CompletionCounter : public TRVAutoCompleteTextField
{
public:
    int completions = 0;
    void release(int key, const QString& text)
    {
        QKeyEvent event(QEvent::KeyRelease, key, Qt::NoModifier, text);
        keyReleaseEvent(&event);
    }

protected:
    void complete() override { ++completions; }
};

} // namespace

TEST(TRVAppMeasurementTextField, KeepsTheSlotItIsGiven)
{
    TRVAppMeasurementTextField field;
    EXPECT_EQ(field.calUnitType(), TRVAppUnitPage);
    field.setCalUnitType(TRVAppUnitLine);
    EXPECT_EQ(field.calUnitType(), TRVAppUnitLine);
}

TEST(TRVAppMeasurementTextField, KeepsItsSlotInAKeyedArchive)
{
    TRVAppMeasurementTextField original;
    // Differs from the page slot a new field starts with, so a decoder that restored nothing would
    // fail the check below.
    original.setCalUnitType(TRVAppUnitFont);
    KeyedArchiver archiver;
    original.encodeWithCoder(archiver);
    const QByteArray archive = archiver.encodedData();
    KeyedUnarchiver unarchiver(archive, {});
    TRVAppMeasurementTextField restored;
    restored.initWithCoder(unarchiver);
    EXPECT_FALSE(unarchiver.hasFailed());
    EXPECT_EQ(restored.calUnitType(), TRVAppUnitFont);
}

TEST(TRVAppMeasurementTextField, AChangeOfOneSlotReformatsOnlyTheFieldsBoundToIt)
{
    // Declared before the fields, so it is destroyed after them.
    FreshUnitSlots fresh;
    const auto lineField = slotField(TRVAppUnitLine, 72);
    const auto fontField = slotField(TRVAppUnitFont, 72);
    const auto pageField = slotField(TRVAppUnitPage, 72);
    // 72 points are one inch, so the same value reads 25.40 in millimetres here, 1.00 in inches
    // after the change and 2.54 in centimetres in the page field.
    EXPECT_EQ(lineField->text(), fieldLengthText("25.40", TRVMillimeterUnit));
    EXPECT_EQ(fontField->text(), fieldLengthText("72.00", TRVPointUnit));

    // Changes the unit of one slot without touching a field. The line field's new text therefore
    // has to come from the change itself, and the other two must keep theirs.
    TRVApplicationMeasurementCenter::informationCenter().setMeasurementUnitTypeForQVRAppUnitType(TRVInchUnit, TRVAppUnitLine);
    EXPECT_EQ(lineField->text(), fieldLengthText("1.00", TRVInchUnit));
    EXPECT_EQ(fontField->text(), fieldLengthText("72.00", TRVPointUnit));
    EXPECT_EQ(pageField->text(), fieldLengthText("2.54", TRVCentimeterUnit));
    EXPECT_EQ(lineField->calUnitType(), TRVAppUnitLine);
}

TEST(TRVAppMeasurementTextField, ReadsTypedLengthsIntoPoints)
{
    FreshUnitSlots fresh;
    const auto field = slotField(TRVAppUnitPage, 0);
    field->setText(QStringLiteral("15 mm"));
    Q_EMIT field->editingFinished();
    // 15 mm are 15 * 72 / 25.4, about 42.52 points. Both sides are narrowed to float, so digits
    // beyond single precision do not count.
    EXPECT_EQ(field->objectValue().toFloat(), float(15 * 72.0 / 25.4));
    // The typed millimetres are replaced by the slot's own unit: 15 mm becomes 1.50 cm.
    EXPECT_EQ(field->text(), fieldLengthText("1.50", TRVCentimeterUnit));
}

TEST(TRVNumberTextField, StartsAtZeroInPercentWithFourDigits)
{
    TRVNumberTextField field;
    // The format is compared with the localized percent string, while the displayed text is
    // compared with a plain percent sign.
    const QString percent = Bundle::mainBundle().localizedString(QStringLiteral("TRVNumberTextFieldPercentChar"),
                                                                 QStringLiteral("TRVNumberTextField"));
    EXPECT_EQ(field.showNumberType(), 1);
    EXPECT_EQ(field.numberOfDigitsAfterPoint(), 4u);
    EXPECT_EQ(field.formatter()->format(), QStringLiteral("#0.0000") + percent);
    EXPECT_EQ(field.text(), QStringLiteral("0.0000%"));
    EXPECT_EQ(field.inspectorClassName(), QStringLiteral("TRVNumberTextFieldInspector"));
}

TEST(TRVNumberTextField, RefusesTypedValuesOutsideItsLimits)
{
    TRVNumberTextField field;
    field.setShowNumberType(0);
    field.setNumberOfDigitsAfterPoint(1);
    // The limit is set after the kind and the digits, and the value 42.5 below lies within it.
    field.setMaximum(100);
    EXPECT_EQ(field.maximum(), QVariant(100));
    field.setText(QStringLiteral("42.5"));
    Q_EMIT field.editingFinished();
    EXPECT_EQ(field.objectValue().toDouble(), 42.5);
    // 420 exceeds the maximum of 100, so ending the edit must keep the old value and also put its
    // text back in place of the typed one.
    field.setText(QStringLiteral("420"));
    Q_EMIT field.editingFinished();
    EXPECT_EQ(field.objectValue().toDouble(), 42.5);
    EXPECT_EQ(field.text(), QStringLiteral("42.5"));
}

TEST(TRVNumberTextField, KeepsSuffixKindAndDigitsInAKeyedArchive)
{
    TRVNumberTextField original;
    // Kind 2 and one digit both differ from the starting values 1 and 4, so the checks cannot pass
    // on an untouched field.
    original.setShowNumberType(2);
    original.setNumberOfDigitsAfterPoint(1);
    KeyedArchiver archiver;
    original.encodeWithCoder(archiver);
    const QByteArray archive = archiver.encodedData();
    KeyedUnarchiver unarchiver(archive, {});
    TRVNumberTextField restored;
    restored.initWithCoder(unarchiver);
    EXPECT_EQ(restored.showNumberType(), 2);
    EXPECT_EQ(restored.numberOfDigitsAfterPoint(), 1u);
    EXPECT_EQ(restored.formatter()->format(), original.formatter()->format());
}

TEST(TRVAutoCompleteTextField, AsksForCompletionOnlyWhileAWordIsTyped)
{
    struct Release
    {
        const char* name;
        int key;
        QString text;
        int completions;
    };
    // Return, Tab and Backspace carry a control character as text, so checking for empty text
    // would not be enough to rule them out. The arrows and Shift arrive with no text at all.
    const Release rows[] = {
        {"a letter", Qt::Key_A, QStringLiteral("a"), 1},
        {"Return", Qt::Key_Return, QStringLiteral("\r"), 0},
        {"Tab", Qt::Key_Tab, QStringLiteral("\t"), 0},
        {"Delete", Qt::Key_Backspace, QString(QChar(8)), 0},
        {"left arrow", Qt::Key_Left, QString(), 0},
        {"right arrow", Qt::Key_Right, QString(), 0},
        {"a key without characters", Qt::Key_Shift, QString(), 0},
    };
    for (const Release& row : rows) {
        SCOPED_TRACE(row.name);
        // A new field for each row, so the count starts at zero.
        CompletionCounter field;
        field.release(row.key, row.text);
        EXPECT_EQ(field.completions, row.completions);
    }
}
