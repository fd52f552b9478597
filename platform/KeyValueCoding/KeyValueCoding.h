#pragma once

#include "KeyValueCoding/PlatformException.h"

#include <QHash>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// Key-value coding: an object's values read and written by name, as QVariants, through a key table
// per class. A class's table chains to its base class's table, so a subclass adds keys and keeps
// the ones it inherits. Key paths ("entry.name") walk from object to object; a list answers a key
// with the list of its elements' values. A key that no table knows goes to valueForUndefinedKey /
// setValueForUndefinedKey, which throw "KVO/Undefined Key" unless a class handles such keys itself.
//
// A class with two keys:
//
//     class Label : public KeyValueCoding             // Label.h
//     {
//     public:
//         STV_KEY_VALUE_CODING(Label)
//         QString text() const { return m_text; }
//         void setText(const QString& text) { m_text = text; }
//         double size() const { return m_size; }
//         void setSize(double size) { m_size = size; }
//     private:
//         QString m_text;
//         double m_size = 12;
//     };
//
//     const KeyValueTable& Label::classKeyValueTable()  // Label.cpp
//     {
//         static const KeyValueTable table = KeyValueTable::Builder<Label>(KeyValueCoding::classKeyValueTable())
//             .key(QStringLiteral("text"), &Label::text, &Label::setText)
//             .key(QStringLiteral("size"), &Label::size, &Label::setSize)
//             .build();
//         return table;
//     }
//
//     auto label = std::make_shared<Label>();
//     label->setValueForKey(QStringLiteral("Hello"), QStringLiteral("text"));
//     label->valueForKey(QStringLiteral("size"));     // QVariant(12.0)
//     label->valueForKey(QStringLiteral("colour"));   // throws "KVO/Undefined Key"
//     const QVariant held = kvcVariant(label);        // the object inside a QVariant
//     KeyValue::valueForKeyPath(QVariantList{held}, QStringLiteral("text"));   // QVariantList{"Hello"}
//
// Objects travel inside QVariants only as std::shared_ptr<KeyValueCoding>: wrap them with
// kvcVariant() and unwrap them with kvcObject() / kvcObjectAs<T>(). Getters that answer
// std::shared_ptr<T> or std::vector<std::shared_ptr<T>> of such classes are wrapped that way by the
// table, and setters taking those types unwrap them.
//
// Nil: setting a null QVariant through a setter that takes a number, bool or enum calls
// setNilValueForKey (which throws unless the class overrides it), as the platform does for scalar
// properties; setters taking strings or objects receive the empty value, and setters taking a
// QVariant receive the null variant itself.
class KeyValueTable;
class KeyValueObserver;
enum class KeyValueChangeKind;

class KeyValueCoding
{
public:
    // Drops every observation of the object (KeyValueObserving.h): none outlives it.
    virtual ~KeyValueCoding();

    // The name the class goes by in messages and archives.
    virtual QString className() const = 0;
    // The text "%@" shows for the object.
    virtual QString description() const;

    // The table of the class itself; empty for the base.
    static const KeyValueTable& classKeyValueTable();
    // The table of the object's dynamic class (STV_KEY_VALUE_CODING overrides it).
    virtual const KeyValueTable& keyValueTable() const { return classKeyValueTable(); }

    virtual QVariant valueForKey(const QString& key) const;
    virtual void setValueForKey(const QVariant& value, const QString& key);
    // Virtual so that an object may answer a whole path itself (a controller's selection does).
    virtual QVariant valueForKeyPath(const QString& keyPath) const;
    virtual void setValueForKeyPath(const QVariant& value, const QString& keyPath);

    // Hooks for keys the tables do not know, and for nil set on a number; all throw by default.
    virtual QVariant valueForUndefinedKey(const QString& key) const;
    virtual void setValueForUndefinedKey(const QVariant& value, const QString& key);
    virtual void setNilValueForKey(const QString& key);

    // Observing (defined in KeyValueObserving.cpp; see KeyValueObserving.h).
    void addObserver(KeyValueObserver* observer, const QString& keyPath, unsigned options, void* context = nullptr);
    void removeObserver(KeyValueObserver* observer, const QString& keyPath, void* context = nullptr);
    void willChangeValueForKey(const QString& key);
    void didChangeValueForKey(const QString& key);
    // The indexed forms, for a key whose value is a list: indexes ascending.
    void willChange(KeyValueChangeKind kind, const QList<qsizetype>& indexes, const QString& key);
    void didChange(KeyValueChangeKind kind, const QList<qsizetype>& indexes, const QString& key);
    // Whether setValueForKey notifies for the key by itself; answer false for keys whose setters
    // notify on their own.
    virtual bool automaticallyNotifiesObserversForKey(const QString&) const { return true; }
    // The keys of this object whose changes change the key's value too.
    virtual QStringList keyPathsForValuesAffectingValueForKey(const QString&) const { return {}; }
    // Told by key-value observing, with its lock held, when an observation starts or stops following
    // a key path from this object on (the rest of the observed path, "font.size"). An object that
    // answers for others (a controller's selection) observes them meanwhile; nothing by default.
    // Not called from the object's own destruction.
    virtual void didBeginObservingKeyPath(const QString&) {}
    virtual void didEndObservingKeyPath(const QString&) {}

protected:
    KeyValueCoding() = default;
    KeyValueCoding(const KeyValueCoding&) = default;
    KeyValueCoding& operator=(const KeyValueCoding&) = default;
};

Q_DECLARE_METATYPE(std::shared_ptr<KeyValueCoding>)

// Place in the public section of a class derived (directly or not) from KeyValueCoding; define
// Class::classKeyValueTable() in the class's source file.
#define STV_KEY_VALUE_CODING(Class)                                                            \
    QString className() const override { return QStringLiteral(#Class); }                      \
    static const KeyValueTable& classKeyValueTable();                                          \
    const KeyValueTable& keyValueTable() const override { return Class::classKeyValueTable(); }

QVariant kvcVariant(std::shared_ptr<KeyValueCoding> object);
template <class T>
    requires std::is_base_of_v<KeyValueCoding, T>
QVariant kvcVariant(const std::shared_ptr<T>& object)
{
    return kvcVariant(std::static_pointer_cast<KeyValueCoding>(object));
}
// The object a QVariant made by kvcVariant holds; null for any other QVariant.
std::shared_ptr<KeyValueCoding> kvcSharedObject(const QVariant& value);
KeyValueCoding* kvcObject(const QVariant& value);
template <class T>
std::shared_ptr<T> kvcObjectAs(const QVariant& value)
{
    return std::dynamic_pointer_cast<T>(kvcSharedObject(value));
}

// Key-value coding on any value: objects (kvcVariant), lists and dictionaries.
namespace KeyValue {

// Any value answers "self" with itself (an object only through these functions, which hold it as a
// QVariant); objects answer through their tables; a null value answers
// null; a dictionary answers its entry;
// a font answers "displayName" (the name a user knows its face by);
// a list answers "allValues" (its elements' descriptions joined by one space), "objectAtIndex<N>"
// (element N, or "" when N is out of range; N read as the platform reads an int from text) and
// any other key with the list of its elements' values. Other values throw "KVO/Undefined Key".
QVariant valueForKey(const QVariant& object, const QString& key);
QVariant valueForKeyPath(const QVariant& object, const QString& keyPath);
QVariant listValueForKey(const QVariantList& list, const QString& key);
// Sets on an object, or on every element of a list; nothing for null. Dictionaries and other plain
// values are copies and cannot be changed in place: they throw "KVO/Undefined Key".
void setValueForKey(const QVariant& object, const QVariant& value, const QString& key);
void setValueForKeyPath(const QVariant& object, const QVariant& value, const QString& keyPath);

// The text "%@" shows for a value, objects included.
QString description(const QVariant& value);
// The class name used in messages about a value.
QString className(const QVariant& value);
// The platform's reading of an int from text: leading white space, an optional sign, decimal
// digits up to the first other character; 0 without digits; saturated to the 32-bit range.
qint32 intValue(QStringView text);

} // namespace KeyValue

namespace KeyValueCodingDetail {

template <class T>
struct SharedObject : std::false_type {};
template <class T>
struct SharedObject<std::shared_ptr<T>> : std::bool_constant<std::is_base_of_v<KeyValueCoding, T>> {
    using Element = T;
};
template <class T>
struct SharedObjectVector : std::false_type {};
template <class T>
struct SharedObjectVector<std::vector<std::shared_ptr<T>>> : std::bool_constant<std::is_base_of_v<KeyValueCoding, T>> {
    using Element = T;
};

template <class T>
constexpr bool takesNilAsNilValue = std::is_arithmetic_v<T> || std::is_enum_v<T>;

template <class T>
QVariant toVariant(const T& value)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        return value;
    } else if constexpr (SharedObject<T>::value) {
        return kvcVariant(value);
    } else if constexpr (SharedObjectVector<T>::value) {
        QVariantList list;
        list.reserve(qsizetype(value.size()));
        for (const auto& element : value)
            list.append(kvcVariant(element));
        return list;
    } else {
        return QVariant::fromValue(value);
    }
}

template <class T>
T fromVariant(const QVariant& value)
{
    if constexpr (std::is_same_v<T, QVariant>) {
        return value;
    } else if constexpr (SharedObject<T>::value) {
        return kvcObjectAs<typename SharedObject<T>::Element>(value);
    } else if constexpr (SharedObjectVector<T>::value) {
        T objects;
        for (const QVariant& element : value.toList())
            objects.push_back(kvcObjectAs<typename SharedObjectVector<T>::Element>(element));
        return objects;
    } else if constexpr (std::is_enum_v<T>) {
        return value.metaType() == QMetaType::fromType<T>() ? value.value<T>() : static_cast<T>(value.toLongLong());
    } else {
        return value.value<T>();
    }
}

template <class Setter>
struct MemberSetter : std::false_type {};
template <class C, class A>
struct MemberSetter<void (C::*)(A)> : std::true_type {
    using Argument = std::decay_t<A>;
};
template <class C, class A>
struct MemberSetter<void (C::*)(A) noexcept> : std::true_type {
    using Argument = std::decay_t<A>;
};

} // namespace KeyValueCodingDetail

// The keys of one class: a getter per readable key, a setter per writable key, and the base
// class's table for the keys the class inherits.
class KeyValueTable
{
public:
    using Getter = std::function<QVariant(const KeyValueCoding&)>;
    using Setter = std::function<void(KeyValueCoding&, const QVariant&)>;
    template <class Class>
    class Builder;

    KeyValueTable() = default;

    // Looked up in this table, then in the base tables; null when no table has the key.
    const Getter* getter(const QString& key) const;
    const Setter* setter(const QString& key) const;
    // Every readable key, the base class's first.
    QStringList keys() const;

private:
    const KeyValueTable* m_base = nullptr;
    QHash<QString, Getter> m_getters;
    QHash<QString, Setter> m_setters;
    QStringList m_order;
};

template <class Class>
class KeyValueTable::Builder
{
    static_assert(std::is_base_of_v<KeyValueCoding, Class>);

public:
    explicit Builder(const KeyValueTable& base) { m_table.m_base = &base; }

    // getter: a const member function or a callable taking const Class&.
    template <class Getter>
    Builder& readOnlyKey(const QString& key, Getter getter)
    {
        if (!m_table.m_getters.contains(key))
            m_table.m_order.append(key);
        m_table.m_getters.insert(key, [getter](const KeyValueCoding& object) {
            decltype(auto) value = std::invoke(getter, static_cast<const Class&>(object));
            return KeyValueCodingDetail::toVariant<std::decay_t<decltype(value)>>(value);
        });
        return *this;
    }

    // setter: a member function taking one value, or a callable taking (Class&, const QVariant&).
    template <class Getter, class Setter>
    Builder& key(const QString& key, Getter getter, Setter setter)
    {
        readOnlyKey(key, getter);
        m_table.m_setters.insert(key, makeSetter(key, setter));
        return *this;
    }

    KeyValueTable build() { return std::move(m_table); }

private:
    template <class Setter>
    static KeyValueTable::Setter makeSetter(const QString& key, Setter setter)
    {
        if constexpr (std::is_invocable_v<Setter, Class&, const QVariant&>) {
            return [setter](KeyValueCoding& object, const QVariant& value) {
                std::invoke(setter, static_cast<Class&>(object), value);
            };
        } else {
            static_assert(KeyValueCodingDetail::MemberSetter<Setter>::value,
                          "a setter is a member function taking one value or a callable taking (Class&, const QVariant&)");
            using Argument = typename KeyValueCodingDetail::MemberSetter<Setter>::Argument;
            return [setter, key](KeyValueCoding& object, const QVariant& value) {
                if constexpr (KeyValueCodingDetail::takesNilAsNilValue<Argument>) {
                    if (value.isNull()) {
                        object.setNilValueForKey(key);
                        return;
                    }
                }
                (static_cast<Class&>(object).*setter)(KeyValueCodingDetail::fromVariant<Argument>(value));
            };
        }
    }

    KeyValueTable m_table;
};
