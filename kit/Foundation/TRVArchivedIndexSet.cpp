/*
 * Converts an index set to and from keyed archive entries by way of runs of consecutive indexes.
 * Encoding collapses the set into location and length pairs, and decoding inserts each run's
 * indexes one by one again. A single run goes under two integer keys, while several are packed
 * into one byte string whose numbers must be read back in the order they were written. Both static
 * archive functions register the class before they touch an archiver.
 */
#include "TRVArchivedIndexSet.h"

#include "KeyedArchiver/ClassRegistry.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"

#include <mutex>
#include <utility>
#include <vector>

namespace {
// Encoding and decoding share these keys, so changing one makes existing archives unreadable.
const QString rangeCountKey = QStringLiteral("NSRangeCount");
const QString locationKey = QStringLiteral("NSLocation");
const QString lengthKey = QStringLiteral("NSLength");
const QString rangeDataKey = QStringLiteral("NSRangeData");
// A set never holds more indexes than this, whatever an archive says.
constexpr qint64 maximumIndexCount = qint64(1) << 24;

using Range = std::pair<qint64, qint64>; // location, length

// Relies on the set iterating in ascending order: an index that directly follows the last run
// extends it, and any other starts a new one. The indexes 3, 4, 5, 9 become (3, 3) and (9, 1).
std::vector<Range> rangesOf(const TRVIndexSet& indexes)
{
    std::vector<Range> ranges;
    for (const qsizetype index : indexes) {
        if (!ranges.empty() && ranges.back().first + ranges.back().second == index)
            ++ranges.back().second;
        else
            ranges.push_back({index, 1});
    }
    return ranges;
}

void appendNumber(QByteArray& data, quint64 value)
{
    // The body runs before the test so that zero still writes one byte. 300 is written as 0xAC
    // 0x02: the low seven bits, 44, with the continuation bit, then 2.
    do {
        quint8 group = value & 0x7F;
        value >>= 7;
        if (value)
            group |= 0x80;
        data.append(char(group));
    } while (value);
}

bool readNumber(const QByteArray& data, qsizetype& at, qint64& value)
{
    quint64 result = 0;
    // Nine groups of seven bits fill the 63 bits of a non-negative qint64. A number that continues
    // past the ninth group fails, as does one cut off by the end of the data.
    for (int shift = 0; shift < 63; shift += 7) {
        if (at >= data.size())
            return false;
        const quint8 group = quint8(data.at(at++));
        result |= quint64(group & 0x7F) << shift;
        if (!(group & 0x80)) {
            value = qint64(result);
            return value >= 0;
        }
    }
    return false;
}

bool insertRange(TRVIndexSet& indexes, qint64 location, qint64 length)
{
    // The length is held against the room left before the loop starts, so a huge one is refused
    // without inserting anything. A zero length passes and adds nothing.
    if (location < 0 || length < 0 || length > maximumIndexCount - qint64(indexes.size()))
        return false;
    for (qint64 index = location; index < location + length; ++index)
        indexes.insert(indexes.end(), qsizetype(index));
    return true;
}
} // namespace

void TRVArchivedIndexSet::encodeWithCoder(KeyedArchiver& coder) const
{
    const std::vector<Range> ranges = rangesOf(m_indexes);
    // An empty set stores just this count of 0, which decoding turns back into an empty set.
    coder.encodeInt64ForKey(qint64(ranges.size()), rangeCountKey);
    if (ranges.size() == 1) {
        coder.encodeInt64ForKey(ranges.front().first, locationKey);
        coder.encodeInt64ForKey(ranges.front().second, lengthKey);
    } else if (ranges.size() > 1) {
        QByteArray data;
        for (const Range& range : ranges) {
            appendNumber(data, quint64(range.first));
            appendNumber(data, quint64(range.second));
        }
        coder.encodeObjectForKey(QVariant(data), rangeDataKey);
    }
}

KeyedObject TRVArchivedIndexSet::initWithCoder(KeyedUnarchiver& coder)
{
    auto result = std::make_shared<TRVArchivedIndexSet>();
    const qint64 count = coder.decodeInt64ForKey(rangeCountKey);
    // Checked before the loop below, which runs once per claimed range.
    if (count < 0 || count > maximumRangeCount) {
        coder.failWithError(QStringLiteral("an index set of %1 ranges").arg(count));
        return result;
    }
    if (count == 1) {
        if (!insertRange(result->m_indexes, coder.decodeInt64ForKey(locationKey), coder.decodeInt64ForKey(lengthKey)))
            coder.failWithError(QStringLiteral("an index set with a bad range"));
    } else if (count > 1) {
        const QByteArray data = coder.decodeDataForKey(rangeDataKey);
        qsizetype at = 0;
        for (qint64 range = 0; range < count; ++range) {
            qint64 location = 0;
            qint64 length = 0;
            // The order matters: each read moves the position on, so location must come before
            // length, and the insertion needs both. After a failure the ranges already inserted
            // stay in the result, and the coder carries the error.
            if (!readNumber(data, at, location) || !readNumber(data, at, length)
                || !insertRange(result->m_indexes, location, length)) {
                coder.failWithError(QStringLiteral("an index set with bad range data"));
                break;
            }
        }
    }
    return result;
}

void TRVArchivedIndexSet::registerArchiveClass()
{
    static std::once_flag registered;
    // Repeated calls register the class just once, even from several threads.
    std::call_once(registered, [] {
        ClassRegistry::shared().registerClass({archiveName,
                                               {},
                                               {archiveName, QStringLiteral("NSObject")},
                                               [] { return KeyedObject(std::make_shared<TRVArchivedIndexSet>()); },
                                               &TRVArchivedIndexSet::initWithCoder});
    });
}

QByteArray TRVArchivedIndexSet::archivedData(const TRVIndexSet& indexes)
{
    registerArchiveClass();
    return KeyedArchiver::archivedDataWithRootObject(std::make_shared<TRVArchivedIndexSet>(indexes));
}

std::optional<TRVIndexSet> TRVArchivedIndexSet::unarchivedIndexSet(const QByteArray& data)
{
    registerArchiveClass();
    const auto decoded = KeyedUnarchiver::unarchivedObjectOfClass<TRVArchivedIndexSet>(data, {archiveName});
    if (!decoded)
        return std::nullopt;
    return decoded->indexes();
}
