/*
 * Checks the bindings between a pop-up button and an array controller in both directions. Changes
 * to the controller's content or selection have to show in the items and the selected index, and a
 * choice in the menu has to be written back before the action goes out. A shared fixture binds
 * three content lists and the index to one controller, and a helper plays the user who opens the
 * menu and chooses. Other tests set the bound values directly, without a controller, and check the
 * list of exposed bindings and what remains after a pop-up is destroyed.
 */
#include "Bindings/ArrayController.h"
#include "Bindings/BindingMarker.h"
#include "Controls/PopUpButton.h"
#include "KeyValueCoding/KeyValueObserving.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// An entry of a language list: an identifier and the name a user reads.
class Entry : public KeyValueCoding
{
public:
    // Declares classKeyValueTable, which is defined at the end of the file. The bindings find
    // identifier and displayName through that table.
    STV_KEY_VALUE_CODING(Entry)
    explicit Entry(const QString& identifier, const QString& displayName)
        : m_identifier(identifier)
        , m_displayName(displayName)
    {
    }
    QString identifier() const { return m_identifier; }
    QString displayName() const { return m_displayName; }
    // Differs from the display name on purpose of the checks: a title taken from the description
    // would read "de" and not "German".
    QString description() const override { return m_identifier; }

private:
    QString m_identifier;
    QString m_displayName;
};

// A pop-up with the bindings of a language field, all to one controller.
struct BoundPopUp
{
    BoundPopUp()
    {
        controller->setContent({kvcVariant(std::make_shared<Entry>(QStringLiteral("de"), QStringLiteral("German"))),
                                kvcVariant(std::make_shared<Entry>(QStringLiteral("fr"), QStringLiteral("French")))});
        // Selected before anything is bound, so the pop-up can show index 1 only if binding also
        // takes over the current value.
        controller->setSelectionIndex(1);
        TRVBindingInfo options;
        options.hasOptions = true;
        options.multipleValuesPlaceholder = QStringLiteral("Multiple Values");
        options.allowsEditingMultipleValuesSelection = true;
        const QVariant observed = kvcVariant(controller);
        // The three lists go in first and the index last, when the items it points into are there.
        popUp->bind(PopUpButton::contentBinding, observed, QStringLiteral("arrangedObjects"), options);
        // "self" yields the entries themselves, which become the items' represented objects, while
        // the displayName path below yields the titles.
        popUp->bind(PopUpButton::contentObjectsBinding, observed, QStringLiteral("arrangedObjects.self"));
        popUp->bind(PopUpButton::contentValuesBinding, observed, QStringLiteral("arrangedObjects.displayName"));
        popUp->bind(PopUpButton::selectedIndexBinding, observed, QStringLiteral("selectionIndex"), options);
    }

    QStringList titles() const { return popUp->popUpButtonCell()->itemTitles(); }

    // Declared before the pop-up and therefore destroyed after it, so the observed controller
    // outlives the bindings.
    std::shared_ptr<ArrayController> controller = std::make_shared<ArrayController>();
    std::unique_ptr<PopUpButton> popUp = std::make_unique<PopUpButton>();
};

// A pop-up that adds a binding of its own.
class Themed : public PopUpButton
{
public:
    // Declares classExposedBindings for this class; its definition at the end of the file adds the
    // name.
    STV_EXPOSED_BINDINGS(Themed)
};

// The user opens the menu and chooses an item.
void choose(PopUpButton& popUp, int index)
{
    // Makes the pop-up large enough for the press at (60, 10) to land inside it.
    popUp.resize(126, 21);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(60, 10), popUp.mapToGlobal(QPointF(60, 10)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&popUp, &press);
    // A failed assertion leaves this helper but not the test that called it.
    ASSERT_TRUE(popUp.openMenu());
    popUp.openMenu()->actions().at(index)->trigger();
    popUp.openMenu()->close();
    // Deferred deletion otherwise waits for an event loop, and the test runs none. Without this
    // the old menu could still be there at the next choice.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);   // the closed menu goes
}

TEST(PopUpButtonBindings, ItemsAndSelectionFollowTheController)
{
    BoundPopUp bound;
    EXPECT_EQ(bound.titles(), (QStringList{QStringLiteral("German"), QStringLiteral("French")}));
    EXPECT_EQ(bound.popUp->popUpButtonCell()->itemAtIndex(0).representedObject,
              bound.controller->arrangedObjects().at(0));
    EXPECT_EQ(bound.popUp->selectedIndex(), 1);

    const QVariant italian = kvcVariant(std::make_shared<Entry>(QStringLiteral("it"), QStringLiteral("Italian")));
    // The new entry goes between German and French, so index 1 now stands for Italian.
    bound.controller->insertObjectAtArrangedObjectIndex(italian, 1);
    EXPECT_EQ(bound.titles(),
              (QStringList{QStringLiteral("German"), QStringLiteral("Italian"), QStringLiteral("French")}));
    EXPECT_EQ(bound.popUp->popUpButtonCell()->itemAtIndex(1).representedObject, italian);
    EXPECT_EQ(bound.popUp->selectedIndex(), 1);

    // Leaves Italian and French, so index 1 means French again.
    bound.controller->removeObjectAtArrangedObjectIndex(0);
    bound.controller->setSelectionIndex(1);
    EXPECT_EQ(bound.titles(), (QStringList{QStringLiteral("Italian"), QStringLiteral("French")}));
    EXPECT_EQ(bound.popUp->popUpButtonCell()->titleOfSelectedItem(), QStringLiteral("French"));

    // An empty selection reaches the pop-up as -1.
    bound.controller->setSelectionIndexes({});
    EXPECT_EQ(bound.popUp->selectedIndex(), -1);
    bound.controller->setContent({});
    EXPECT_TRUE(bound.titles().isEmpty());
}

TEST(PopUpButtonBindings, ChoosingAnItemWritesTheIndexBackThenSendsTheAction)
{
    BoundPopUp bound;
    QSignalSpy actions(bound.popUp.get(), &Control::actionSent);
    // Neither an index nor the -1 for no selection, so the value still shows if the handler never
    // ran.
    qsizetype selectionSeenByAction = -2;
    // Reads the controller while the action is being sent. Seeing 0 there proves that the index
    // was written back first; a check after the choice could not tell the order.
    QObject::connect(bound.popUp.get(), &Control::actionSent,
                     [&] { selectionSeenByAction = bound.controller->selectionIndex(); });
    choose(*bound.popUp, 0);
    EXPECT_EQ(bound.controller->selectionIndex(), 0);
    EXPECT_EQ(selectionSeenByAction, 0);
    EXPECT_EQ(actions.count(), 1);

    // Unbound, neither direction acts.
    bound.popUp->unbind(PopUpButton::selectedIndexBinding);
    bound.controller->setSelectionIndex(1);
    EXPECT_EQ(bound.popUp->selectedIndex(), 0);
    // The choice still sends its action, but the controller keeps the 1 it was given, as nothing
    // is written back any more.
    choose(*bound.popUp, 0);
    EXPECT_EQ(bound.controller->selectionIndex(), 1);
    EXPECT_EQ(actions.count(), 2);
    bound.popUp->unbind(PopUpButton::contentBinding);
    bound.popUp->unbind(PopUpButton::contentObjectsBinding);
    bound.popUp->unbind(PopUpButton::contentValuesBinding);
    // With the three content bindings gone, emptying the controller leaves the two items in place.
    bound.controller->setContent({});
    EXPECT_EQ(bound.titles().size(), 2);
}

TEST(PopUpButtonBindings, EachContentListFillsWhatItGives)
{
    const QVariantList objects = {QStringLiteral("de"), QStringLiteral("fr")};
    const QVariantList values = {QStringLiteral("German"), QStringLiteral("French")};
    const struct
    {
        const char* name;
        QVariant content, contentObjects, contentValues;   // invalid: not given
        QStringList titles;
        QVariantList representedObjects;
    } rows[] = {
        {"content alone: descriptions as titles", objects, {}, {}, {"de", "fr"}, objects},
        {"values alone", {}, {}, values, {"German", "French"}, values},
        {"objects and values", {}, objects, values, {"German", "French"}, objects},
        {"a marker as content: no items", BindingMarkers::noSelectionMarker(), {}, values, {}, {}},
    };
    // The values are set under the binding names as keys, so the rows test the pop-up alone. An
    // invalid QVariant skips its list, which is not the same as setting an empty one.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PopUpButton popUp;
        if (row.content.isValid())
            popUp.setValueForKey(row.content, PopUpButton::contentBinding);
        if (row.contentObjects.isValid())
            popUp.setValueForKey(row.contentObjects, PopUpButton::contentObjectsBinding);
        if (row.contentValues.isValid())
            popUp.setValueForKey(row.contentValues, PopUpButton::contentValuesBinding);
        EXPECT_EQ(popUp.popUpButtonCell()->itemTitles(), row.titles);
        QVariantList represented;
        for (const PopUpButtonCell::MenuItem& item : popUp.popUpButtonCell()->itemArray())
            represented.append(item.representedObject);
        EXPECT_EQ(represented, row.representedObjects);
        // A pop-up with items starts on the first one, and one without items has no selection.
        EXPECT_EQ(popUp.selectedIndex(), row.titles.isEmpty() ? -1 : 0);
    }
}

TEST(PopUpButtonBindings, AMarkerOrPlaceholderSelectsNothing)
{
    PopUpButton popUp;
    popUp.setValueForKey(QVariantList{1, 2}, PopUpButton::contentBinding);
    for (const QVariant& value :
         {BindingMarkers::multipleValuesMarker(), QVariant(QStringLiteral("Multiple Values")), QVariant(5)}) {
        // Goes back to a valid index first, so that -1 has to come from the value under test and
        // not from the round before. The last value, 5, is a number but lies beyond the two items.
        popUp.setValueForKey(0, PopUpButton::selectedIndexBinding);
        popUp.setValueForKey(value, PopUpButton::selectedIndexBinding);
        EXPECT_EQ(popUp.selectedIndex(), -1) << qPrintable(KeyValue::description(value));
    }
}

TEST(PopUpButtonBindings, ExposesItsBindingsToSubclassesToo)
{
    const QStringList contentBindings = {QStringLiteral("content"), QStringLiteral("contentObjects"),
                                         QStringLiteral("contentValues"), QStringLiteral("selectedIndex")};
    EXPECT_EQ(PopUpButton().exposedBindings(), contentBindings);
    // The inherited names come first and the subclass's own name follows, so the order is part of
    // the check.
    EXPECT_EQ(Themed().exposedBindings(), contentBindings + QStringList{QStringLiteral("isActive")});
    EXPECT_TRUE(Themed::classExposedBindings().contains(QStringLiteral("selectedIndex")));
    // The base class still exposes nothing, so the subclasses' names have not leaked into its
    // list.
    EXPECT_TRUE(TRVBindable::classExposedBindings().names().isEmpty());
}

TEST(PopUpButtonBindings, ADestroyedPopUpLeavesNothingBehind)
{
    // Under the address sanitizer a call into a destroyed pop-up shows as a report.
    BoundPopUp bound;
    // Destroys the pop-up while it is still bound and the controller lives on.
    bound.popUp.reset();
    EXPECT_EQ(KeyValueObserving::observationCount(*bound.controller), 0);
    // Changes the content once more, so that an observer left behind would be called.
    bound.controller->setContent({});
}

} // namespace

// Built on the first call and kept for the life of the program. It starts from the base class's
// table, and its keys are read-only, as Entry has no setters. The names have to match the key
// paths used in the bindings.
const KeyValueTable& Entry::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Entry>(KeyValueCoding::classKeyValueTable())
                                           .readOnlyKey(QStringLiteral("identifier"), &Entry::identifier)
                                           .readOnlyKey(QStringLiteral("displayName"), &Entry::displayName)
                                           .build();
    return table;
}

const ExposedBindings& Themed::classExposedBindings()
{
    // Passing the parent's list is what makes a Themed accept the pop-up's own bindings as well as
    // isActive.
    static const ExposedBindings exposed(PopUpButton::classExposedBindings(), {QStringLiteral("isActive")});
    return exposed;
}
