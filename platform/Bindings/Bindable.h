#pragma once

#include "Bindings/ExposedBindings.h"
#include "KeyValueCoding/ValueTransformer.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// What a control knows about one of its bindings: the bound object and key path, and the options
// it was bound with (a transformer, or the name a transformer is registered under).
struct TRVBindingInfo
{
    QVariant observedObject = {};   // kvcVariant(object); null when missing
    QString observedKeyPath = {};   // empty when missing
    bool hasOptions = false;
    std::shared_ptr<ValueTransformer> valueTransformer = {};
    QString valueTransformerName = {};
    // Shown instead of the multiple-values marker when valid.
    QVariant multipleValuesPlaceholder = {};
    // Whether the control stays editable while the selection has multiple values.
    bool allowsEditingMultipleValuesSelection = true;
};

// Implemented by controls whose value is bound to a model key path.
class TRVBindable
{
public:
    virtual ~TRVBindable() = default;
    virtual std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const = 0;

    // None; the base of every class's list.
    static const ExposedBindings& classExposedBindings();
    // The binding names the object's class offers (STV_EXPOSED_BINDINGS answers its class's).
    virtual QStringList exposedBindings() const { return classExposedBindings().names(); }
};
