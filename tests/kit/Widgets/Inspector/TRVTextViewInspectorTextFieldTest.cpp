/*
 * Drives inspector text fields through both conversions, from a stored value to display text and
 * from typed text back to a value, and then through validation, visibility and redraw. Each test
 * sets a value and reads the result at once, so it relies on setValue taking effect before it
 * returns. The integer field goes through the same two conversions but has a shared formatter.
 * Where a model or an inspector takes part, it is attached first, and the value set afterwards
 * must reach it.
 */
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "InspectorFieldTestSupport.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace {

using TextField = TRVTextViewInspectorTextField;

std::shared_ptr<TextField> plainTextField(const QString& placeholder = {})
{
    return TextField::fieldWithIdentifierPlaceholderAndLabel(QStringLiteral("f"), placeholder, nullptr);
}

// A null value stands for an unset QVariant, not for an empty string. The method is a plain qint32
// so that a row can also hold a number outside the named constants.
struct ValidationCase
{
    qint32 method;
    const char* value;
    bool isValid;
};

} // namespace

TEST(TRVTextViewInspectorTextField, AListOfOneStringShowsItAndThenHoldsIt)
{
    auto field = plainTextField();
    // Equal entries collapse: the field then holds the single string, not the list it was given.
    field->setValue(QVariantList{QStringLiteral("Ada"), QStringLiteral("Ada")});
    EXPECT_EQ(field->displayStringForValue(), QStringLiteral("Ada"));
    EXPECT_EQ(field->value(), QVariant(QStringLiteral("Ada")));
}

TEST(TRVTextViewInspectorTextField, DifferingValuesShowNothing)
{
    auto field = plainTextField();
    const QVariantList two{QStringLiteral("Ada"), QStringLiteral("Bob")};
    field->setValue(two);
    EXPECT_TRUE(field->displayStringForValue().isNull());
    EXPECT_EQ(field->valueState(), TextField::MultipleValues);
    EXPECT_TRUE(field->isMultipleValue());
    // The state changes without the value being set again. The text stays null even as OneValue,
    // because the one value is now the whole list of two names.
    field->setSupportMultipleValues(true);
    EXPECT_EQ(field->valueState(), TextField::OneValue);
    EXPECT_TRUE(field->displayStringForValue().isNull());
    EXPECT_EQ(field->value(), QVariant(two));
}

TEST(TRVTextViewInspectorTextField, JoinsTheLinesOfAValueWithLineSeparators)
{
    auto field = plainTextField();
    field->setValue(QStringLiteral("first\n\nthird"));
    // Two line breaks become one U+2028: the empty middle line is dropped, not shown as a second
    // separator.
    EXPECT_EQ(field->displayStringForValue(), QStringLiteral("first") + QChar(0x2028) + QStringLiteral("third"));
    field->setValue(QStringLiteral("one line"));
    EXPECT_EQ(field->displayStringForValue(), QStringLiteral("one line"));
    field->setValue(QString(QLatin1String("")));
    EXPECT_EQ(field->displayStringForValue(), QString(QLatin1String("")));
    // QString compares null and empty as equal, so only this check tells an empty value from one
    // that cannot be shown.
    EXPECT_FALSE(field->displayStringForValue().isNull());
    field->setValue(42);
    EXPECT_TRUE(field->displayStringForValue().isNull());
}

TEST(TRVTextViewInspectorTextField, ThePlaceholderOrTheMultipleValuesTextGivesNoValue)
{
    auto field = plainTextField(QStringLiteral("Full Name"));
    EXPECT_FALSE(field->valueObjectForString(QStringLiteral("full name")).isValid());
    EXPECT_FALSE(field->valueObjectForString(QStringLiteral("FULL NAME")).isValid());
    EXPECT_FALSE(field->valueObjectForString(QStringLiteral("multiple values")).isValid());
    // The match ignores case but needs the whole text, so one extra letter makes it an ordinary
    // value.
    EXPECT_EQ(field->valueObjectForString(QStringLiteral("Full Names")), QVariant(QStringLiteral("Full Names")));
}

TEST(TRVTextViewInspectorTextField, AnIntegerFieldReadsDigitsAsANumberAndOtherTextAsAString)
{
    auto field = TRVTextViewInspectorIntegerField::fieldWithIdentifierAndLabel(QStringLiteral("count"), nullptr);
    const QVariant number = field->valueObjectForString(QStringLiteral("1234"));
    // A QVariant holding the string "1234" would also convert to 1234, so the type has to be
    // checked separately.
    EXPECT_EQ(number.typeId(), QMetaType::LongLong);
    EXPECT_EQ(number.toLongLong(), 1234);
    EXPECT_EQ(field->valueObjectForString(QStringLiteral(" 7 ")).toLongLong(), 7);
    EXPECT_EQ(field->valueObjectForString(QStringLiteral("twelve")), QVariant(QStringLiteral("twelve")));
    EXPECT_EQ(field->valueObjectForString(QStringLiteral("2.5")), QVariant(QStringLiteral("2.5")));
    field->setValue(qlonglong(98765));
    EXPECT_EQ(field->displayStringForValue(), QStringLiteral("98765"));
    EXPECT_EQ(field->formatter(), TRVTextViewInspectorIntegerField::sharedIntegerFormatter());
}

TEST(TRVTextViewInspectorTextField, ValidatesAddressesAndWritesTheResultBack)
{
    // An address needs text on both sides of the @, and a URL needs a dot with text on both sides,
    // which rules out "localhost". An unset value fails the e-mail check, and so does any text
    // under the unnamed method 7.
    const ValidationCase cases[] = {
        {TextField::EMailAddressValidation, "ada@example.org", true},
        {TextField::EMailAddressValidation, "ada.example.org", false},
        {TextField::EMailAddressValidation, "@example.org", false},
        {TextField::EMailAddressValidation, "ada.org@", false},
        {TextField::EMailAddressValidation, nullptr, false},
        {TextField::URLValidation, "example.org", true},
        {TextField::URLValidation, ".example", false},
        {TextField::URLValidation, "example.", false},
        {TextField::URLValidation, "localhost", false},
        {TextField::NoValidation, "anything", true},
        {7, "example.org", false},
    };
    for (const ValidationCase& row : cases) {
        SCOPED_TRACE(row.value ? row.value : "no value");
        auto model = std::make_shared<InspectorTestModel>();
        // Starting from the opposite of the expected result means the last check can pass only if
        // the field has written to the model.
        model->setValid(!row.isValid);
        auto field = plainTextField();
        field->setValidationMethod(row.method);
        field->bind(QStringLiteral("isValid"), kvcVariant(model), QStringLiteral("isValid"));
        field->setValue(row.value ? QVariant(QString::fromUtf8(row.value)) : QVariant());
        EXPECT_EQ(field->isValid(), row.isValid);
        EXPECT_EQ(model->isValid(), row.isValid);
    }
}

TEST(TRVTextViewInspectorTextField, AnEmptyFieldLeavesAReadOnlyForm)
{
    auto field = plainTextField();
    EXPECT_TRUE(field->isEditable());
    EXPECT_TRUE(field->shouldBeVisibleWithEditableState(true));
    EXPECT_FALSE(field->shouldBeVisibleWithEditableState(false));
    field->setNotEditableReplacementString(QStringLiteral("none given"));
    EXPECT_TRUE(field->shouldBeVisibleWithEditableState(false));
}

TEST(TRVTextViewInspectorTextField, TellsItsInspectorToRedrawANewValue)
{
    class Inspector : public TRVTextViewInspectorFieldHost
    {
    public:
        void updateDisplayOfTextField(TRVTextViewInspectorTextField& field) override
        {
            shown.append(field.displayStringForValue());
        }
        QStringList shown;
    };
    auto inspector = std::make_shared<Inspector>();
    auto field = plainTextField();
    // Set before the inspector is attached, so it must not appear in the recorded list. The exact
    // comparison at the end also rules out a second redraw for "after".
    field->setValue(QStringLiteral("before"));
    field->hasBecomeVisibleInInspector(inspector);
    field->setValue(QStringLiteral("after"));
    EXPECT_EQ(inspector->shown, QStringList{QStringLiteral("after")});
}
