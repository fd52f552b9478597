/*
 * Checks how an array controller presents a list of model objects through its selection, and how
 * bindings and observers follow it. Two small model classes publish their properties in key-value
 * tables, where the derived one adds a key that the base lacks, so mixed selections can be tested.
 * Values travel by key path from a binding or observer through the controller's selection to the
 * selected objects, and writes take the same way back. Where the objects give no single answer, a
 * marker stands in for the value. Notices are collected by a recorder and compared with the
 * changes made, so the order of the steps within a test matters.
 */
#include "Bindings/ArrayController.h"
#include "Bindings/Binding.h"
#include "Bindings/BindingMarker.h"
#include "KeyValueCoding/KeyValueObserving.h"

#include <QFont>

#include <gtest/gtest.h>

namespace {

// A small model object: a width every part has, a font only some have.
class Part : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Part)
    double width() const { return m_width; }
    // The setter itself notifies nobody. Tests that expect a notice write through setValueForKey
    // instead; direct calls serve to prepare values.
    void setWidth(double width) { m_width = width; }
    double m_width = 0;
};

class Lettered : public Part
{
public:
    STV_KEY_VALUE_CODING(Lettered)
    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    // Tests count on this default: objects left alone share a family name and a size, so changing
    // just one of the two tells the rows apart.
    QFont m_font = QFont(QStringLiteral("DejaVu Sans"), 10);
};

} // namespace

// The table is a function-local static, built on the first call and returned by reference from
// then on. It takes the base class's table as its starting point.
const KeyValueTable& Part::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Part>(KeyValueCoding::classKeyValueTable())
                                           .key(QStringLiteral("width"), &Part::width, &Part::setWidth)
                                           .build();
    return table;
}

// Building on Part's table keeps "width" reachable on a Lettered, while "font" stays unknown to a
// plain Part.
const KeyValueTable& Lettered::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<Lettered>(Part::classKeyValueTable())
                                           .key(QStringLiteral("font"), &Lettered::font, &Lettered::setFont)
                                           .build();
    return table;
}

namespace {

// Content order gives the indexes used by the tests. Several of them set no selection afterwards
// and rely on the whole content being selected once it is set.
std::shared_ptr<ArrayController> controllerOf(const QList<std::shared_ptr<Part>>& parts)
{
    auto controller = std::make_shared<ArrayController>();
    QVariantList content;
    for (const auto& part : parts)
        content.append(kvcVariant(part));
    controller->setContent(content);
    return controller;
}

} // namespace

TEST(ArrayController, SelectionAnswersTheCommonValueOrAMarker)
{
    const auto a = std::make_shared<Lettered>(), b = std::make_shared<Lettered>();
    const auto plain = std::make_shared<Part>();
    const auto larger = std::make_shared<Lettered>(), serif = std::make_shared<Lettered>();
    a->setWidth(2);
    b->setWidth(2);
    larger->setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
    serif->setFont(QFont(QStringLiteral("DejaVu Serif"), 10));
    // Each row is a selection and the answer expected at the end of the key path. Values are
    // compared at the end of the path, not at each key along it: a and larger have different
    // fonts, 10 and 24 points, yet share a display name, so the name is answered. An object
    // without the key outweighs the agreement of the others, wherever it stands in the list.
    const struct
    {
        const char* name;
        QList<std::shared_ptr<Part>> content;
        const char* keyPath;
        QVariant expected;
    } rows[] = {
        {"equal values", {a, b}, "selection.width", 2.0},
        {"path below a key", {a, b}, "selection.font.displayName", QStringLiteral("DejaVu Sans")},
        {"path below differing keys", {a, b, larger, a}, "selection.font.displayName", QStringLiteral("DejaVu Sans")},
        {"path below equal keys, then one differs",
         {a, b, serif},
         "selection.font.displayName",
         BindingMarkers::multipleValuesMarker()},
        {"a key the last object lacks", {a, b, plain}, "selection.font", BindingMarkers::notApplicableMarker()},
        {"a key one object lacks", {a, plain}, "selection.font", BindingMarkers::notApplicableMarker()},
        {"nothing selected", {}, "selection.width", BindingMarkers::noSelectionMarker()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto controller = controllerOf(row.content);
        EXPECT_EQ(controller->valueForKeyPath(QString::fromLatin1(row.keyPath)), row.expected);
    }
    // The same two objects agreed on 2 in the first row; with 2 and 3 the answer turns into the
    // marker.
    b->setWidth(3);
    EXPECT_EQ(controllerOf({a, b})->valueForKeyPath(QStringLiteral("selection.width")),
              BindingMarkers::multipleValuesMarker());
}

TEST(ArrayController, ASetValueReachesEverySelectedObjectThatHasTheKey)
{
    const auto a = std::make_shared<Lettered>(), b = std::make_shared<Lettered>();
    const auto plain = std::make_shared<Part>();
    // The object without a font stands between the two that have one, so a write that stopped at
    // it would miss b.
    const auto controller = controllerOf({a, plain, b});
    const QFont chosen(QStringLiteral("DejaVu Serif"), 12);
    // The missing key is skipped without an exception, although reading this same path would
    // answer the not-applicable marker.
    EXPECT_NO_THROW(controller->setValueForKeyPath(QVariant::fromValue(chosen), QStringLiteral("selection.font")));
    controller->setValueForKeyPath(4.5, QStringLiteral("selection.width"));
    for (const auto& part : {a, b}) {
        EXPECT_EQ(part->font(), chosen);
        EXPECT_EQ(part->width(), 4.5);
    }
    EXPECT_EQ(plain->width(), 4.5);
}

TEST(ArrayController, SelectionIndexesChooseWhatTheProxyReadsAndWrites)
{
    const auto a = std::make_shared<Part>(), b = std::make_shared<Part>();
    const auto controller = controllerOf({a, b});
    // Index 7 lies beyond the two objects and is dropped, leaving just b selected: the write must
    // change b and leave a at 0.
    controller->setSelectionIndexes({1, 7});
    controller->setValueForKeyPath(1.0, QStringLiteral("selection.width"));
    EXPECT_EQ(a->width(), 0);
    EXPECT_EQ(b->width(), 1);
    EXPECT_EQ(controller->selectionIndexes(), QList<qsizetype>{1});
}

TEST(Binding, AnswersItsInfoAndValueUntilUnbound)
{
    const auto part = std::make_shared<Part>();
    part->setWidth(7);
    const auto controller = controllerOf({part});
    Binding binding;
    binding.bind(Binding::valueBinding, kvcVariant(controller), QStringLiteral("selection.width"));
    const std::optional<TRVBindingInfo> info = binding.infoForBinding(Binding::valueBinding);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->observedKeyPath, QStringLiteral("selection.width"));
    EXPECT_EQ(binding.boundValue(Binding::valueBinding), QVariant(7.0));
    // No Part has the key "colour". Binding to it is accepted, and the value then reads as a
    // marker instead of failing.
    binding.bind(QStringLiteral("enabled"), kvcVariant(controller), QStringLiteral("selection.colour"));
    EXPECT_EQ(binding.boundValue(QStringLiteral("enabled")), BindingMarkers::notApplicableMarker());
    binding.unbind(Binding::valueBinding);
    // After unbinding, both the info and the value answer empty, which differs from a marker: a
    // marker means the binding exists but has no single value.
    EXPECT_FALSE(binding.infoForBinding(Binding::valueBinding));
    EXPECT_FALSE(binding.boundValue(Binding::valueBinding));
}

namespace {

// Stores a copy of each change in order of arrival. It ignores the key path and the object, so
// each recorder here is registered for one path only.
struct ChangeRecorder : KeyValueObserver
{
    void observeValueForKeyPath(const QString&, KeyValueCoding*, const KeyValueChange& change, void*) override
    {
        changes.append(change);
    }
    QList<KeyValueChange> changes;
};

TEST(ArrayController, ArrangedObjectsNotifyTheKindAndIndexesOfEachChange)
{
    const auto controller =
        controllerOf({std::make_shared<Part>(), std::make_shared<Part>(), std::make_shared<Part>()});
    ChangeRecorder recorder;
    controller->addObserver(&recorder, QStringLiteral("arrangedObjects"),
                            KeyValueObservingOptions::New | KeyValueObservingOptions::Old);
    const QVariant inserted = kvcVariant(std::make_shared<Part>());
    const QVariant replacing = kvcVariant(std::make_shared<Part>());
    // Taken before the changes, because the expected old values need the original objects after
    // the controller has let go of them.
    const QVariantList before = controller->arrangedObjects();

    controller->insertObjectAtArrangedObjectIndex(inserted, 1); // four objects now
    // Indexes refer to the array before the removal. With the original objects called p0, p1 and
    // p2, the array is p0, inserted, p1, p2; removing {1, 2} leaves p0, p2, and the old values are
    // inserted and p1 in index order.
    controller->removeObjectsAtArrangedObjectIndexes({1, 2}); // the second and third
    controller->replaceObjectAtArrangedObjectIndex(0, replacing);
    controller->setContent({});

    // An insertion carries no old value and a removal no new one. Setting the content reports no
    // indexes but both complete lists: here from replacing and p2 to an empty list.
    struct Expected
    {
        KeyValueChangeKind kind;
        QList<qsizetype> indexes;
        QVariant oldValue;
        QVariant newValue;
    };
    const QList<Expected> expected = {
        {KeyValueChangeKind::Insertion, {1}, QVariant(), QVariantList{inserted}},
        {KeyValueChangeKind::Removal, {1, 2}, QVariantList{inserted, before.at(1)}, QVariant()},
        {KeyValueChangeKind::Replacement, {0}, QVariantList{before.at(0)}, QVariantList{replacing}},
        {KeyValueChangeKind::Setting, {}, QVariantList{replacing, before.at(2)}, QVariantList{}},
    };
    // The sizes must agree before the loop, which indexes the recorded changes by the expected
    // count.
    ASSERT_EQ(recorder.changes.size(), expected.size());
    for (qsizetype index = 0; index < expected.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(recorder.changes.at(index).kind, expected.at(index).kind);
        EXPECT_EQ(recorder.changes.at(index).indexes, expected.at(index).indexes);
        EXPECT_EQ(recorder.changes.at(index).oldValue, expected.at(index).oldValue);
        EXPECT_EQ(recorder.changes.at(index).newValue, expected.at(index).newValue);
    }
}

TEST(ArrayController, InsertAddAndRemoveKeepTheSelectionOnTheRightObjects)
{
    auto first = std::make_shared<Part>();
    auto second = std::make_shared<Part>();
    auto third = std::make_shared<Part>();
    const auto controller = controllerOf({first, second, third});
    // Adding needs a way to make an object, and none has been given yet; setObjectClass below
    // supplies it.
    EXPECT_FALSE(controller->canAdd());
    // The selection must stay on objects, not on numbers: once index 1 is removed, third moves
    // from 2 to 1 and has to remain selected.
    controller->setSelectionIndexes({0, 2});
    controller->removeObjectAtArrangedObjectIndex(1);
    EXPECT_EQ(controller->selectedObjects(), (QVariantList{kvcVariant(first), kvcVariant(third)}));

    controller->setObjectClass([] { return std::make_shared<Part>(); });
    ChangeRecorder selection;
    // Registered only after the removal, so that the single notice counted below comes from add.
    controller->addObserver(&selection, QStringLiteral("selectedObjects"), KeyValueObservingOptions::New);
    // The new object goes to the end, index 2 of three, and replaces the old selection. Insertion
    // and selection together must send one notice, not one each.
    controller->add();
    ASSERT_TRUE(controller->canAdd());
    EXPECT_EQ(controller->arrangedObjects().size(), 3);
    EXPECT_EQ(controller->selectionIndex(), 2);
    ASSERT_EQ(selection.changes.size(), 1);
    EXPECT_EQ(selection.changes.at(0).newValue, QVariantList{controller->arrangedObjects().at(2)});
    EXPECT_NE(kvcObjectAs<Part>(controller->arrangedObjects().at(2)), nullptr);

    controller->setSelectionIndexes({});
    EXPECT_FALSE(controller->canRemove());
}

TEST(ArrayController, ContentFollowsABoundKeyPath)
{
    const auto owner = std::make_shared<ArrayController>();
    owner->setContent({1, 2});
    const auto controller = std::make_shared<ArrayController>();
    // Binding copies the current value at once, and later changes of the owner's array follow
    // without another call.
    controller->bindContent(kvcVariant(owner), QStringLiteral("arrangedObjects"));
    EXPECT_EQ(controller->content(), (QVariantList{1, 2}));
    owner->insertObjectAtArrangedObjectIndex(3, 2);
    EXPECT_EQ(controller->content(), (QVariantList{1, 2, 3}));
    // Unbinding keeps the last content instead of clearing it, so emptying the owner afterwards
    // has no effect here.
    controller->unbindContent();
    owner->setContent({});
    EXPECT_EQ(controller->content(), (QVariantList{1, 2, 3}));
}

TEST(ArrayController, SelectionFollowsChangesInsideTheSelectedObjects)
{
    const auto a = std::make_shared<Part>(), b = std::make_shared<Part>(), c = std::make_shared<Part>();
    const auto replacing = std::make_shared<Part>();
    a->setWidth(2);
    b->setWidth(2);
    c->setWidth(7);
    replacing->setWidth(5);
    const auto controller = controllerOf({a, b, c});
    controller->setSelectionIndexes({0, 1});
    ChangeRecorder recorder;
    controller->addObserver(&recorder, QStringLiteral("selection.width"), KeyValueObservingOptions::New);
    // Returns the change as a closure, so that it runs in its step and not while the table is
    // built. It goes through setValueForKey because the plain setter sends no notice.
    const auto setWidth = [](const std::shared_ptr<Part>& part, double width) {
        return [part, width] { part->setValueForKey(width, QStringLiteral("width")); };
    };
    // The steps build on each other and cannot be reordered. Widths start at 2, 2 and 7 with the
    // first two selected: a at 3 against b at 2 gives the marker, b at 3 gives 3. Then c becomes 8
    // unseen, and selecting it reports 8. Once replaced or deselected, an object must no longer
    // cause a notice.
    const struct
    {
        const char* name;
        std::function<void()> change;
        QVariant notified; // invalid: no notice
    } steps[] = {
        {"one selected object changes", setWidth(a, 3), BindingMarkers::multipleValuesMarker()},
        {"the other one follows", setWidth(b, 3), 3.0},
        {"an object outside the selection changes", setWidth(c, 8), {}},
        {"the selection moves", [&] { controller->setSelectionIndexes({2}); }, 8.0},
        {"an object no longer selected changes", setWidth(a, 1), {}},
        {"the selected object is replaced",
         [&] { controller->replaceObjectAtArrangedObjectIndex(2, kvcVariant(replacing)); }, 5.0},
        {"the replacing object changes", setWidth(replacing, 6), 6.0},
        {"the replaced object changes", setWidth(c, 9), {}},
        {"nothing is selected", [&] { controller->setSelectionIndexes({}); }, BindingMarkers::noSelectionMarker()},
        {"a former selection changes", setWidth(replacing, 4), {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const qsizetype before = recorder.changes.size();
        step.change();
        if (!step.notified.isValid()) {
            EXPECT_EQ(recorder.changes.size(), before);
            continue;
        }
        // Exactly one notice is allowed per step: a second one, say for the old selection going
        // and the new one coming, would fail here.
        ASSERT_EQ(recorder.changes.size(), before + 1);
        EXPECT_EQ(recorder.changes.last().newValue, step.notified);
    }
    // With the observer removed, no observation may remain on objects selected now or earlier,
    // including the one that was replaced.
    controller->removeObserver(&recorder, QStringLiteral("selection.width"));
    for (const auto& part : {a, b, c, replacing})
        EXPECT_EQ(KeyValueObserving::observationCount(*part), 0);
}

TEST(ArrayController, ADestroyedObserverOrControllerLeavesTheSelectedObjectsUnobserved)
{
    // Under the address sanitizer a call into a destroyed observer or proxy shows as a report.
    const auto part = std::make_shared<Part>();
    const auto controller = controllerOf({part});
    {
        // The recorder goes out of scope without removeObserver, so its destruction alone has to
        // end the chain down to the part.
        ChangeRecorder gone;
        controller->addObserver(&gone, QStringLiteral("selection.width"), KeyValueObservingOptions::New);
    }
    EXPECT_EQ(KeyValueObserving::observationCount(*part), 0);
    part->setValueForKey(1.0, QStringLiteral("width"));

    // Now the other way round: the controller dies first, while the observer and the observed part
    // live on.
    ChangeRecorder recorder;
    {
        const auto shortLived = controllerOf({part});
        shortLived->addObserver(&recorder, QStringLiteral("selection.width"), KeyValueObservingOptions::New);
    }
    EXPECT_EQ(KeyValueObserving::observationCount(*part), 0);
    part->setValueForKey(2.0, QStringLiteral("width"));
    // The list is empty for two reasons: registering with New alone sends no initial notice, and
    // the write comes after the controller is gone.
    EXPECT_TRUE(recorder.changes.isEmpty());
}

// Shows a width doubled; reads it back halved when reversible.
class Doubling : public ValueTransformer
{
public:
    explicit Doubling(bool reversible)
        : m_reversible(reversible)
    {
    }
    QVariant transformedValue(const QVariant& value) const override { return value.toDouble() * 2; }
    QVariant reverseTransformedValue(const QVariant& value) const override { return value.toDouble() / 2; }
    // The reverse function halves whatever this answers, so the flag alone tells the binding
    // whether to use it.
    bool allowsReverseTransformation() const override { return m_reversible; }

private:
    bool m_reversible;
};

TEST(Binding, OptionsTransformByNameAndStandInForMultipleValues)
{
    const auto a = std::make_shared<Part>(), b = std::make_shared<Part>();
    a->setWidth(1);
    b->setWidth(1);
    const auto controller = controllerOf({a, b});
    const QString name = QStringLiteral("ArrayControllerTestDoubling");
    TRVBindingInfo options;
    options.hasOptions = true;
    options.valueTransformerName = name;
    options.multipleValuesPlaceholder = QStringLiteral("Multiple Values");
    options.allowsEditingMultipleValuesSelection = false;
    Binding binding;
    // Bound before a transformer is registered under the name, so the name has to be looked up
    // when a value passes through, not when binding.
    binding.bind(Binding::valueBinding, kvcVariant(controller), QStringLiteral("selection.width"), options);

    ValueTransformer::setValueTransformerForName(std::make_shared<Doubling>(true), name);
    EXPECT_EQ(binding.boundValue(Binding::valueBinding), QVariant(2.0));
    // The write runs through the reverse transform, 6 / 2 = 3, and reaches both selected objects.
    binding.setBoundValue(6.0, Binding::valueBinding); // a platform control's write-back
    EXPECT_EQ(a->width(), 3);
    EXPECT_EQ(b->width(), 3);
    // Editing stays allowed although multiple-value editing is switched off, because both widths
    // are 3 and count as one value.
    EXPECT_TRUE(binding.allowsEditing(Binding::valueBinding));

    // Registering again under the same name also changes the existing binding. Its reverse would
    // turn 8 into 4, so a width of 8 shows that the flag was respected.
    ValueTransformer::setValueTransformerForName(std::make_shared<Doubling>(false), name);
    binding.setBoundValue(8.0, Binding::valueBinding); // no reverse: stored as given
    EXPECT_EQ(a->width(), 8);

    // Widths of 8 and 2 now differ. The placeholder comes back as given, without passing through
    // the doubling, and editing is refused.
    b->setWidth(2);
    EXPECT_EQ(binding.boundValue(Binding::valueBinding), QVariant(QStringLiteral("Multiple Values")));
    EXPECT_FALSE(binding.allowsEditing(Binding::valueBinding));
    // The registry is reached by a static call and is not tied to this test, so the name's entry
    // is replaced with null at the end.
    ValueTransformer::setValueTransformerForName(nullptr, name);
}

} // namespace
