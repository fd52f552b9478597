#pragma once

#include "KeyValueCoding/KeyValueCoding.h"

#include <QList>
#include <QString>
#include <QVariant>

// Key-value observing: an observer registers for a key path of an object and hears of every change
// of the path's value, synchronously on the changing thread. setValueForKey notifies by itself; a
// class's own setters notify through willChangeValueForKey/didChangeValueForKey or their indexed
// forms. A dotted path follows its objects: when an object along the path is replaced, the
// observation moves to the new one. Keys an object names in keyPathsForValuesAffectingValueForKey
// notify the dependent key too.
//
// Links are weak both ways: an observed object or an observer that is destroyed drops its
// observations first, so nothing reaches either afterwards.
//
//     class Watcher : public KeyValueObserver
//     {
//         void observeValueForKeyPath(const QString& keyPath, KeyValueCoding* object,
//                                     const KeyValueChange& change, void* context) override;
//     };
//     label->addObserver(&watcher, QStringLiteral("font.size"), KeyValueObservingOptions::New);
//     label->setValueForKey(QStringLiteral("Hello"), QStringLiteral("text"));
//     label->removeObserver(&watcher, QStringLiteral("font.size"));
namespace KeyValueObservingOptions {
enum : unsigned {
    New = 1,       // the change carries the new value
    Old = 2,       // the change carries the old value
    Initial = 4,   // one notice at once on registering
    Prior = 8,     // one notice (isPrior) before each change as well as the one after
};
} // namespace KeyValueObservingOptions

enum class KeyValueChangeKind { Setting = 1, Insertion = 2, Removal = 3, Replacement = 4 };

struct KeyValueChange
{
    KeyValueChangeKind kind = KeyValueChangeKind::Setting;
    // For insertion, removal and replacement: the indexes in the list, ascending.
    QList<qsizetype> indexes = {};
    // For the indexed kinds, the lists of the removed/replaced and inserted/replacing elements.
    QVariant oldValue = {};
    QVariant newValue = {};
    bool isPrior = false;
};

class KeyValueObserver
{
public:
    KeyValueObserver() = default;
    KeyValueObserver(const KeyValueObserver&) = delete;
    KeyValueObserver& operator=(const KeyValueObserver&) = delete;
    // Removes every observation this observer still holds.
    virtual ~KeyValueObserver();

    virtual void observeValueForKeyPath(const QString& keyPath, KeyValueCoding* object, const KeyValueChange& change,
                                        void* context) = 0;
};

namespace KeyValueObserving {

// A change announced by willChangeValueForKey that did not happen (the setter threw).
void abandonChange(KeyValueCoding& object, const QString& key);
// How many observations an object has; for tests and diagnostics.
qsizetype observationCount(const KeyValueCoding& object);

} // namespace KeyValueObserving
