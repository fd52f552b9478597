/*
 * Supplies the key-value coded model that inspector tests bind their fields to; reads and writes
 * by key go through its table to plain members.
 */
#pragma once

#include "KeyValueCoding/KeyValueCoding.h"

#include <QVariant>

// A model object with one value of any kind under "value", for binding fields to.
class InspectorTestModel : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(InspectorTestModel)

    QVariant value() const { return m_value; }
    void setValue(const QVariant& value) { m_value = value; }
    bool isValid() const { return m_isValid; }
    void setValid(bool isValid) { m_isValid = isValid; }
    QVariant kind() const { return m_kind; }
    void setKind(const QVariant& kind) { m_kind = kind; }

private:
    QVariant m_value;
    // A model counts as valid until a test says otherwise.
    bool m_isValid = true;
    QVariant m_kind;
};

// Inline because the definition sits in a header, which several test files may include. The table
// is built once, on the first call.
inline const KeyValueTable& InspectorTestModel::classKeyValueTable()
{
    using M = InspectorTestModel;
    static const KeyValueTable table = KeyValueTable::Builder<M>(KeyValueCoding::classKeyValueTable())
                                           .key(QStringLiteral("value"), &M::value, &M::setValue)
                                           .key(QStringLiteral("isValid"), &M::isValid, &M::setValid)
                                           .key(QStringLiteral("kind"), &M::kind, &M::setKind)
                                           .build();
    return table;
}
