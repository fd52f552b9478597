/*
 * Looks up binding names along a chain of per-class lists that ends at a list without a base.
 */
#include "Bindings/ExposedBindings.h"

#include "Bindings/Bindable.h"

// Only the address of base is kept, so base must outlive this object; function-local statics do.
ExposedBindings::ExposedBindings(const ExposedBindings& base, const QStringList& names)
    : m_base(&base)
{
    for (const QString& name : names)
        if (!m_names.contains(name))
            m_names.append(name);
}

QStringList ExposedBindings::names() const
{
    QStringList names = m_base ? m_base->names() : QStringList();
    // A redeclared name keeps its inherited place: base {a, b} with own {b, c} gives a, b, c.
    for (const QString& name : m_names)
        if (!names.contains(name))
            names.append(name);
    return names;
}

bool ExposedBindings::contains(const QString& binding) const
{
    for (const ExposedBindings* exposed = this; exposed; exposed = exposed->m_base)
        if (exposed->m_names.contains(binding))
            return true;
    return false;
}

const ExposedBindings& TRVBindable::classExposedBindings()
{
    static const ExposedBindings none;
    return none;
}
