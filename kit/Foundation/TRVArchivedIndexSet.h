#pragma once

#include "TRVNSIndexSet_Extension.h"

#include "KeyedArchiver/KeyedCoding.h"

#include <QByteArray>

#include <optional>

// An index set as keyed archives hold it ("NSIndexSet"): the number of ranges under
// "NSRangeCount", one range as "NSLocation" and "NSLength", several as "NSRangeData", the
// locations and lengths written one after the other as base-128 numbers, low group first.
class TRVArchivedIndexSet : public KeyedCoding
{
public:
    static inline const QString archiveName = QStringLiteral("NSIndexSet");
    // Larger sets are refused when read.
    static constexpr qint64 maximumRangeCount = 1 << 20;

    TRVArchivedIndexSet() = default;
    explicit TRVArchivedIndexSet(TRVIndexSet indexes)
        : m_indexes(std::move(indexes))
    {
    }

    const TRVIndexSet& indexes() const { return m_indexes; }

    QString archiveClassName() const override { return archiveName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);
    static void registerArchiveClass();

    static QByteArray archivedData(const TRVIndexSet& indexes);
    // Nothing for data that is no archive of an index set.
    static std::optional<TRVIndexSet> unarchivedIndexSet(const QByteArray& data);

private:
    TRVIndexSet m_indexes;
};
