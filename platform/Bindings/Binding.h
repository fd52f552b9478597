#pragma once

#include "Bindings/Bindable.h"
#include "KeyValueCoding/KeyValueObserving.h"

#include <utility>
#include <vector>

// The bindings of one object: each binding name ("value", "isEnabled") tied to a key path of an
// observed object, until unbind. A control holds one and answers infoForBinding through it, so the
// write-back of a user's change (propagateValueForBinding) finds the bound key path.
//
// Given the bound object, a binding follows the model: it delivers the bound value at once and
// again after every change of the key path, through the bound object's key-value setter for the
// binding's name (so "isEnabled" reaches setIsEnabled). Without one, the owner reads boundValue
// when it refreshes. The bound object holds its Binding, which unbinds everything when destroyed.
class Binding : public TRVBindable, public KeyValueObserver
{
public:
    static inline const QString valueBinding = QStringLiteral("value");

    Binding() = default;
    explicit Binding(KeyValueCoding* boundObject) : m_boundObject(boundObject) {}
    ~Binding() override;

    void bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
              const TRVBindingInfo& options = {});
    void unbind(const QString& binding);
    bool isBound(const QString& binding) const { return findBinding(binding) != m_bindings.cend(); }
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override;

    // The bound key path's value, through the binding's transformer, or a marker (BindingMarker) as
    // the controller answered it (the placeholder instead of multiple values, when the binding has
    // one); the not-applicable marker when the path cannot be read. Nothing for an unbound name.
    std::optional<QVariant> boundValue(const QString& binding) const;
    // False while the bound selection has multiple values and the options do not allow editing them.
    bool allowsEditing(const QString& binding) const;
    // A platform control's write-back of a user's change (the kit's views use
    // propagateValueForBinding): through the transformer's reverse transformation, into the bound
    // key path. A transformer without one leaves the value as it is; a key the model lacks is
    // logged. Nothing for an unbound name.
    void setBoundValue(const QVariant& value, const QString& binding);

    void observeValueForKeyPath(const QString& keyPath, KeyValueCoding* object, const KeyValueChange& change,
                                void* context) override;

private:
    // An object has a handful of bindings: a list, in the order they were made, holds them in far
    // less room than a hash table would.
    using BindingList = std::vector<std::pair<QString, TRVBindingInfo>>;

    BindingList::const_iterator findBinding(const QString& binding) const;
    void deliver(const QString& binding);

    KeyValueCoding* m_boundObject = nullptr;
    BindingList m_bindings;
};
