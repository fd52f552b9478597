#pragma once

#include "Bindings/Bindable.h"

#include <QHash>

// The bindings of one control: each binding name ("value", "enabled") tied to a key path of an
// observed object, until unbind. A control holds one and answers infoForBinding through it, so the
// write-back of a user's change (propagateValueForBinding) finds the bound key path. Reading is for
// the control's refresh: there is no observing, the owner of the controls refreshes them after
// the model reports a change.
class Binding : public TRVBindable
{
public:
    static inline const QString valueBinding = QStringLiteral("value");

    void bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
              const TRVBindingInfo& options = {});
    void unbind(const QString& binding);
    bool isBound(const QString& binding) const { return m_bindings.contains(binding); }
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override;

    // The bound key path's value, through the binding's transformer, or a marker (BindingMarker) as
    // the controller answered it; the not-applicable marker when the path cannot be read. Nothing
    // for an unbound name.
    std::optional<QVariant> boundValue(const QString& binding) const;

private:
    QHash<QString, TRVBindingInfo> m_bindings;
};
