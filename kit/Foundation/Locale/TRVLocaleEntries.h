#pragma once

#include "Locale/TRVLocaleNames.h"

#include "KeyValueCoding/KeyValueCoding.h"

#include <QList>

#include <algorithm>
#include <memory>
#include <typeinfo>

// What the language and country entries share: the cached supported list, sorting and equality.
namespace TRVLocaleEntries {

// The supported list, built on first use and again after the display locale changed.
template <class Entry>
class Cache
{
public:
    template <class Build>
    QList<std::shared_ptr<Entry>> entries(Build build)
    {
        if (m_generation != TRVLocaleNames::displayLocaleGeneration()) {
            m_entries = build();
            m_generation = TRVLocaleNames::displayLocaleGeneration();
        }
        // Each caller gets its own entries, so that changing one leaves the cache alone.
        QList<std::shared_ptr<Entry>> copies;
        copies.reserve(m_entries.size());
        for (const auto& entry : m_entries)
            copies.append(std::make_shared<Entry>(entry->localeIdentifier()));
        return copies;
    }

private:
    int m_generation = -1;
    QList<std::shared_ptr<Entry>> m_entries;
};

template <class Entry>
QList<std::shared_ptr<Entry>> sortedByDisplayName(QList<std::shared_ptr<Entry>> entries)
{
    // Names are looked up once for the sort rather than at every comparison.
    QList<std::pair<QString, std::shared_ptr<Entry>>> named;
    named.reserve(entries.size());
    for (const auto& entry : entries)
        named.append({entry->displayName(), entry});
    std::stable_sort(named.begin(), named.end(), [](const auto& one, const auto& other) {
        return TRVLocaleNames::compareDisplayNames(one.first, other.first) < 0;
    });
    for (qsizetype index = 0; index < named.size(); ++index)
        entries[index] = named[index].second;
    return entries;
}

template <class Entry>
bool isEqual(const Entry& entry, const QVariant& other)
{
    if (other.typeId() == QMetaType::QString)
        return other.toString() == entry.localeIdentifier();
    const KeyValueCoding* object = kvcObject(other);
    if (!object || typeid(*object) != typeid(Entry))
        return false;
    return static_cast<const Entry*>(object)->localeIdentifier() == entry.localeIdentifier();
}

} // namespace TRVLocaleEntries
