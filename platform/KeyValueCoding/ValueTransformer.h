#pragma once

#include <QString>
#include <QVariant>

#include <memory>

// Converts a value on its way from a model to a control, and back where the transformer allows
// it. Transformers are shared by name through a process-wide registry, as bindings name them.
class ValueTransformer
{
public:
    virtual ~ValueTransformer() = default;

    virtual QVariant transformedValue(const QVariant& value) const = 0;
    // Only called when allowsReverseTransformation() answers true.
    virtual QVariant reverseTransformedValue(const QVariant& value) const { return value; }
    virtual bool allowsReverseTransformation() const { return false; }

    // Thread-safe. Registering under a taken name replaces the transformer; null unregisters.
    static void setValueTransformerForName(std::shared_ptr<ValueTransformer> transformer, const QString& name);
    static std::shared_ptr<ValueTransformer> valueTransformerForName(const QString& name);
};

Q_DECLARE_METATYPE(std::shared_ptr<ValueTransformer>)
