/*
 * Checks the inspector field base class together with the text field built on it: how a value's
 * shape becomes a state, when a field shows, and how the chosen label drives the menu, the
 * placeholder and a bound model. Fields come from shared-pointer factories, are changed through
 * setters, and are then asked for the derived result. Where a model is bound, changes run both
 * ways: a menu choice reaches the model, and a model change returns to the field. Each test builds
 * its own field and model, so none depends on another having run.
 */
#include "Inspector/Fields/TRVTextViewInspectorField.h"
#include "Inspector/Fields/TRVInspectorFieldValue.h"
#include "Inspector/Fields/TRVPopUpButton.h"
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "InspectorFieldTestSupport.h"
#include "TRVNSManagedObjectModel_Extensions.h"

#include "Bindings/BindingMarker.h"

#include "TestSupport.h"

#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using Label = TRVTextViewInspectorFieldLabel;
using BaseField = TRVTextViewInspectorField;

// The table tests this beside an invalid QVariant, because both must read as no value.
QVariant nullMarker()
{
    return BindingMarkers::nullMarker();
}

// One table row: a value, the flag that alters how it is read, and the state that must result.
struct ValueStateCase
{
    const char* name;
    QVariant value;
    bool supportsMultipleValues;
    BaseField::ValueState expected;
};

// Reads the actions in menu order, so comparing the result checks the sorting as well as the
// contents.
QStringList menuTitles(QMenu* menu)
{
    QStringList titles;
    for (QAction* item : menu->actions())
        titles.append(item->text());
    return titles;
}

// Keeps the label pointers it is given, so a test can compare the label object itself and not just
// its text.
class FieldRecordingDelegate : public TRVTextViewInspectorFieldDelegate
{
public:
    void inspectorFieldDidChangeLabelSelection(BaseField&, const TRVTextViewInspectorFieldLabelPtr& label) override
    {
        chosen.append(label);
    }
    // Grows by one per call, so its size also shows that a choice was reported only once.
    QList<TRVTextViewInspectorFieldLabelPtr> chosen;
};

} // namespace

TEST(TRVTextViewInspectorField, ValueStateFollowsTheShapeOfTheValue)
{
    // A collection is judged by its element count: none is NoSelection, one reads like the element
    // alone, two are MultipleValues. So an empty list differs from a list holding only the null
    // marker, which is NoValue. The flag turns the set {1, 2} from MultipleValues into OneValue.
    const ValueStateCase cases[] = {
        {"nothing", QVariant(), false, BaseField::NoValue},
        {"the null marker", nullMarker(), false, BaseField::NoValue},
        {"one string", QStringLiteral("a"), false, BaseField::OneValue},
        {"an empty list", QVariantList(), false, BaseField::NoSelection},
        {"a list of only the null marker", QVariantList{nullMarker()}, false, BaseField::NoValue},
        {"a list of one string", QVariantList{QStringLiteral("a")}, false, BaseField::OneValue},
        {"a list of two", QVariantList{1, 2}, false, BaseField::MultipleValues},
        {"a set of two", TRVInspectorFieldValue::unorderedSet({1, 2}), false, BaseField::MultipleValues},
        {"a set of two, multiple values supported", TRVInspectorFieldValue::unorderedSet({1, 2}), true,
         BaseField::OneValue},
        {"a set of only the null marker", TRVInspectorFieldValue::unorderedSet({nullMarker()}), false, BaseField::NoValue},
        {"an empty set", TRVInspectorFieldValue::unorderedSet({}), false, BaseField::NoSelection},
    };
    for (const ValueStateCase& row : cases) {
        // All rows share one expectation, so a failure needs the row's name to be traced.
        SCOPED_TRACE(row.name);
        // A new field for each row keeps the flag and value of one case out of the next.
        auto field = TRVTextViewInspectorTextField::fieldWithIdentifierAndLabel(QStringLiteral("f"), nullptr);
        field->setSupportMultipleValues(row.supportsMultipleValues);
        field->setValue(row.value);
        EXPECT_EQ(field->valueState(), row.expected);
    }
}

TEST(TRVTextViewInspectorField, VisibilityFollowsTheFlagsAndTheCompoundField)
{
    auto field = BaseField::fieldWithIdentifierAndLabel(QStringLiteral("f"), nullptr);
    // With this flag a field without a value stays hidden in both editable states, and setting a
    // value brings it back.
    field->setConditionallySetsHidden(true);
    EXPECT_FALSE(field->shouldBeVisibleWithEditableState(true));
    EXPECT_FALSE(field->shouldBeVisibleWithEditableState(false));
    field->setValue(QStringLiteral("x"));
    EXPECT_TRUE(field->shouldBeVisibleWithEditableState(false));

    // The field still has its value, so only the editable state decides now: shown when true,
    // hidden when false.
    field->setSuppressFieldIfNotEditable(true);
    EXPECT_TRUE(field->shouldBeVisibleWithEditableState(true));
    EXPECT_FALSE(field->shouldBeVisibleWithEditableState(false));

    auto compound = BaseField::fieldWithIdentifierAndLabel(QStringLiteral("compound"), nullptr);
    auto sub = BaseField::fieldWithIdentifierAndLabel(QStringLiteral("sub"), nullptr);
    // The sub-field has neither flag set and no value, so it shows until its compound field is
    // hidden.
    sub->setCompoundField(compound);
    EXPECT_TRUE(sub->shouldBeVisibleWithEditableState(true));
    EXPECT_TRUE(sub->isSubFieldOf(compound.get()));
    // Only the compound field is changed here, and the sub-field must follow it although its own
    // settings stay the same.
    compound->setHidden(true);
    EXPECT_FALSE(sub->shouldBeVisibleWithEditableState(true));
}

TEST(TRVTextViewInspectorField, OffersALabelMenuForMoreThanOneLabel)
{
    auto field = BaseField::fieldWithIdentifierAndLabel(QStringLiteral("f"), nullptr);
    // A single label leaves nothing to choose, so no menu is made at all.
    field->setLabelArray({Label::fieldLabelWithString(QStringLiteral("Home"))});
    EXPECT_EQ(field->labelMenu(), nullptr);
    EXPECT_FALSE(field->shouldDisplayLabelMenu());

    field->setLabelArray(
        {Label::fieldLabelWithString(QStringLiteral("Home")), Label::fieldLabelWithString(QStringLiteral("Work"))});
    // labelMenu hands over ownership, so this menu is destroyed at the end of the statement. Two
    // labels are enough for a menu to exist, but showing it also needs the field to be editable.
    EXPECT_NE(field->labelMenu(), nullptr);
    EXPECT_FALSE(field->shouldDisplayLabelMenu());
    field->setEditable(true);
    EXPECT_TRUE(field->shouldDisplayLabelMenu());
}

TEST(TRVTextViewInspectorField, SortsTheLabelMenuIgnoringCase)
{
    auto field = BaseField::fieldWithIdentifierAndLabel(QStringLiteral("f"), nullptr);
    // The labels go in unsorted. By code point the order would be Alpha, Bravo, Zulu, apple, since
    // capitals come before small letters; ignoring case puts apple second.
    field->setLabelArray(
        {Label::fieldLabelWithString(QStringLiteral("Bravo")), Label::fieldLabelWithString(QStringLiteral("apple")),
         Label::fieldLabelWithString(QStringLiteral("Alpha")), Label::fieldLabelWithString(QStringLiteral("Zulu"))});
    const std::unique_ptr<QMenu> menu = field->createLabelMenu();
    EXPECT_EQ(menuTitles(menu.get()),
              (QStringList{QStringLiteral("Alpha"), QStringLiteral("apple"), QStringLiteral("Bravo"),
                           QStringLiteral("Zulu")}));
}

TEST(TRVTextViewInspectorField, ChoosingALabelWritesItsObjectBackAndTellsTheDelegate)
{
    // The title and the represented object differ in case, so a mix-up of the shown text and the
    // stored object would fail below.
    auto home = Label::fieldLabelWithStringRepresentedObject(QStringLiteral("Home"), QStringLiteral("home"));
    auto work = Label::fieldLabelWithStringRepresentedObject(QStringLiteral("Work"), QStringLiteral("work"));
    // Only this label has a placeholder of its own; choosing the other one must fall back to
    // "Address".
    work->setLabelDependentPlaceholder(QStringLiteral("Company"));
    auto field = BaseField::fieldWithIdentifierPlaceholderAndLabel(QStringLiteral("f"), QStringLiteral("Address"), nullptr);
    field->setLabelArray({home, work});
    field->setEditable(true);
    auto model = std::make_shared<InspectorTestModel>();
    // The binding carries the represented object of the chosen label, not the label, to and from
    // the model's kind.
    field->bind(QStringLiteral("selectedRepresentedObjectOfLabel"), kvcVariant(model), QStringLiteral("kind"));
    auto delegate = std::make_shared<FieldRecordingDelegate>();
    field->setDelegate(delegate);

    const std::unique_ptr<QMenu> menu = field->labelMenu();
    // The menu is sorted, so Home is at 0 and Work at 1. Triggering the action takes the path of a
    // user's choice without opening the menu.
    menu->actions().at(1)->trigger(); // "Work"
    // Pointers are compared: the field takes the very label object from its array.
    EXPECT_EQ(field->label(), work);
    EXPECT_EQ(field->placeholder(), QStringLiteral("Company"));
    EXPECT_EQ(model->kind(), QVariant(QStringLiteral("work")));
    // Stops the test here if nothing was reported, because constFirst needs a non-empty list.
    ASSERT_EQ(delegate->chosen.size(), 1);
    EXPECT_EQ(delegate->chosen.constFirst(), work);

    // The model's choice comes back as the label, and the pop-up shows it.
    model->setValueForKey(QStringLiteral("home"), QStringLiteral("kind"));
    // The field finds the label whose represented object equals "home", the reverse of the step
    // above.
    EXPECT_EQ(field->label(), home);
    EXPECT_EQ(field->placeholder(), QStringLiteral("Address"));
    EXPECT_EQ(field->labelSelectionPopup()->popUpButtonCell()->titleOfSelectedItem(), QStringLiteral("Home"));
}

TEST(TRVTextViewInspectorField, TheLabelPopUpDrawsItsTitleRightAlignedWithTheArrowAtTheBottom)
{
    auto field = BaseField::fieldWithIdentifierAndLabel(QStringLiteral("f"), nullptr);
    field->setLabelArray(
        {Label::fieldLabelWithString(QStringLiteral("Home")), Label::fieldLabelWithString(QStringLiteral("Work"))});
    TRVPopUpButton* popUp = field->labelSelectionPopup();
    // The areas below are written for 80 by 14 pixels, so another size would make them
    // meaningless.
    ASSERT_EQ(popUp->size(), QSize(80, 14));
    QImage image(popUp->size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and the ink test needs a known white ground.
    image.fill(Qt::white);
    popUp->render(&image);
    // Ink: pixels clearly darker than the white they are drawn on.
    const auto inkIn = [&](const QRect& area) {
        // Starts null and is united with each dark pixel, so it ends as the bounding box of the
        // ink, or stays empty when there is none.
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                // qGray runs from 0 for black to 255 for white, so the faint edges of smoothed
                // text do not count as ink.
                if (qGray(image.pixel(x, y)) < 160)
                    box |= QRect(x, y, 1, 1);
            }
        }
        return box;
    };

    // No combo box: the frame's edges stay blank.
    EXPECT_TRUE(inkIn(QRect(0, 0, 80, 1)).isEmpty());
    EXPECT_TRUE(inkIn(QRect(0, 0, 1, 14)).isEmpty());
    // The title ends at the right of the rectangle the cell places it in.
    const QRectF titleRect = popUp->cell()->titleRectForBounds(QRectF(popUp->rect()));
    // Cut off at the title's right edge so that the arrow beyond it is not taken for text.
    const QRect title = inkIn(QRect(0, 0, int(titleRect.right()), 14));
    ASSERT_FALSE(title.isEmpty());
    // QRect::right() is the last pixel inside, one less than the edge, while QRectF::right() is
    // the edge itself; hence the + 1.
    EXPECT_NEAR(title.right() + 1, titleRect.right(), 2);
    // More than ten blank pixels at the left show that the short title is pushed right and not
    // merely filling its space.
    EXPECT_GT(title.left(), titleRect.left() + 10);
    // One small arrow at the bottom right, nothing at the top right.
    const QRect corner(int(titleRect.right()) + 1, 0, 80 - int(titleRect.right()) - 1, 14);
    // The corner runs from just after the title to the frame's end: with a right edge of 66 it
    // starts at 67 and is 13 wide, up to pixel 79.
    const QRect arrow = inkIn(corner);
    ASSERT_FALSE(arrow.isEmpty());
    // Rows run from 0 to 13, so a top of at least 7 keeps the arrow in the lower half.
    EXPECT_GE(arrow.top(), 7);
    EXPECT_GE(arrow.bottom(), 10);
}

TEST(TRVTextViewInspectorField, ALabelPlaceholderSwitchesAndTheCreationPlaceholderReturns)
{
    auto plain = Label::fieldLabelWithString(QStringLiteral("Name"));
    auto special = Label::fieldLabelWithString(QStringLiteral("Nickname"));
    special->setLabelDependentPlaceholder(QStringLiteral("What friends say"));
    auto field = BaseField::fieldWithIdentifierPlaceholderAndLabel(QStringLiteral("f"), QStringLiteral("Full name"), plain);
    EXPECT_EQ(field->placeholder(), QStringLiteral("Full name"));
    // The label's own placeholder hides the one given at creation without replacing it, as the
    // next switch back shows.
    field->setLabel(special);
    EXPECT_EQ(field->placeholder(), QStringLiteral("What friends say"));
    field->setLabel(plain);
    EXPECT_EQ(field->placeholder(), QStringLiteral("Full name"));
    // Having no label counts like having one without a placeholder.
    field->setLabel(nullptr);
    EXPECT_EQ(field->placeholder(), QStringLiteral("Full name"));
}

TEST(TRVTextViewInspectorField, ACopyKeepsIdentifierAndLabelAndDropsTheValue)
{
    auto label = Label::fieldLabelWithString(QStringLiteral("Name:"));
    auto special = Label::fieldLabelWithString(QStringLiteral("Nick:"));
    special->setLabelDependentPlaceholder(QStringLiteral("Nick"));
    auto field = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(QStringLiteral("name"),
                                                                                       QStringLiteral("Name"), label);
    // Changes the label after creation, so the copy has to take the current label and not the
    // first one.
    field->setLabel(special);
    field->setValue(QStringLiteral("Ada"));
    field->setHidden(true);
    field->setValidationMethod(TRVTextViewInspectorTextField::URLValidation);

    // copy() is declared on the base type; the cast shows that the copy keeps the text field's
    // class.
    const auto copy = std::dynamic_pointer_cast<TRVTextViewInspectorTextField>(field->copy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->identifier(), QStringLiteral("name"));
    EXPECT_FALSE(copy->value().isValid());
    ASSERT_NE(copy->label(), nullptr);
    // The label is copied too: another object with the same text, so editing one field's label
    // leaves the other's alone.
    EXPECT_NE(copy->label(), special);
    EXPECT_EQ(copy->label()->label(), QStringLiteral("Nick:"));
    // The copy's default is the placeholder of the label in force when it was made, "Nick", and
    // not the "Name" given to the original at creation.
    EXPECT_EQ(copy->defaultPlaceholder(), QStringLiteral("Nick"));
    EXPECT_TRUE(copy->isHidden());
    EXPECT_EQ(copy->validationMethod(), TRVTextViewInspectorTextField::URLValidation);
}

TEST(TRVTextViewInspectorField, LooksUpLabelsAndPlaceholdersInTheModel)
{
    // The keys overlap on purpose: city has a plain name, a name for Person, a label and a
    // placeholder, so each lookup shows which key wins.
    auto model = std::make_shared<ManagedObjectModel>(QHash<QString, QString>{
        {QStringLiteral("Entity/Person"), QStringLiteral("Person")},
        {QStringLiteral("Property/name"), QStringLiteral("Name")},
        {QStringLiteral("Property/city/Entity/Person"), QStringLiteral("Home town")},
        {QStringLiteral("Property/city"), QStringLiteral("City")},
        {QStringLiteral("Label/Property/city"), QStringLiteral("Town")},
        {QStringLiteral("Placeholder/Property/city/Entity/Person"), QStringLiteral("Where they live")},
    });
    const auto person = std::make_shared<const EntityDescription>(QStringLiteral("Person"), model);
    using namespace TRVNSManagedObjectModelExtensions;
    EXPECT_EQ(localizedEntityNameOfEntity(*model, *person), QStringLiteral("Person"));
    // The model has no key for Pet, and the result is a visible fallback text, not an empty
    // string.
    EXPECT_EQ(localizedEntityNameOfEntity(*model, EntityDescription(QStringLiteral("Pet"), model)),
              QStringLiteral("missing localization"));
    // The key that names the entity wins over the plain "Property/city", which would give "City".
    EXPECT_EQ(localizedPropertyNameForPropertyNameOfEntity(*model, QStringLiteral("city"), *person),
              QStringLiteral("Home town"));
    // A label key wins over both property names, and the colon is added by the lookup, as the
    // stored text has none.
    EXPECT_EQ(localizedLabelForPropertyNameOfEntity(*model, QStringLiteral("city"), *person), QStringLiteral("Town:"));
    EXPECT_EQ(localizedPlaceholderForPropertyNameOfEntity(*model, QStringLiteral("city"), *person),
              QStringLiteral("Where they live"));
    // Without a key of any kind the fallback text passes through the same step and gets the colon
    // as well.
    EXPECT_EQ(localizedLabelForPropertyNameOfEntity(*model, QStringLiteral("zip"), *person),
              QStringLiteral("missing localization:"));
    EXPECT_EQ(localizedPlaceholderForPropertyNameOfEntity(*model, QStringLiteral("zip"), *person),
              QStringLiteral("missing localization"));

    // Only "Property/name": the label is that text with a colon, the placeholder without.
    auto field = TRVTextViewInspectorTextField::fieldWithPropertyNameOfEntity(QStringLiteral("name"), person);
    // The property name serves as the field's identifier, so the field can be found by it later.
    EXPECT_EQ(field->identifier(), QStringLiteral("name"));
    EXPECT_EQ(field->label()->label(), QStringLiteral("Name:"));
    EXPECT_EQ(field->placeholder(), QStringLiteral("Name"));
    EXPECT_EQ(field->entity(), person);
}

TEST(TRVTextViewInspectorField, FollowsTheModelThroughItsValueBinding)
{
    auto model = std::make_shared<InspectorTestModel>();
    // Set before binding, so the first expectation shows that bind fetches the present value
    // without waiting for a change.
    model->setValue(QStringLiteral("first"));
    auto field = TRVTextViewInspectorTextField::fieldWithIdentifierAndLabel(QStringLiteral("f"), nullptr);
    field->bind(QStringLiteral("value"), kvcVariant(model), QStringLiteral("value"));
    EXPECT_EQ(field->value(), QVariant(QStringLiteral("first")));
    // Changes the model by key after binding; the field must follow without being told directly.
    model->setValueForKey(QStringLiteral("second"), QStringLiteral("value"));
    EXPECT_EQ(field->value(), QVariant(QStringLiteral("second")));
    // Asked of the class, not of a field; the comparison fixes the order of the names too.
    EXPECT_EQ(BaseField::classExposedBindings().names(), (QStringList{QStringLiteral("value"), QStringLiteral("isValid")}));
}
