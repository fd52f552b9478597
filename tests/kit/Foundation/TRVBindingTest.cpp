/*
 * Binds a small view to a small model and checks that values travel both ways, that dependent keys
 * are announced and that nothing is delivered after an unbind or a destruction. A change made
 * through setValueForKey on the model reaches the bound view's setter, passing a transformer on
 * the way if there is one. In the other direction the view's value is propagated back through the
 * reverse transformation. The markers that stand in for special values are tested separately.
 */
#include "Bindings/Binding.h"
#include "Bindings/BindingMarker.h"
#include "KeyValueCoding/KeyValueObserving.h"

#include "TRVNSObject_Extension.h"

#include <gtest/gtest.h>

namespace {

// A model with a number, and a chooser whose selected object follows its selection index.
class Model : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(Model)
    double amount() const { return m_amount; }
    // Stores the number and tells nobody. The tests therefore change the model through
    // setValueForKey, which is what observers and bindings hear about.
    void setAmount(double amount) { m_amount = amount; }
    bool locked() const { return m_locked; }
    void setLocked(bool locked) { m_locked = locked; }
    int selectionIndex() const { return m_selectionIndex; }
    void setSelectionIndex(int index) { m_selectionIndex = index; }
    // value() returns an empty string for an index outside the list, so any selection index is
    // allowed.
    QString selectedObject() const { return QStringList{QStringLiteral("de"), QStringLiteral("fr")}.value(m_selectionIndex); }
    // Declares that selectedObject changes along with selectionIndex. Without it, observers of
    // selectedObject would hear nothing, as that key has no setter of its own.
    QStringList keyPathsForValuesAffectingValueForKey(const QString& key) const override
    {
        return key == QStringLiteral("selectedObject") ? QStringList{QStringLiteral("selectionIndex")} : QStringList{};
    }

private:
    double m_amount = 1;
    bool m_locked = false;
    int m_selectionIndex = 0;
};

// A view with the bindings "value" and "isEnabled", holding its Binding.
class BindingField : public KeyValueCoding, public TRVBindable
{
public:
    STV_KEY_VALUE_CODING(BindingField)
    QVariant value() const { return m_value; }
    // Counts every call, even one with an unchanged value, so a test can tell a repeated delivery
    // from none.
    void setValue(const QVariant& value) { m_value = value; ++deliveries; }
    bool isEnabled() const { return m_enabled; }
    void setIsEnabled(bool enabled) { m_enabled = enabled; }
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override { return bindings.infoForBinding(binding); }

    QVariant m_value;
    bool m_enabled = true;
    int deliveries = 0;
    // Declared last and so destroyed first, while the values that a binding may still set are
    // alive.
    Binding bindings{this};
};

// Shows an amount in percent and reads percent back.
class PercentTransformer : public ValueTransformer
{
public:
    QVariant transformedValue(const QVariant& value) const override { return value.toDouble() * 100; }
    // Must undo transformedValue exactly: 0.25 is shown as 25, and an entered 50 is stored as 0.5.
    QVariant reverseTransformedValue(const QVariant& value) const override { return value.toDouble() / 100; }
    bool allowsReverseTransformation() const override { return true; }
};

struct Recorder : KeyValueObserver
{
    void observeValueForKeyPath(const QString&, KeyValueCoding*, const KeyValueChange& change, void*) override
    {
        changes.append(change);
    }
    QList<KeyValueChange> changes;
};

} // namespace

const KeyValueTable& Model::classKeyValueTable()
{
    // Built on the first call and shared by all instances. It starts from the base class's table,
    // so inherited keys stay reachable.
    static const KeyValueTable table = KeyValueTable::Builder<Model>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("amount"), &Model::amount, &Model::setAmount)
        .key(QStringLiteral("locked"), &Model::locked, &Model::setLocked)
        .key(QStringLiteral("selectionIndex"), &Model::selectionIndex, &Model::setSelectionIndex)
        .readOnlyKey(QStringLiteral("selectedObject"), &Model::selectedObject)
        .build();
    return table;
}

const KeyValueTable& BindingField::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<BindingField>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("value"), &BindingField::value, &BindingField::setValue)
        .key(QStringLiteral("isEnabled"), &BindingField::isEnabled, &BindingField::setIsEnabled)
        .build();
    return table;
}

namespace {

TEST(Binding, BoundViewFollowsTheModelAndWritesBackThroughTheTransformer)
{
    const auto model = std::make_shared<Model>();
    BindingField field;
    TRVBindingInfo options;
    options.hasOptions = true;
    options.valueTransformer = std::make_shared<PercentTransformer>();
    field.bindings.bind(Binding::valueBinding, kvcVariant(model), QStringLiteral("amount"), options);
    // Binding delivers at once: the model's initial amount of 1 arrives as 100 without any change
    // being made.
    EXPECT_EQ(field.value(), QVariant(100.0));
    model->setValueForKey(0.25, QStringLiteral("amount"));
    EXPECT_EQ(field.value(), QVariant(25.0));

    // The 50 goes back as 0.5, and the field then shows 50 again, so the value is not transformed
    // twice.
    TRVNSObjectExtension::propagateValueForBinding(field, 50.0, Binding::valueBinding);
    EXPECT_EQ(model->amount(), 0.5);
    EXPECT_EQ(field.value(), QVariant(50.0));

    field.bindings.unbind(Binding::valueBinding);
    // After the unbind neither direction may work: the count stays put when the model changes to
    // 0.75, and the propagated 10 does not replace that amount.
    const int deliveries = field.deliveries;
    model->setValueForKey(0.75, QStringLiteral("amount"));
    TRVNSObjectExtension::propagateValueForBinding(field, 10.0, Binding::valueBinding);
    EXPECT_EQ(field.deliveries, deliveries);
    EXPECT_EQ(model->amount(), 0.75);
}

TEST(Binding, BindingNamesReachTheSettersOfTheSameName)
{
    const auto model = std::make_shared<Model>();
    BindingField field;
    field.bindings.bind(QStringLiteral("isEnabled"), kvcVariant(model), QStringLiteral("locked"));
    // The field starts enabled and the model unlocked, so false here can only have come from the
    // binding.
    EXPECT_FALSE(field.isEnabled());
    model->setValueForKey(true, QStringLiteral("locked"));
    EXPECT_TRUE(field.isEnabled());
}

TEST(Binding, DestroyedViewOrModelLeavesNothingBehind)
{
    // Under the address sanitizer a call into a destroyed view shows as a report.
    const auto model = std::make_shared<Model>();
    {
        BindingField field;
        field.bindings.bind(Binding::valueBinding, kvcVariant(model), QStringLiteral("amount"));
    }
    // The field went out of scope while still bound, and its observation has to go with it. The
    // change that follows would otherwise call into the destroyed field.
    EXPECT_EQ(KeyValueObserving::observationCount(*model), 0);
    model->setValueForKey(2.0, QStringLiteral("amount"));

    BindingField field;
    {
        // The reverse case: the model goes first, after an unbind, and the field outlives it.
        auto shortLived = std::make_shared<Model>();
        field.bindings.bind(Binding::valueBinding, kvcVariant(shortLived), QStringLiteral("amount"));
        field.bindings.unbind(Binding::valueBinding);
    }
    Recorder recorder;
    {
        // This model is destroyed with its observer still registered. The recorder is declared
        // outside the block so that it can be checked afterwards, and the destruction must not
        // reach it as a change.
        Model observed;
        observed.addObserver(&recorder, QStringLiteral("amount"), KeyValueObservingOptions::New);
    }
    EXPECT_TRUE(recorder.changes.isEmpty());
}

TEST(Binding, SelectedObjectFollowsSelectionIndex)
{
    const auto model = std::make_shared<Model>();
    Recorder recorder;
    model->addObserver(&recorder, QStringLiteral("selectedObject"), KeyValueObservingOptions::New);
    model->setValueForKey(1, QStringLiteral("selectionIndex"));
    // One change to the index gives exactly one change of the dependent key, already carrying the
    // new object, "fr" at index 1.
    ASSERT_EQ(recorder.changes.size(), 1);
    EXPECT_EQ(recorder.changes.at(0).newValue, QVariant(QStringLiteral("fr")));
}

TEST(BindingMarkers, FourMarkersAreToldApart)
{
    const QVariantList markers = {BindingMarkers::multipleValuesMarker(), BindingMarkers::noSelectionMarker(),
                                  BindingMarkers::notApplicableMarker(), BindingMarkers::nullMarker()};
    for (qsizetype one = 0; one < markers.size(); ++one) {
        EXPECT_TRUE(BindingMarkers::isMarker(markers.at(one)));
        // Compares each marker with all four, itself included, so equality must hold on the
        // diagonal and nowhere else.
        for (qsizetype other = 0; other < markers.size(); ++other)
            EXPECT_EQ(markers.at(one) == markers.at(other), one == other) << one << " " << other;
        EXPECT_NE(markers.at(one), QVariant());
    }
    // A list that contains a marker is not a marker itself, so ordinary list values are not
    // mistaken for one.
    const QVariant listOfNull = QVariantList{BindingMarkers::nullMarker()};
    EXPECT_NE(listOfNull, BindingMarkers::nullMarker());
    EXPECT_FALSE(BindingMarkers::isMarker(listOfNull));
}

} // namespace
