/*
 * Checks the inspector fields that wrap a real control: colour well, check box, date picker,
 * rating, image well and small button. Values go in through setValue or a binding and are read
 * back from the control itself. In the other direction, a click, a panel change or a date set on
 * the picker must come out in the bound model or the button's action. The table tests cover lists,
 * where equal entries act as one value and differing ones have a look of their own, and values of
 * a type the field cannot show.
 */
#include "Inspector/Fields/TRVTextViewInspectorCheckboxField.h"
#include "Inspector/Fields/TRVTextViewInspectorColorField.h"
#include "Inspector/Fields/TRVTextViewInspectorDateField.h"
#include "Inspector/Fields/TRVTextViewInspectorImageField.h"
#include "Inspector/Fields/TRVTextViewInspectorRatingField.h"
#include "Inspector/Fields/TRVTextViewInspectorSmallButtonField.h"
#include "Inspector/TRVImageView.h"
#include "InspectorFieldTestSupport.h"

#include "Bindings/BindingMarker.h"
#include "Controls/Button.h"
#include "Controls/DatePicker.h"
#include "Controls/LevelIndicator.h"
#include "Controls/STVColorWell.h"

#include "TestSupport.h"

#include <QColorDialog>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

template <class Field>
std::shared_ptr<Field> makeField()
{
    return Field::fieldWithIdentifierAndLabel(QStringLiteral("f"), nullptr);
}

// Only the control class has to be named, as the field type is deduced. The cast gives null if the
// field's view is of another class, which fails the expectation.
template <class Control, class Field>
Control* controlOf(const std::shared_ptr<Field>& field)
{
    auto* control = qobject_cast<Control*>(field->view());
    EXPECT_NE(control, nullptr);
    return control;
}

// Components run from 0 to 1, while the QColor values they are compared with run from 0 to 255:
// color(1, 0, 0) is expected as QColor(255, 0, 0).
QVariant color(double red, double green, double blue)
{
    return QVariant::fromValue(PlatformColor::rgb(red, green, blue));
}

// A click in the middle of a hosted control, as the user makes it.
void click(QWidget* control)
{
    control->show();
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

} // namespace

TEST(TRVTextViewInspectorViewField, ShowsColoursInTheWell)
{
    // Differing, empty or null-marker lists give a fully transparent colour, whereas a string or
    // no value gives opaque black. The two differ only in alpha, which QColor's comparison
    // includes.
    struct Case
    {
        const char* name;
        QVariant value;
        QColor shown;
    } cases[] = {
        {"a colour", color(1, 0, 0), QColor(255, 0, 0)},
        {"a list of one colour", QVariantList{color(0, 0, 1), color(0, 0, 1)}, QColor(0, 0, 255)},
        {"a list of two colours", QVariantList{color(1, 0, 0), color(0, 1, 0)}, QColor(0, 0, 0, 0)},
        {"a list of only the null marker", QVariantList{BindingMarkers::nullMarker()}, QColor(0, 0, 0, 0)},
        {"an empty list", QVariantList{}, QColor(0, 0, 0, 0)},
        {"a string", QStringLiteral("red"), QColor(0, 0, 0)},
        {"nothing", QVariant(), QColor(0, 0, 0)},
    };
    // One field serves all rows, so each value must replace the colour left by the row before. The
    // string row follows a transparent one and still has to turn the well black.
    auto field = makeField<TRVTextViewInspectorColorField>();
    auto* well = controlOf<STVColorWell>(field);
    EXPECT_EQ(well->size(), QSize(100, 24));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        field->setValue(row.value);
        EXPECT_EQ(well->color().color().toRgb(), row.shown.toRgb());
    }
}

TEST(TRVTextViewInspectorViewField, WritesThePanelsColourBack)
{
    QColorDialog panel;
    // The panel must be in place before the well is activated, since the colour picked below
    // travels from the panel through the well and the field to the model.
    STVColorWell::setSharedColorPanel(&panel);
    auto model = std::make_shared<InspectorTestModel>();
    auto field = makeField<TRVTextViewInspectorColorField>();
    field->bind(QStringLiteral("value"), kvcVariant(model), QStringLiteral("value"));
    controlOf<STVColorWell>(field)->activate();
    panel.setCurrentColor(QColor(0, 128, 255));
    // Asking a QVariant of another type for a PlatformColor can yield a default one, so the stored
    // type is checked first.
    ASSERT_EQ(model->value().metaType(), QMetaType::fromType<PlatformColor>());
    EXPECT_EQ(model->value().value<PlatformColor>().color().toRgb(), QColor(0, 128, 255));
    // The panel is a local object, so the well lets go of it and the shared pointer is cleared
    // before it is destroyed.
    controlOf<STVColorWell>(field)->deactivate();
    STVColorWell::setSharedColorPanel(nullptr);
}

TEST(TRVTextViewInspectorViewField, ShowsCheckBoxStates)
{
    // Values are compared with the on-value, not just read as true or false. The number 1 matches
    // true, but true does not match "yes" and leaves the box off.
    struct Case
    {
        const char* name;
        QVariant onValue;
        QVariant value;
        int state;
    } cases[] = {
        {"true", true, true, Cell::OnState},
        {"the number 1", true, 1, Cell::OnState},
        {"false", true, false, Cell::OffState},
        {"a list of true and false", true, QVariantList{true, false}, Cell::MixedState},
        {"a list of only true", true, QVariantList{true, true}, Cell::OnState},
        {"a string on-value, a list of that string", QStringLiteral("yes"), QVariantList{QStringLiteral("yes")},
         Cell::OnState},
        {"a string on-value, true", QStringLiteral("yes"), true, Cell::OffState},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A box can keep its old state when a value does not fit, so a fresh field for each row
        // stops one result leaking into the next.
        auto field = makeField<TRVTextViewInspectorCheckboxField>();
        field->setONValue(row.onValue);
        field->setValue(row.value);
        EXPECT_EQ(controlOf<Button>(field)->buttonCell()->state(), row.state);
    }
}

TEST(TRVTextViewInspectorViewField, ACheckBoxWithoutAValueIsDisabledAndKeepsItsState)
{
    auto field = makeField<TRVTextViewInspectorCheckboxField>();
    auto* box = controlOf<Button>(field);
    field->setValue(true);
    EXPECT_TRUE(box->buttonCell()->isEnabled());
    // Losing the value disables the box but leaves the tick as it was.
    field->setValue(QVariant());
    EXPECT_FALSE(box->buttonCell()->isEnabled());
    EXPECT_EQ(box->buttonCell()->state(), Cell::OnState);
    // A bare string on a boolean box changes nothing.
    field->setValue(QStringLiteral("maybe"));
    EXPECT_EQ(box->buttonCell()->state(), Cell::OnState);
}

TEST(TRVTextViewInspectorViewField, ACheckBoxWritesTheUsersChoiceBack)
{
    auto model = std::make_shared<InspectorTestModel>();
    // The differing entries put the box into the mixed state as soon as the field is bound, giving
    // the first click a mixed box to start from.
    model->setValue(QVariantList{true, false});
    auto field = makeField<TRVTextViewInspectorCheckboxField>();
    field->setONValue(QStringLiteral("checked"));
    field->bind(QStringLiteral("value"), kvcVariant(model), QStringLiteral("value"));
    auto* box = controlOf<Button>(field);
    ASSERT_EQ(box->buttonCell()->state(), Cell::MixedState);
    EXPECT_EQ(field->notEditableReplacementString(), QStringLiteral("Multiple values"));

    click(box);
    // From mixed, the first click goes to on and writes the on-value itself, replacing the whole
    // list. The second click writes 0, whatever the on-value is.
    EXPECT_EQ(model->value(), QVariant(QStringLiteral("checked")));
    EXPECT_EQ(field->notEditableReplacementString(), QStringLiteral("Yes"));
    click(box);
    EXPECT_EQ(model->value(), QVariant(0));
    EXPECT_TRUE(field->notEditableReplacementString().isEmpty());
    EXPECT_FALSE(box->buttonCell()->allowsMixedState());

    // Mixed while the user's click leaves it there writes none.
    field->setValue(QVariantList{true, false});
    box->buttonCell()->setState(Cell::MixedState);
    // The handler is called directly with the state forced to mixed, because a real click would
    // move the box on. The model then receives an invalid QVariant.
    field->checkboxStateChanged(box);
    EXPECT_FALSE(model->value().isValid());
}

TEST(TRVTextViewInspectorViewField, ShowsDatesAndClearsThePickerForOtherValues)
{
    auto field = makeField<TRVTextViewInspectorDateField>();
    auto* picker = controlOf<DatePicker>(field);
    EXPECT_EQ(picker->height(), 18);
    EXPECT_GE(picker->width(), 68);
    const QDateTime date(QDate(2024, 2, 29), QTime(10, 30));
    field->setValue(date);
    EXPECT_EQ(picker->dateValue(), date);

    // The whole date fits: with the cursor after its last digit nothing has scrolled out at the left.
    picker->show();
    auto* editor = picker->findChild<QLineEdit*>();
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->text(), QStringLiteral("2024-02-29"));
    editor->setCursorPosition(int(editor->text().size()));
    const double textWidth = QFontMetricsF(editor->font()).horizontalAdvance(editor->text());
    const QRect cursor = editor->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    // A line edit scrolls to keep its cursor visible. Had the text been too wide, the cursor would
    // sit at the editor's right edge, at an x smaller than the text width. The upper bound keeps
    // the cursor inside the editor.
    EXPECT_GE(cursor.center().x(), textWidth);
    EXPECT_LE(cursor.center().x(), editor->width());
    field->setValue(QStringLiteral("yesterday"));
    EXPECT_FALSE(picker->dateValue().isValid());

    auto model = std::make_shared<InspectorTestModel>();
    field->bind(QStringLiteral("value"), kvcVariant(model), QStringLiteral("value"));
    picker->setDate(QDate(2025, 1, 2)); // as the user types it
    // Only the date part is compared, so the test does not fix which time goes with it.
    EXPECT_EQ(model->value().toDateTime().date(), QDate(2025, 1, 2));
}

TEST(TRVTextViewInspectorViewField, ShowsRatingsAsWholeStars)
{
    // Fractions are cut off, not rounded: 3.7 gives 3 stars where rounding would give 4. Differing
    // ratings show none, and 9 is held to the maximum of 5.
    struct Case
    {
        const char* name;
        QVariant value;
        int shown;
    } cases[] = {
        {"3.7", 3.7, 3},
        {"a list of 2 and 4", QVariantList{2, 4}, 0},
        {"a list of only 4", QVariantList{4, 4}, 4},
        {"an empty list", QVariantList{}, 0},
        {"more than the maximum", 9, 5},
    };
    auto field = makeField<TRVTextViewInspectorRatingField>();
    auto* indicator = controlOf<LevelIndicator>(field);
    EXPECT_TRUE(indicator->isHighlighted());
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        field->setValue(row.value);
        EXPECT_EQ(indicator->integerValue(), row.shown);
    }
    field->setValue(2);
    // Text leaves the last rating standing, unlike a list of differing ratings, which resets it to
    // 0.
    field->setValue(QStringLiteral("many"));
    EXPECT_EQ(indicator->integerValue(), 2);
}

TEST(TRVTextViewInspectorViewField, ARatingFieldWritesTheClickedStarBack)
{
    auto model = std::make_shared<InspectorTestModel>();
    auto field = makeField<TRVTextViewInspectorRatingField>();
    field->bind(QStringLiteral("value"), kvcVariant(model), QStringLiteral("value"));
    auto* indicator = controlOf<LevelIndicator>(field);
    indicator->show();
    // Two pixels inside the right edge lies on the last star, hence the 5 expected below.
    QTest::mouseClick(indicator, Qt::LeftButton, {}, QPoint(indicator->width() - 2, indicator->height() / 2));
    EXPECT_EQ(model->value().toInt(), 5);

    field->setValueForKey(false, QStringLiteral("isEditable"));
    EXPECT_FALSE(indicator->isEditable());
    // At the left edge an accepted click would give a lower rating, so a model still at 5 shows
    // that it was ignored.
    QTest::mouseClick(indicator, Qt::LeftButton, {}, QPoint(2, indicator->height() / 2));
    EXPECT_EQ(model->value().toInt(), 5);
}

TEST(TRVTextViewInspectorViewField, AReadOnlyInspectorShowsRatingsAndDatesOnlyWithReplacementText)
{
    auto rating = makeField<TRVTextViewInspectorRatingField>();
    auto date = makeField<TRVTextViewInspectorDateField>();
    // A rating stays visible in a read-only inspector without any replacement text, while a date
    // field needs one.
    EXPECT_TRUE(rating->shouldBeVisibleWithEditableState(false));
    EXPECT_FALSE(date->shouldBeVisibleWithEditableState(false));
    EXPECT_TRUE(date->shouldBeVisibleWithEditableState(true));
    date->setNotEditableReplacementString(QStringLiteral("some day"));
    EXPECT_TRUE(date->shouldBeVisibleWithEditableState(false));
    EXPECT_TRUE(TRVTextViewInspectorViewField::separatorField()->shouldBeVisibleWithEditableState(false));
}

TEST(TRVTextViewInspectorViewField, EnablingByKeyReachesTheControl)
{
    auto field = makeField<TRVTextViewInspectorDateField>();
    // Setting the flag by key has to change both the field's own state and the hosted widget.
    field->setValueForKey(false, QStringLiteral("isEnabled"));
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(field->view()->isEnabled());
}

TEST(TRVTextViewInspectorViewField, ACopiedImageFieldHasItsOwnWell)
{
    auto field = makeField<TRVTextViewInspectorImageField>();
    // Changed before copying, so that the copy can be seen to take the setting over.
    field->setViewShouldNotShowAtAttachmentPosition(true);
    EXPECT_EQ(field->minimumHeight(), 120);
    QImage image(10, 10, QImage::Format_RGB32);
    image.fill(Qt::red);
    field->setValue(image);
    EXPECT_EQ(controlOf<TRVImageView>(field)->image(), image);

    // The cast also proves that copy() keeps the concrete field class.
    const auto copy = std::dynamic_pointer_cast<TRVTextViewInspectorImageField>(field->copy());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->view(), nullptr);
    EXPECT_NE(copy->view(), field->view());
    // Settings are copied but the picture is not: the new well starts empty although the source is
    // showing the red image.
    EXPECT_TRUE(qobject_cast<TRVImageView*>(copy->view())->image().isNull());
    EXPECT_TRUE(copy->viewShouldNotShowAtAttachmentPosition());
    EXPECT_EQ(copy->view()->size(), QSize(120, 120));

    // A value that is not an image empties the well, so the old picture does not linger.
    field->setValue(QStringLiteral("not an image"));
    EXPECT_TRUE(controlOf<TRVImageView>(field)->image().isNull());
}

TEST(TRVTextViewInspectorViewField, ASmallButtonSendsItsActionToItsTarget)
{
    auto field = makeField<TRVTextViewInspectorSmallButtonField>();
    auto* button = controlOf<Button>(field);
    EXPECT_EQ(button->size(), QSize(14, 18));
    QObject target;
    int sent = 0;
    // A target alone is not enough: without an action the first click must send nothing.
    field->setTarget(&target);
    click(button);
    EXPECT_EQ(sent, 0);
    // The action receives the target set above and the clicked button, and the counter shows that
    // one click sends it exactly once.
    field->setAction([&](QObject* receiver, QWidget* sender) {
        EXPECT_EQ(receiver, &target);
        EXPECT_EQ(sender, button);
        ++sent;
    });
    click(button);
    EXPECT_EQ(sent, 1);
}
