/*
 * Checks how the inspector turns its fields into a text form: one paragraph per field, with a
 * label column, a value column and hosted views standing in the text as object characters. Tests
 * build fields, add them to the inspector and compare the resulting text, the list of visible
 * fields and the character range of each field. The list tests bind a list field to an array
 * controller and follow rows as they are added and removed, where text, views, rows and objects
 * have to stay in step. The minimum label width is shared by all inspectors, so the fixture resets
 * it after a test.
 */
#include "Inspector/Fields/TRVTextViewInspectorCheckboxField.h"
#include "Inspector/Fields/TRVTextViewInspectorCompoundField.h"
#include "Inspector/Fields/TRVTextViewInspectorListField.h"
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "Inspector/TRVTextViewInspector.h"
#include "InspectorFieldTestSupport.h"

#include "Bindings/ArrayController.h"
#include "Bindings/BindingMarker.h"
#include "Controls/Button.h"

#include <QFontMetricsF>
#include <QTest>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Label = TRVTextViewInspectorFieldLabel;
using Range = TRVTextViewInspector::CharacterRange;

// A null label makes a field without one, and an invalid value leaves the field unset, so that it
// shows its placeholder.
std::shared_ptr<TRVTextViewInspectorTextField> builtTextField(const QString& identifier, const QString& label,
                                                         const QVariant& value = {})
{
    auto field = TRVTextViewInspectorTextField::fieldWithIdentifierPlaceholderAndLabel(
        identifier, QStringLiteral("placeholder"), label.isNull() ? nullptr : Label::fieldLabelWithString(label));
    if (value.isValid())
        field->setValue(value);
    return field;
}

std::shared_ptr<TRVTextViewInspectorViewField> viewField(const QString& identifier, const QString& label)
{
    auto* view = new QWidget;
    view->resize(40, 18);
    return TRVTextViewInspectorViewField::viewFieldWithIdentifierFieldViewAndLabel(
        identifier, view, label.isNull() ? nullptr : Label::fieldLabelWithString(label));
}

// The text after the form's leading empty line, paragraph breaks read as "\n".
QString formText(const TRVTextViewInspector& inspector)
{
    // The raw text keeps the U+FFFC character that stands for a hosted view, which makes views
    // visible in the expected strings. Cutting off one character drops the break of the leading
    // empty line.
    QString text = inspector.document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text.mid(1);
}

class InspectorBuilding : public ::testing::Test
{
protected:
    void SetUp() override
    {
        inspector.resize(400, 300);
        inspector.show();
        inspector.setEditableState(true);
    }
    // The width is a static setting; a value left behind would widen the label column in later
    // tests.
    void TearDown() override { TRVTextViewInspector::setMinFieldLabelWidth(0); }
    TRVTextViewInspector inspector;
};

// A list of views bound to an array controller whose objects the rows stand for.
struct BoundList
{
    std::shared_ptr<ArrayController> controller = std::make_shared<ArrayController>();
    std::shared_ptr<TRVTextViewInspectorListField> list;

    explicit BoundList(int objects)
    {
        controller->setObjectClass([] { return std::make_shared<InspectorTestModel>(); });
        QVariantList content;
        // The objects carry the values "object 0", "object 1" and so on, one for each row expected
        // in the list.
        for (int i = 0; i < objects; ++i) {
            auto model = std::make_shared<InspectorTestModel>();
            model->setValue(QStringLiteral("object %1").arg(i));
            content.append(kvcVariant(model));
        }
        controller->setContent(content);
        controller->setSelectionIndexes({0});
        list = TRVTextViewInspectorListField::fieldWithIdentifierAndLabel(
            QStringLiteral("list"), Label::fieldLabelWithString(QStringLiteral("Items")));
        list->setEditable(true);
        // The rows are made after this template: a checkbox without a label of its own.
        list->setEntryFieldTemplate(
            TRVTextViewInspectorCheckboxField::fieldWithIdentifierAndLabel(QStringLiteral("row"), nullptr));
        // The empty last argument means that no key path supplies labels for the rows.
        list->bindToObjectControllerKeyModelKeyPathForValueModelKeyPathForLabel(
            kvcVariant(controller), QStringLiteral("arrangedObjects"), QStringLiteral("value"), QString());
    }
};

} // namespace

TEST_F(InspectorBuilding, LabelColumnIsTheWidestLabelPlusTwiceTenPoints)
{
    const QString shortLabel = QStringLiteral("Id");
    const QString longLabel = QStringLiteral("Manufacturer");
    const QFontMetricsF metrics(TRVTextViewInspector::labelFont());
    const double widest = qMax(metrics.horizontalAdvance(shortLabel), metrics.horizontalAdvance(longLabel));
    ASSERT_GT(widest, 40);

    inspector.recreateFieldTextStorage();
    // Without labelled fields just the 10 points of one margin are left.
    EXPECT_EQ(inspector.maxLabelWidth(), 10);

    inspector.addFieldsArray({builtTextField(QStringLiteral("a"), shortLabel), builtTextField(QStringLiteral("b"), longLabel),
                              builtTextField(QStringLiteral("c"), QString())});
    // The field without a label does not count. The sum is cut to a whole number and not rounded:
    // a widest label of 83.6 would give 103.
    EXPECT_EQ(inspector.maxLabelWidth(), std::trunc(float(widest + 10 + 10)));

    TRVTextViewInspector::setMinFieldLabelWidth(150);
    // A new minimum is taken up when the text is built again. It replaces the computed width and
    // gets no margins added, so 150 stays 150.
    inspector.recreateFieldTextStorage();
    EXPECT_EQ(inspector.maxLabelWidth(), 150);
    // A minimum equal to the widest label is below the computed width, so the label plus its
    // margins wins again.
    TRVTextViewInspector::setMinFieldLabelWidth(float(widest));
    inspector.recreateFieldTextStorage();
    EXPECT_EQ(inspector.maxLabelWidth(), std::trunc(float(widest + 20)));
}

TEST_F(InspectorBuilding, ParagraphsHaveTheLabelColumnOfTheirKind)
{
    auto first = builtTextField(QStringLiteral("first"), QString(), QStringLiteral("one"));
    auto name = builtTextField(QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("Ada"));
    // Leaves the paragraph open, so the next field continues on the same line.
    name->setShouldAppendNewline(false);
    auto continued = builtTextField(QStringLiteral("more"), QString(), QStringLiteral("two"));
    auto kind = viewField(QStringLiteral("kind"), QStringLiteral("Kind:"));
    auto size = viewField(QStringLiteral("size"), QStringLiteral("Size"));
    auto unlabelled = builtTextField(QStringLiteral("note"), QString(), QStringLiteral("three"));
    // A labelled paragraph reads tab, label, tab, value. Two tabs in a row mean that the label
    // column stays empty.
    inspector.addFieldsArray({first, name, continued, kind, size, unlabelled});
    // No field before the first: it starts at the margin. The labelled value continues its line
    // with " "; view labels get one ":" and text labels none; an unlabelled field after a closed
    // paragraph starts at the value column.
    EXPECT_EQ(formText(inspector),
              QStringLiteral("one\n\tName\tAda two\n\tKind:\t\uFFFC\n\tSize:\t\uFFFC\n\t\tthree\n"));
    // The list has a field for each value, including the one that shares its line, in the order of
    // the text.
    EXPECT_EQ(inspector.visibleFieldsArray(),
              (QList<TRVTextViewInspectorFieldPtr>{first, name, continued, kind, size, unlabelled}));
}

TEST_F(InspectorBuilding, ReadOnlyViewFieldsShowTheirReplacementUnlessSeparatorsOrAlwaysVisible)
{
    auto plain = viewField(QStringLiteral("plain"), QStringLiteral("Plain"));
    plain->setNotEditableReplacementString(QStringLiteral("text"));
    auto always = viewField(QStringLiteral("always"), QStringLiteral("Always"));
    always->setNotEditableReplacementString(QStringLiteral("hidden"));
    always->setViewShouldAlwaysBeVisible(true);
    auto separator = TRVTextViewInspectorViewField::separatorField();
    // Set before the fields are added, so the form is built read-only from the start.
    inspector.setEditableState(false);
    inspector.addFieldsArray({plain, always, separator});
    // The first field shows its replacement instead of a view. The second keeps its view and
    // ignores the replacement. The separator has no label column and its line starts with the
    // view.
    EXPECT_EQ(formText(inspector), QStringLiteral("\tPlain:\ttext\n\tAlways:\t\uFFFC\n\uFFFC\n"));
    EXPECT_FALSE(plain->view()->isVisible());
    EXPECT_TRUE(always->view()->isVisible());
    // The separator spans the viewport less 10, cut to whole pixels.
    EXPECT_EQ(separator->view()->width(), int(inspector.viewport()->width() - 10));
}

TEST_F(InspectorBuilding, ValueTextFollowsTheValueState)
{
    // Attributes are kept in the text format under numeric property keys, so the key for the name
    // has to be looked up first.
    const int placeholderKey =
        TRVTextViewInspector::formatPropertyForAttribute(TRVTextViewInspector::PlaceholderValueAttributeName);
    const QColor grey = QColor::fromRgbF(0.5f, 0.5f, 0.5f);
    // Markers and the placeholder are grey, since they stand for something that is not a value; a
    // real value and a replacement are not. The replacement is used in the read-only state alone,
    // where it hides the value as well as the placeholder.
    const struct
    {
        const char* name;
        QVariant value;
        QString replacement;
        bool editable;
        QString text;
        bool isGrey;
    } rows[] = {
        {"no selection", BindingMarkers::noSelectionMarker(), {}, true, QStringLiteral("No Selection"), true},
        {"multiple values", BindingMarkers::multipleValuesMarker(), {}, true, QStringLiteral("Multiple Values"), true},
        {"one value", QStringLiteral("Ada"), {}, true, QStringLiteral("Ada"), false},
        {"one value, read-only with replacement", QStringLiteral("Ada"), QStringLiteral("hidden"), false,
         QStringLiteral("hidden"), false},
        {"one value, editable with replacement", QStringLiteral("Ada"), QStringLiteral("hidden"), true,
         QStringLiteral("Ada"), false},
        {"no value", QVariant(), {}, true, QStringLiteral("placeholder"), true},
        {"no value, read-only with replacement", QVariant(), QStringLiteral("hidden"), false, QStringLiteral("hidden"),
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto field = builtTextField(QStringLiteral("f"), QStringLiteral("F"));
        field->setValue(row.value);
        // A null replacement in the table means that the field gets none at all.
        if (!row.replacement.isNull())
            field->setNotEditableReplacementString(row.replacement);
        // The same field gives different text depending on the inspector's state, so the state is
        // set before the text is asked for.
        inspector.setEditableState(row.editable);
        const auto [text, format] = inspector.newTextFieldValueStringForTextField(*field);
        EXPECT_EQ(text, row.text);
        EXPECT_EQ(format.foreground().color() == grey, row.isGrey);
        // The placeholder travels with the text in every state, even when a value is shown
        // instead.
        EXPECT_EQ(format.property(placeholderKey), QVariant(QStringLiteral("placeholder")));
    }
    // A field made without a placeholder shows a fixed text and carries no property.
    auto without = TRVTextViewInspectorTextField::fieldWithIdentifierAndLabel(QStringLiteral("w"), nullptr);
    const auto [text, format] = inspector.newTextFieldValueStringForTextField(*without);
    EXPECT_EQ(text, QStringLiteral("missing placeholder"));
    EXPECT_FALSE(format.hasProperty(placeholderKey));
}

TEST_F(InspectorBuilding, CompoundSubFieldsAreParagraphsUnderTheCompoundsLabel)
{
    auto compound = TRVTextViewInspectorCompoundField::fieldWithIdentifierAndLabel(
        QStringLiteral("address"), Label::fieldLabelWithString(QStringLiteral("Address")));
    compound->setEditable(true);
    auto street = builtTextField(QStringLiteral("street"), QString(), QStringLiteral("Main St"));
    auto city = builtTextField(QStringLiteral("city"), QString(), QStringLiteral("Springfield"));
    compound->addField(street);
    compound->addField(city);
    auto after = builtTextField(QStringLiteral("after"), QStringLiteral("After"), QStringLiteral("x"));
    inspector.addFieldsArray({compound, after});
    // The first sub-field shares the line of the compound's label; the second leaves the label
    // column empty.
    EXPECT_EQ(formText(inspector), QStringLiteral("\tAddress\tMain St\n\t\tSpringfield\n\tAfter\tx\n"));
    // The compound itself is not listed, just the sub-fields that have text.
    EXPECT_EQ(inspector.visibleFieldsArray(), (QList<TRVTextViewInspectorFieldPtr>{street, city, after}));
    EXPECT_TRUE(street->isEditable());
    // A compound in between starts the search for the previous visible field afresh.
    EXPECT_EQ(inspector.previousVisibleFieldForField(after.get()), nullptr);
    // Inside one compound the search does find the neighbour: street comes directly before city.
    EXPECT_EQ(inspector.previousVisibleFieldForField(city.get()), street);
}

TEST_F(InspectorBuilding, ListRowsGetRowButtonsAndNewRowsTakeTheirPlaceInTheText)
{
    BoundList bound(2);
    auto before = builtTextField(QStringLiteral("before"), QStringLiteral("Before"), QStringLiteral("x"));
    inspector.addFieldsArray({before, bound.list});
    ASSERT_EQ(bound.list->allRows().size(), 2);
    // Counts the buttons hosted in the row's part of the text. The row's own view is left out,
    // because a checkbox may be a button too.
    const auto rowButtons = [&](const TRVTextViewInspectorFieldPtr& row) {
        const Range range = inspector.charRangeOfField(row.get());
        int buttons = 0;
        const QWidget* own = std::dynamic_pointer_cast<TRVTextViewInspectorViewField>(row)->view();
        for (QWidget* view : inspector.viewsInCharacterRange(range.location, range.length))
            buttons += qobject_cast<Button*>(view) && view != own ? 1 : 0;
        return buttons;
    };
    // Row 0 offers adding only; row 1 adding and removing.
    EXPECT_EQ(rowButtons(bound.list->rowAtIndex(0)), 1);
    EXPECT_EQ(rowButtons(bound.list->rowAtIndex(1)), 2);
    // Each U+FFFC is one hosted view. The first row has its add button, the label and the
    // checkbox; the second has two buttons with a space between them, an empty label column and
    // the checkbox.
    EXPECT_EQ(formText(inspector), QStringLiteral("\tBefore\tx\n\uFFFC\tItems\t\uFFFC\n\uFFFC \uFFFC\t\t\uFFFC\n"));

    // A new first row goes in front of the old one, and the visible fields stay in text order.
    const auto oldFirst = bound.list->rowAtIndex(0);
    const auto newFirst = bound.list->insertRowAtIndexWithLabel(0, nullptr);
    ASSERT_NE(newFirst, nullptr);
    // Positions are asked for again after the insertion, since the new paragraph moves the old
    // ones further down.
    EXPECT_LT(inspector.charRangeOfField(newFirst.get()).location, inspector.charRangeOfField(oldFirst.get()).location);
    const auto& visible = inspector.visibleFieldsArray();
    // The text field and three rows. The size is asserted because the loop and the index below
    // rely on it.
    ASSERT_EQ(visible.size(), 4);
    for (qsizetype i = 1; i < visible.size(); ++i)
        EXPECT_LT(inspector.charRangeOfField(visible[i - 1].get()).location,
                  inspector.charRangeOfField(visible[i].get()).location);
    EXPECT_EQ(visible[1], newFirst);

    // Removing a row takes its paragraph and its hosted views.
    QWidget* removedView = std::dynamic_pointer_cast<TRVTextViewInspectorViewField>(newFirst)->view();
    // newFirst still holds the row after the list has let it go, so the field and its view can be
    // examined afterwards.
    bound.list->removeRowAtIndex(0);
    // NSNotFound as the location says that the field has no text in the form.
    EXPECT_EQ(inspector.charRangeOfField(newFirst.get()).location, TRVTextViewInspector::NSNotFound);
    // The view must leave the viewport as well, or it would stay on screen without a place in the
    // text.
    EXPECT_NE(removedView->parentWidget(), inspector.viewport());
    EXPECT_EQ(inspector.visibleFieldsArray().size(), 3);
    // The same text as before the insertion: the old first row has the label again and is back to
    // a single button.
    EXPECT_EQ(formText(inspector), QStringLiteral("\tBefore\tx\n\uFFFC\tItems\t\uFFFC\n\uFFFC \uFFFC\t\t\uFFFC\n"));
}

TEST_F(InspectorBuilding, RowButtonsAddAfterTheirRowAndRemoveWithTheControllersObject)
{
    BoundList bound(2);
    inspector.addField(bound.list);
    // Held by pointer and not by index, because the indexes change as rows come and go.
    const auto second = bound.list->rowAtIndex(1);
    const Range range = inspector.charRangeOfField(second.get());
    QList<Button*> buttons;
    const QWidget* own = std::dynamic_pointer_cast<TRVTextViewInspectorViewField>(second)->view();
    for (QWidget* view : inspector.viewsInCharacterRange(range.location, range.length))
        if (auto* button = qobject_cast<Button*>(view); button && view != own)
            buttons.append(button);
    // Both buttons must be there before the first is clicked by index.
    ASSERT_EQ(buttons.size(), 2);

    // The add button sits in front of the remove button.
    QTest::mouseClick(buttons[0], Qt::LeftButton, {}, QPoint(8, 9));
    ASSERT_EQ(bound.list->allRows().size(), 3);
    // The new row went in behind the clicked one, which keeps index 1; the new one has index 2.
    EXPECT_EQ(bound.list->rowAtIndex(1), second);
    EXPECT_EQ(inspector.visibleFieldsArray().size(), 3);

    // Removing the second row takes the controller's second object, and only that row goes.
    const auto third = bound.list->rowAtIndex(2);
    inspector.removeListRow(second);
    // The click added a row but no object to the controller: two objects less one leave one, while
    // three rows less one leave two.
    EXPECT_EQ(bound.controller->arrangedObjects().size(), 1);
    EXPECT_EQ(bound.list->allRows().size(), 2);
    // The added row moves up from index 2 to 1, which shows that it was not the one taken out.
    EXPECT_EQ(bound.list->indexOfField(third.get()), 1);
    EXPECT_EQ(inspector.charRangeOfField(second.get()).location, TRVTextViewInspector::NSNotFound);
}
