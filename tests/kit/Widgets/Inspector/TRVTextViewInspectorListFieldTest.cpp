/*
 * Checks a list field whose rows mirror the objects of an ArrayController. Binding turns each
 * arranged object into a row with a token field. Ending an edit in a row turns its text into an
 * object, which is inserted into the controller or removed from it, and the controller's change
 * returns as rows added or dropped. The helpers read both ends of that path, the texts in the rows
 * and the values in the controller, and a recorder notes the order in which row changes are
 * reported.
 */
#include "Inspector/Fields/TRVTextViewInspectorTokenListField.h"
#include "InspectorFieldTestSupport.h"

#include "Bindings/ArrayController.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

using Label = TRVTextViewInspectorFieldLabel;

// A client that keeps one model object per token: the row's own object while the token is its
// value, else a new one.
class AddressListField : public TRVTextViewInspectorTokenListField
{
public:
    TRV_INSPECTOR_FIELD(AddressListField)

    QVariant objectToInsertWithProposedObjectFieldAtIndexLabel(const QVariant& proposedObject,
                                                               const TRVTextViewInspectorFieldPtr& row, qsizetype,
                                                               const TRVTextViewInspectorFieldLabelPtr& label) override
    {
        // While the token still equals the row's value, the same object goes back, so an unchanged
        // row keeps its identity in the controller. A row without a model object falls through to
        // a new one.
        if (const auto current = kvcObjectAs<InspectorTestModel>(row->value());
            current && current->value() == proposedObject)
            return row->value();
        auto address = std::make_shared<InspectorTestModel>();
        address->setValue(proposedObject);
        // The new object takes its kind from the row's label, so it belongs under the same label
        // when it returns as a row; without a label the kind stays unset.
        address->setKind(label ? label->representedObject() : QVariant());
        return kvcVariant(address);
    }
};

// Records the row changes a list field reports.
class RowRecorder : public TRVTextViewInspectorFieldDelegate, public TRVTextViewInspectorListFieldDelegate
{
public:
    void listFieldDidInsertRowAtIndex(TRVTextViewInspectorListField&, const TRVTextViewInspectorFieldPtr&,
                                      qsizetype index) override
    {
        // The index is the one valid at the moment of the call, so later changes may have moved
        // the row.
        inserted.append(index);
    }
    void listFieldDidRemoveRowAtIndex(TRVTextViewInspectorListField& list, const TRVTextViewInspectorFieldPtr& row,
                                      qsizetype index) override
    {
        // The row is still alive and no longer among the rows.
        EXPECT_EQ(list.indexOfField(row.get()), TRVTextViewInspectorCompoundField::NotFound);
        removed.append(index);
    }
    // Both lists keep the order of the calls, which the tests compare along with the indexes.
    QList<qsizetype> inserted;
    QList<qsizetype> removed;
};

// An empty kind is stored as an invalid QVariant and not as an empty string, so such an object
// carries no represented object for a label to match.
QVariant address(const QString& text, const QString& kind = {})
{
    auto model = std::make_shared<InspectorTestModel>();
    model->setValue(text);
    model->setKind(kind.isEmpty() ? QVariant() : QVariant(kind));
    return kvcVariant(model);
}

// Passing false leaves out the object class, which leaves the controller with nothing to create
// and so unable to add.
std::shared_ptr<ArrayController> controllerOf(const QVariantList& content, bool canAdd = true)
{
    auto controller = std::make_shared<ArrayController>();
    if (canAdd)
        controller->setObjectClass([] { return std::make_shared<InspectorTestModel>(); });
    controller->setContent(content);
    return controller;
}

// The labels are set before binding, because binding creates the rows and those need the label
// choices and defaults. Each row then takes its value from the object's "value" and its label from
// "kind".
std::shared_ptr<AddressListField> boundList(const std::shared_ptr<ArrayController>& controller,
                                            const QList<TRVTextViewInspectorFieldLabelPtr>& labels = {})
{
    auto list = AddressListField::fieldWithIdentifierPlaceholderAndLabel(QStringLiteral("addresses"),
                                                                         QStringLiteral("Address"), nullptr);
    list->setLabelArray(labels);
    list->setDefaultLabels(labels);
    list->bindToObjectControllerKeyModelKeyPathForValueModelKeyPathForLabel(
        kvcVariant(controller), QStringLiteral("arrangedObjects"), QStringLiteral("value"), QStringLiteral("kind"));
    return list;
}

// Returns null when the row is not a token row; callers here use it only on token lists.
TokenField* tokensOfRow(const TRVTextViewInspectorListField& list, qsizetype index)
{
    const auto row = std::dynamic_pointer_cast<TRVTextViewInspectorTokenListFieldItem>(list.rowAtIndex(index));
    return row ? row->tokenField() : nullptr;
}

// Rows without an object appear as empty strings, so the position of an empty row can be checked
// too.
QStringList rowTexts(const TRVTextViewInspectorListField& list)
{
    QStringList texts;
    for (qsizetype index = 0; index < list.allRows().size(); ++index)
        texts.append(tokensOfRow(list, index)->text());
    return texts;
}

// Lists the controller's objects only. An empty row shows in rowTexts but not here, which tells a
// row from real content.
QStringList contentValues(const ArrayController& controller)
{
    QStringList values;
    for (const QVariant& object : controller.arrangedObjects())
        values.append(kvcObjectAs<InspectorTestModel>(object)->value().toString());
    return values;
}

} // namespace

const KeyValueTable& AddressListField::classKeyValueTable()
{
    // Built on the parent class's table, so the inherited keys stay reachable, and only once, on
    // the first call.
    static const KeyValueTable table =
        KeyValueTable::Builder<AddressListField>(TRVTextViewInspectorTokenListField::classKeyValueTable()).build();
    return table;
}

TEST(TRVTextViewInspectorListField, DefaultLabelsThatNoObjectUsesGetEmptyRows)
{
    const auto home = Label::fieldLabelWithStringRepresentedObject(QStringLiteral("home"), QStringLiteral("home"));
    const auto work = Label::fieldLabelWithStringRepresentedObject(QStringLiteral("work"), QStringLiteral("work"));
    auto controller = controllerOf({address(QStringLiteral("ada@home.org"), QStringLiteral("work"))});
    auto list = boundList(controller, {home, work});
    // One object of kind work and two default labels give two rows: the object's own, then an
    // empty one for home. The object's row comes first although home leads the label list.
    ASSERT_EQ(list->allRows().size(), 2);
    EXPECT_EQ(list->rowAtIndex(0)->label(), work);
    EXPECT_EQ(list->rowAtIndex(1)->label(), home);
    EXPECT_EQ(rowTexts(*list), (QStringList{QStringLiteral("ada@home.org"), QString()}));
    EXPECT_FALSE(list->rowAtIndex(1)->value().isValid());

    auto empty = boundList(controllerOf({}));
    // With neither objects nor labels one empty row remains, so there is a place to type the first
    // entry.
    ASSERT_EQ(empty->allRows().size(), 1);
    EXPECT_FALSE(empty->rowAtIndex(0)->hasLabel());
    EXPECT_FALSE(empty->rowAtIndex(0)->value().isValid());
    EXPECT_EQ(tokensOfRow(*empty, 0)->placeholderText(), QStringLiteral("Address"));
}

TEST(TRVTextViewInspectorListField, RemovedObjectsTakeExactlyTheirRows)
{
    auto controller = controllerOf({address(QStringLiteral("a")), address(QStringLiteral("b")),
                                    address(QStringLiteral("c")), address(QStringLiteral("d"))});
    auto list = boundList(controller);
    auto recorder = std::make_shared<RowRecorder>();
    list->setDelegate(recorder);
    // Holds the row objects themselves, so the comparison below shows that surviving rows are kept
    // and not built anew.
    const QList<TRVTextViewInspectorFieldPtr> before = list->allRows();
    controller->removeObjectsAtArrangedObjectIndexes({1, 2});
    EXPECT_EQ(list->allRows(), (QList<TRVTextViewInspectorFieldPtr>{before.at(0), before.at(3)}));
    // Rows go from the highest index down. Removing 1 first would move the row at 2 to 1, and the
    // second index would be wrong.
    EXPECT_EQ(recorder->removed, (QList<qsizetype>{2, 1}));
    EXPECT_TRUE(recorder->inserted.isEmpty());

    // A replacement is reported as a removal and an insertion at the same index, which adds a 1 to
    // each list.
    controller->replaceObjectAtArrangedObjectIndex(1, address(QStringLiteral("e")));
    EXPECT_EQ(rowTexts(*list), (QStringList{QStringLiteral("a"), QStringLiteral("e")}));
    EXPECT_EQ(recorder->removed, (QList<qsizetype>{2, 1, 1}));
    EXPECT_EQ(recorder->inserted, (QList<qsizetype>{1}));
}

TEST(TRVTextViewInspectorListField, ATokenInATrailingEmptyRowInsertsItsObjectAfterTheValues)
{
    auto controller = controllerOf({address(QStringLiteral("a")), address(QStringLiteral("b"))});
    auto list = boundList(controller);
    auto recorder = std::make_shared<RowRecorder>();
    list->setDelegate(recorder);
    // Adds a row with no object behind it at index 2, so the controller still holds two objects.
    list->addRow();
    // The semicolon ends the first token, and only that token becomes the row's object.
    tokensOfRow(*list, 2)->setText(QStringLiteral("c; ignored"));
    // This call, not setText, commits the tokens to the controller.
    tokensOfRow(*list, 2)->textShouldEndEditing();
    EXPECT_EQ(contentValues(*controller), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(rowTexts(*list), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QString()}));
    // The first 2 is the empty row from addRow. The second is the row for "c", which takes index 2
    // and pushes the empty one to 3.
    EXPECT_EQ(recorder->inserted, (QList<qsizetype>{2, 2}));
}

TEST(TRVTextViewInspectorListField, ClearingARowsTokensRemovesItsObject)
{
    auto controller = controllerOf({address(QStringLiteral("a")), address(QStringLiteral("b"))});
    auto list = boundList(controller);
    TokenField* tokens = tokensOfRow(*list, 1);
    tokens->setToolTip(QStringLiteral("b"));
    // Blanks alone make no token, so the row counts as cleared.
    tokens->setText(QStringLiteral("  "));
    tokens->textShouldEndEditing();
    EXPECT_EQ(contentValues(*controller), QStringList{QStringLiteral("a")});
    EXPECT_EQ(list->allRows().size(), 1);

    // Nothing selected: the controller cannot remove, and the object stays.
    controller->setSelectionIndexes({});
    tokensOfRow(*list, 0)->setText(QString());
    tokensOfRow(*list, 0)->textShouldEndEditing();
    EXPECT_EQ(contentValues(*controller), QStringList{QStringLiteral("a")});
}

TEST(TRVTextViewInspectorListField, ReturnInARowOpensAnEmptyRowBelowIt)
{
    auto controller =
        controllerOf({address(QStringLiteral("a")), address(QStringLiteral("b")), address(QStringLiteral("c"))});
    auto list = boundList(controller);
    auto recorder = std::make_shared<RowRecorder>();
    list->setDelegate(recorder);
    TokenField* first = tokensOfRow(*list, 0);
    // Shown first so that the simulated key press reaches a visible widget.
    first->show();
    QTest::keyClick(first, Qt::Key_Return);
    ASSERT_EQ(list->allRows().size(), 4);
    // The new row sits directly below the one where Return was pressed, not at the end of the
    // list.
    EXPECT_FALSE(list->rowAtIndex(1)->value().isValid());
    EXPECT_EQ(rowTexts(*list), (QStringList{QStringLiteral("a"), QString(), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(recorder->inserted, QList<qsizetype>{1});
    EXPECT_TRUE(recorder->removed.isEmpty());
    // The row exists only in the list until a token is committed, so the controller still has its
    // three objects.
    EXPECT_EQ(contentValues(*controller).size(), 3);
}

TEST(TRVTextViewInspectorListField, IsDisabledWhileAControllerThatCannotAddHasContent)
{
    // Both conditions are needed to disable the list: content, and a controller that cannot add.
    // Either one alone leaves it enabled, as the next two lines show.
    EXPECT_FALSE(boundList(controllerOf({address(QStringLiteral("a"))}, false))->isEnabled());
    EXPECT_TRUE(boundList(controllerOf({address(QStringLiteral("a"))}, true))->isEnabled());
    EXPECT_TRUE(boundList(controllerOf({}, false))->isEnabled());
}

TEST(TRVTextViewInspectorListField, AListValueMakesOneRowPerElement)
{
    auto list = TRVTextViewInspectorTokenListField::fieldWithIdentifierAndLabel(QStringLiteral("l"), nullptr);
    // The value is a list of lists. Their four elements include "b" twice, and the result is three
    // rows.
    list->setValue(QVariantList{QVariantList{QStringLiteral("a"), QStringLiteral("b")},
                                QVariantList{QStringLiteral("b"), QStringLiteral("c")}});
    EXPECT_EQ(list->allRows().size(), 3);
    // A value of another type leaves the present rows as they are, while the empty list below
    // clears them.
    list->setValue(QStringLiteral("not a list"));
    EXPECT_EQ(list->allRows().size(), 3);
    list->setValue(QVariantList{});
    EXPECT_TRUE(list->allRows().isEmpty());
}
