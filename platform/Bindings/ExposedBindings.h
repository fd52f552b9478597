#pragma once

#include <QString>
#include <QStringList>

// The binding names a class offers, given once per class and chained to its base class's, whose
// names the class inherits. A class keeps its list in a function-local static, made on the class's
// first use and then shared by every instance:
//
//     class Field : public KeyValueCoding, public TRVBindable
//     {
//     public:
//         STV_EXPOSED_BINDINGS(Field)
//         …
//     };
//
//     const ExposedBindings& Field::classExposedBindings()   // Field.cpp
//     {
//         static const ExposedBindings exposed(TRVBindable::classExposedBindings(), {QStringLiteral("value")});
//         return exposed;
//     }
class ExposedBindings
{
public:
    ExposedBindings() = default;
    ExposedBindings(const ExposedBindings& base, const QStringList& names);
    ExposedBindings(const ExposedBindings&) = delete;
    ExposedBindings& operator=(const ExposedBindings&) = delete;

    // The base class's names first, then the class's own, each once.
    QStringList names() const;
    bool contains(const QString& binding) const;

private:
    const ExposedBindings* m_base = nullptr;
    QStringList m_names;
};

// Place in the public section of a class derived (directly or not) from TRVBindable; define
// Class::classExposedBindings() in the class's source file.
#define STV_EXPOSED_BINDINGS(Class)                                                            \
    static const ExposedBindings& classExposedBindings();                                      \
    QStringList exposedBindings() const override { return Class::classExposedBindings().names(); }
