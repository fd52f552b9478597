#include "Barcodes/Model/KWTDataEntryUndoables.h"

#include "Barcodes/Model/KWTGenericBarcode.h"
#include "UndoManager/UndoManager.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <numeric>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

// The one object of the class for the process, never destroyed: a step may go after the statics,
// at exit.
template <class T>
T& processWide()
{
    static T* const object = new T;
    return *object;
}

// Made apart from its control block: the registries' weak references to a step, a return or a
// record of what a move carried outlive it, and would keep all of its memory with one allocation.
template <class T, class... Arguments>
std::shared_ptr<T> makeApart(Arguments&&... arguments)
{
    return std::shared_ptr<T>(new T(std::forward<Arguments>(arguments)...));
}

// The step that put an entry where it is, as its entries note it: a move, the insertion that made
// them, or a document's file as read or saved. A move's undo notes the move as undone, an
// insertion's undo each entry it took out (all where its document throws its changes away), and an
// insertion's redo those it put back as made again; a move's undo also notes, for each entry it left
// elsewhere, the way back it would have taken. A move carries what the entries it moves hold, and
// keeps one record of what it carried from each step that had put those inner entries where they
// are; that step keeps a weak link to the record, which goes with the carrying move. The record
// names those entries among the step's own (all of them, or a bit each), so that its size does not
// depend on how their numbers interleave with others'; what a move carried when it ran, its own
// entries and these records, nothing rewrites. A file notes whether its document has saved since,
// and the file's path and identity then: a file written since holds none of these entries. A step's
// record lives while an entry notes it or a step names it. All of it runs on the main thread.
class KWTDataEntryPlacement : public std::enable_shared_from_this<KWTDataEntryPlacement>
{
public:
    enum class Kind { Move, Insertion, File };

    // Entries by their unique numbers, kept as runs of consecutive numbers, so that a record of a
    // large group costs little and keeps no entry, nor its memory, alive.
    class EntryNumbers
    {
    public:
        explicit EntryNumbers(std::vector<quint64> numbers)
        {
            std::sort(numbers.begin(), numbers.end());
            for (const quint64 number : numbers) {
                if (!m_runs.empty() && m_runs.back().second + 1 >= number)
                    m_runs.back().second = std::max(m_runs.back().second, number);
                else
                    m_runs.emplace_back(number, number);
            }
        }
        bool contains(quint64 number) const
        {
            const auto after = std::upper_bound(
                m_runs.begin(), m_runs.end(), number,
                [](quint64 value, const std::pair<quint64, quint64>& run) { return value < run.first; });
            return after != m_runs.begin() && std::prev(after)->second >= number;
        }

        size_t byteSize() const { return m_runs.size() * sizeof(m_runs.front()); }
        // Each run's first and last number.
        template <class Visit>
        void visitRuns(const Visit& visit) const
        {
            for (const auto& [first, last] : m_runs)
                visit(first, quint64(1), last - first + 1);
        }

    private:
        std::vector<std::pair<quint64, quint64>> m_runs; // first and last number of each run
    };

    // The entries a step put where they are, as runs of numbers with a common step that know their
    // place in the numbers' order: barcodes made one after the other are one run, also where each
    // one's add-on took the number between two of them.
    class OwnEntries
    {
    public:
        explicit OwnEntries(std::vector<quint64> numbers)
        {
            std::sort(numbers.begin(), numbers.end());
            numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
            for (const quint64 number : numbers) {
                Run* last = m_runs.empty() ? nullptr : &m_runs.back();
                if (last && last->count == 1)
                    last->step = number - last->first;
                if (last && last->first + last->step * last->count == number)
                    ++last->count;
                else
                    m_runs.push_back({number, 1, 1, m_count});
                ++m_count;
            }
        }
        size_t count() const { return m_count; }
        // The entry's place among them, if it is one of them.
        std::optional<size_t> rank(quint64 number) const
        {
            const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), number,
                                                [](quint64 value, const Run& run) { return value < run.first; });
            if (after == m_runs.begin())
                return std::nullopt;
            const Run& run = *std::prev(after);
            const quint64 offset = number - run.first;
            if (offset % run.step != 0 || offset / run.step >= run.count)
                return std::nullopt;
            return run.before + size_t(offset / run.step);
        }
        // Each run's first number, step and count.
        template <class Visit>
        void visitRuns(const Visit& visit) const
        {
            for (const Run& run : m_runs)
                visit(run.first, run.step, run.count);
        }
        // The number of the entry at the place among them.
        quint64 numberAt(size_t rank) const
        {
            const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), rank,
                                                [](size_t value, const Run& run) { return value < run.before; });
            const Run& run = *std::prev(after);
            return run.first + run.step * quint64(rank - run.before);
        }

    private:
        struct Run
        {
            quint64 first = 0;
            quint64 step = 1;
            quint64 count = 0;
            size_t before = 0; // entries in the runs before this one
        };
        std::vector<Run> m_runs;
        size_t m_count = 0;
    };

    struct WayBack
    {
        std::weak_ptr<KWTDataEntry> node;
        qsizetype index = 0;
        // What had put the entry into that node: the way goes on from there while that step does
        // not stand for the entry. Always an older step, so a way ends.
        std::shared_ptr<KWTDataEntryPlacement> placement;
        // The return that had put it there for that step, if one did: a discard's end goes on from
        // there where that return took it from.
        std::shared_ptr<const KWTDataEntryReturn> by{};
    };

    explicit KWTDataEntryPlacement(Kind kind, std::weak_ptr<const KWTDataEntry> fileRoot = {})
        : m_kind(kind)
        , m_fileRoot(std::move(fileRoot))
    {
    }
    KWTDataEntryPlacement(Kind kind, std::weak_ptr<const KWTDataEntry> fileRoot, KWTDataEntryUndoables::FileStamp file)
        : m_kind(kind)
        , m_fileRoot(std::move(fileRoot))
        , m_file(std::move(file))
    {
    }
    KWTDataEntryPlacement(const KWTDataEntryPlacement&) = delete;
    KWTDataEntryPlacement& operator=(const KWTDataEntryPlacement&) = delete;

    Kind kind() const { return m_kind; }
    bool isUndone() const { return m_isUndone; }
    void setUndone(bool isUndone) { m_isUndone = isUndone; }
    // An insertion: its document threw its changes away, this step among them.
    bool isThrownAway() const { return m_isThrownAway; }
    void setThrownAway() { m_isThrownAway = true; }
    // An insertion's making counts as undone for each entry its undo took out, or for all of them
    // where its document threw it away.
    bool isUndoneFor(quint64 entry) const { return m_isUndone || m_undoneEntries.contains(entry); }
    bool hasUndoneEntries() const { return !m_undoneEntries.empty(); }
    void setUndoneFor(quint64 entry, bool isUndone)
    {
        if (isUndone)
            m_undoneEntries.insert(entry);
        else
            m_undoneEntries.erase(entry);
    }

    // The tree of the document whose step this is, as it was when the step ran.
    const std::weak_ptr<const KWTDataEntry>& stepRoot() const { return m_stepRoot; }
    void setStepRoot(std::weak_ptr<const KWTDataEntry> root) { m_stepRoot = std::move(root); }
    // A move: whether it carried the entry when it ran, as one of its own or inside one of them
    // where a step had put it (what a file held is no new entry). Its own entries and the records of
    // what it carried tell; nothing rewrites them, and an undo or redo of the move only changes
    // whether the move stands.
    bool movedWith(quint64 entry) const
    {
        if (m_ownEntries && m_ownEntries->rank(entry))
            return true;
        return std::any_of(m_carried.begin(), m_carried.end(),
                           [entry](const std::shared_ptr<const Carried>& carried) { return carries(*carried, entry); });
    }

    // A move: the numbers of the entries it carried when it ran, as runs (first, step, count): its own
    // entries and what it carried inside them.
    template <class Visit>
    void visitNumbersCarried(const Visit& visit) const
    {
        if (m_ownEntries)
            m_ownEntries->visitRuns(visit);
        for (const std::shared_ptr<const Carried>& carried : m_carried) {
            switch (carried->form) {
            case Carried::Form::Numbers: carried->numbers.visitRuns(visit); break;
            case Carried::Form::All: carried->own->visitRuns(visit); break;
            case Carried::Form::Bits:
                for (size_t word = 0; word < carried->bits.size(); ++word)
                    for (quint64 bits = carried->bits[word]; bits != 0; bits &= bits - 1)
                        visit(carried->own->numberAt(word * 64 + size_t(std::countr_zero(bits))), quint64(1),
                              quint64(1));
                break;
            }
        }
    }

    // A file: where it was and its identity at the read or save, if its document had a file.
    const std::optional<KWTDataEntryUndoables::FileStamp>& file() const { return m_file; }
    // The answer to whether the file is still as this read or save left it, kept for one discard.
    std::optional<bool> fileAnswerOf(quint64 discard) const
    {
        return m_answeredInDiscard == discard ? std::optional<bool>(m_isFileUnchanged) : std::nullopt;
    }
    void noteFileAnswer(quint64 discard, bool isUnchanged)
    {
        m_answeredInDiscard = discard;
        m_isFileUnchanged = isUnchanged;
    }

    // A file: the path of indexes that leads from the root to a group (the root's is empty).
    using IndexPath = std::vector<qsizetype>;
    struct GroupAt
    {
        std::weak_ptr<KWTDataEntry> group;
        IndexPath path;
    };
    // A file: the groups of its tree as this read or save left them, the root among them; for a
    // read, they stand for the groups of the trees that last read or saved the same file as it was.
    void noteGroups(std::vector<GroupAt> groups, bool isRead)
    {
        m_isRead = isRead;
        std::sort(groups.begin(), groups.end(),
                  [](const GroupAt& a, const GroupAt& b) { return a.group.owner_before(b.group); });
        m_groups = std::move(groups);
        if (!isRead)
            return;
        m_groupsByPath.resize(m_groups.size());
        for (size_t index = 0; index < m_groups.size(); ++index)
            m_groupsByPath[index] = index;
        std::sort(m_groupsByPath.begin(), m_groupsByPath.end(),
                  [this](size_t a, size_t b) { return m_groups[a].path < m_groups[b].path; });
    }
    bool isRead() const { return m_isRead; }
    const std::vector<GroupAt>& groups() const { return m_groups; }
    // Where the group stood in the tree at this read or save; none where it was not in it.
    const IndexPath* pathOf(const std::weak_ptr<KWTDataEntry>& group) const
    {
        const auto found = std::lower_bound(
            m_groups.begin(), m_groups.end(), group,
            [](const GroupAt& each, const std::weak_ptr<KWTDataEntry>& wanted) { return each.group.owner_before(wanted); });
        return found != m_groups.end() && !group.owner_before(found->group) ? &found->path : nullptr;
    }
    // A read: the group that stood at the path when the tree was read, if it still exists.
    KWTDataEntryPtr groupAt(const IndexPath& path) const
    {
        const auto found = std::lower_bound(m_groupsByPath.begin(), m_groupsByPath.end(), path,
                                            [this](size_t each, const IndexPath& wanted) { return m_groups[each].path < wanted; });
        return found != m_groupsByPath.end() && m_groups[*found].path == path ? m_groups[*found].group.lock() : nullptr;
    }
    // A save: the read of the same tree, which its saves leave standing for what it read.
    const std::shared_ptr<KWTDataEntryPlacement>& readOfTree() const { return m_readOfTree; }
    void setReadOfTree(std::shared_ptr<KWTDataEntryPlacement> read) { m_readOfTree = std::move(read); }

    // A file: the root of the tree its document read it into, and whether the document saved since.
    const std::weak_ptr<const KWTDataEntry>& fileRoot() const { return m_fileRoot; }
    // A file: the entries its tree held when read or saved.
    void noteHeldEntries(std::vector<quint64> entries) { m_heldEntries = EntryNumbers(std::move(entries)); }
    bool heldEntry(quint64 entry) const { return m_heldEntries.contains(entry); }
    bool isStale() const { return m_isStale; }
    void makeStale() { m_isStale = true; }

    // The entries the step has put where they are, once it has placed them all.
    void noteOwnEntries(std::vector<quint64> numbers)
    {
        m_ownEntries = std::make_shared<const OwnEntries>(std::move(numbers));
    }
    size_t ownEntryCount() const { return m_ownEntries ? m_ownEntries->count() : 0; }
    bool isOwnEntry(quint64 entry) const { return m_ownEntries && m_ownEntries->rank(entry); }

    // The move's undo is deciding its entries: each has its way back meanwhile (the later one where
    // an entry is named twice), and the move keeps the ways of those that the undo leaves elsewhere,
    // which go on from here. Looked up by number in one block, however many entries the move took.
    void beginWaysBack(std::vector<std::pair<quint64, WayBack>> ways)
    {
        const auto byNumber = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(ways.begin(), ways.end(), byNumber))
            std::stable_sort(ways.begin(), ways.end(), byNumber);
        m_waysWhileUndoing.clear();
        m_lastWayFound = 0;
        m_waysWhileUndoing.reserve(ways.size());
        for (auto& [entry, way] : ways) {
            if (!m_waysWhileUndoing.empty() && m_waysWhileUndoing.back().first == entry)
                m_waysWhileUndoing.back().second = std::move(way);
            else
                m_waysWhileUndoing.emplace_back(entry, std::move(way));
        }
    }
    void keepWaysBack()
    {
        for (auto& [entry, way] : m_waysWhileUndoing)
            if (way)
                m_waysBack.insert_or_assign(entry, std::move(*way));
        // Given up, not only emptied: the step may live long after its undo.
        std::exchange(m_waysWhileUndoing, {});
    }
    // The undo put entries back before where the entry's way leads: its index there counts them.
    void shiftWayBack(quint64 entry, qsizetype count)
    {
        if (count == 0)
            return;
        if (const std::optional<size_t> deciding = wayWhileUndoing(entry))
            if (std::optional<WayBack>& way = m_waysWhileUndoing[*deciding].second)
                way->index += count;
    }
    void forgetWayBack(quint64 entry)
    {
        m_waysBack.erase(entry);
        if (const std::optional<size_t> deciding = wayWhileUndoing(entry))
            m_waysWhileUndoing[*deciding].second.reset();
    }
    // The move carried the entries, which this step had put where they were, inside one of its own.
    void noteCarriedBy(KWTDataEntryPlacement& carrier, std::vector<quint64> entries)
    {
        auto record = makeApart<const Carried>(carriedRecord(carrier, std::move(entries)));
        carrier.m_carried.push_back(record);
        if (m_carriers.size() >= 2 * m_carriersAfterSweep + 8) {
            std::erase_if(m_carriers, [](const std::weak_ptr<const Carried>& carried) { return carried.expired(); });
            m_carriersAfterSweep = m_carriers.size();
        }
        m_carriers.push_back(record);
    }
    // Whether the entry's place counts: this step stands (a file always does), or a move that
    // carried the entry on from here inside a group stands (the entry is where that one put it).
    bool standsFor(quint64 entry) const
    {
        if (m_kind == Kind::File || !isUndoneFor(entry))
            return true;
        for (const std::weak_ptr<const Carried>& weakCarried : m_carriers)
            if (const std::shared_ptr<const Carried> carried = weakCarried.lock())
                if (!carried->carrier->isUndone() && carries(*carried, entry))
                    return true;
        return false;
    }
    // A move: where it took the entry from, as the record its undo reads notes it.
    // With the entry's place among those the move took, in the order it took them.
    struct WayTaken
    {
        WayBack way;
        size_t rank = 0;
    };
    using WaysTaken = std::function<std::optional<WayTaken>(quint64 entry)>;
    void setWaysTaken(WaysTaken ways) { m_waysTaken = std::move(ways); }
    // Every entry the move's record notes, in the order it took them, with where it took each from.
    using TakenVisitor = std::function<void(quint64 entry, const WayBack& way)>;
    using VisitTaken = std::function<void(const TakenVisitor& visit)>;
    void setVisitTaken(VisitTaken visit) { m_visitTaken = std::move(visit); }
    void visitTaken(const TakenVisitor& visit) const
    {
        if (m_visitTaken)
            m_visitTaken(visit);
    }
    // The entry's place among those the move took, if its record names it.
    std::optional<size_t> takeRankOf(quint64 entry) const
    {
        if (!m_waysTaken)
            return std::nullopt;
        const std::optional<WayTaken> taken = m_waysTaken(entry);
        return taken ? std::optional<size_t>(taken->rank) : std::nullopt;
    }
    // Where the step had taken the entry from: the way its undo found, or the one its undo step notes.
    std::optional<WayBack> wayBeforeFor(quint64 entry) const
    {
        if (const WayBack* kept = keptWayOf(entry))
            return *kept;
        if (!m_waysTaken)
            return std::nullopt;
        const std::optional<WayTaken> taken = m_waysTaken(entry);
        return taken ? std::optional<WayBack>(taken->way) : std::nullopt;
    }
    // The way the step's undo found for the entry, whether or not the place counts now.
    const WayBack* keptWayOf(quint64 entry) const
    {
        if (const std::optional<size_t> deciding = wayWhileUndoing(entry)) {
            const std::optional<WayBack>& decidingWay = m_waysWhileUndoing[*deciding].second;
            return decidingWay ? &*decidingWay : nullptr;
        }
        const auto kept = m_waysBack.find(entry);
        return kept != m_waysBack.end() ? &kept->second : nullptr;
    }
    // Where the entry goes on from the place this step put it: none while the place counts.
    const WayBack* wayOnFrom(quint64 entry) const
    {
        const WayBack* way = nullptr;
        if (const std::optional<size_t> deciding = wayWhileUndoing(entry)) {
            const std::optional<WayBack>& decidingWay = m_waysWhileUndoing[*deciding].second;
            way = decidingWay ? &*decidingWay : nullptr;
        }
        else if (const auto kept = m_waysBack.find(entry); kept != m_waysBack.end())
            way = &kept->second;
        return !way || standsFor(entry) ? nullptr : way;
    }

private:
    // Where the entry's way lies while the undo decides it (an empty way once the entry has gone);
    // none where the undo does not name the entry.
    std::optional<size_t> wayWhileUndoing(quint64 entry) const
    {
        // The entries are mostly asked about in their order or its reverse: beside the last one first.
        for (const size_t near : {m_lastWayFound, m_lastWayFound - 1, m_lastWayFound + 1})
            if (near < m_waysWhileUndoing.size() && m_waysWhileUndoing[near].first == entry)
                return m_lastWayFound = near;
        const auto found = std::lower_bound(m_waysWhileUndoing.begin(), m_waysWhileUndoing.end(), entry,
                                            [](const auto& way, quint64 number) { return way.first < number; });
        if (found == m_waysWhileUndoing.end() || found->first != entry)
            return std::nullopt;
        return m_lastWayFound = size_t(found - m_waysWhileUndoing.begin());
    }

    // What a move carried of this step's entries: all of its own entries, a bit for each of them,
    // or, where some are not among them, their numbers.
    struct Carried
    {
        enum class Form { All, Bits, Numbers };
        KWTDataEntryPlacement* carrier = nullptr; // which owns the record
        Form form = Form::Numbers;
        std::vector<quint64> bits; // by the entries' ranks among the step's own
        EntryNumbers numbers{{}};
        std::shared_ptr<const OwnEntries> own; // the step's own entries, which All and Bits name
    };

    Carried carriedRecord(KWTDataEntryPlacement& carrier, std::vector<quint64> entries) const
    {
        Carried record;
        record.carrier = &carrier;
        std::vector<size_t> ranks;
        if (m_ownEntries) {
            for (const quint64 entry : entries) {
                const std::optional<size_t> rank = m_ownEntries->rank(entry);
                if (!rank)
                    break;
                ranks.push_back(*rank);
            }
        }
        if (!m_ownEntries || ranks.size() < entries.size()) {
            record.numbers = EntryNumbers(std::move(entries));
            return record;
        }
        std::vector<quint64> bits((m_ownEntries->count() + 63) / 64);
        size_t count = 0;
        for (const size_t rank : ranks) {
            count += (bits[rank / 64] >> (rank % 64) & 1) ? 0 : 1;
            bits[rank / 64] |= quint64(1) << (rank % 64);
        }
        if (count == m_ownEntries->count()) {
            record.form = Carried::Form::All;
            record.own = m_ownEntries;
            return record;
        }
        EntryNumbers numbers(std::move(entries));
        if (numbers.byteSize() <= bits.size() * sizeof(quint64)) {
            record.numbers = std::move(numbers);
            return record;
        }
        record.form = Carried::Form::Bits;
        record.bits = std::move(bits);
        record.own = m_ownEntries;
        return record;
    }
    static bool carries(const Carried& carried, quint64 entry)
    {
        if (carried.form == Carried::Form::Numbers)
            return carried.numbers.contains(entry);
        const std::optional<size_t> rank = carried.own->rank(entry);
        return rank && (carried.form == Carried::Form::All || (carried.bits[*rank / 64] >> (*rank % 64) & 1));
    }

    Kind m_kind;
    bool m_isUndone = false;
    bool m_isThrownAway = false;
    bool m_isStale = false;
    bool m_isRead = false;
    std::weak_ptr<const KWTDataEntry> m_fileRoot;
    std::vector<GroupAt> m_groups; // by the groups' identities
    std::vector<size_t> m_groupsByPath; // a read's, into m_groups
    std::shared_ptr<KWTDataEntryPlacement> m_readOfTree;
    std::shared_ptr<const OwnEntries> m_ownEntries;
    std::optional<KWTDataEntryUndoables::FileStamp> m_file;
    EntryNumbers m_heldEntries{{}};
    quint64 m_answeredInDiscard = 0;
    bool m_isFileUnchanged = true;
    std::unordered_set<quint64> m_undoneEntries;
    std::weak_ptr<const KWTDataEntry> m_stepRoot;
    std::unordered_map<quint64, WayBack> m_waysBack;
    std::vector<std::pair<quint64, std::optional<WayBack>>> m_waysWhileUndoing; // in the numbers' order
    WaysTaken m_waysTaken;
    VisitTaken m_visitTaken;
    mutable size_t m_lastWayFound = 0;
    std::vector<std::shared_ptr<const Carried>> m_carried;
    std::vector<std::weak_ptr<const Carried>> m_carriers;
    size_t m_carriersAfterSweep = 0;
};

// A run of entries that a return along their ways took out of one node: an Undo's, or a discard's
// into another document's tree. For each entry it keeps what had put it in that node and the way on
// from there that that step's undo found (where it had taken the entry from), or the earlier return
// that had put it there, so that a discard that throws away the tree the entries went into can still
// send them to a place they lay in since their document's file last held them. The entries' numbers
// are kept as runs with a common step, so that barcodes whose add-ons take every other number cost
// one run. Main thread only.
class KWTDataEntryReturn
{
public:
    using WayBack = KWTDataEntryPlacement::WayBack;
    struct Noted
    {
        std::shared_ptr<KWTDataEntryPlacement> placement;
        std::optional<WayBack> wayOn;
        std::shared_ptr<const KWTDataEntryReturn> earlier; // the return that had put the entry there
        qsizetype index = -1; // where it lay in the node, if the return noted it
        size_t rank = 0; // among all the entries the return noted, in the order noted
    };

    // isOutOfTreeThrownAway: the node lies in the tree of a document whose discard takes the entries
    // out, which has decided them there.
    KWTDataEntryReturn(std::weak_ptr<KWTDataEntry> from, qsizetype index, bool isOutOfTreeThrownAway = false)
        : m_from(std::move(from))
        , m_index(index)
        , m_isOutOfTreeThrownAway(isOutOfTreeThrownAway)
    {
    }

    const std::weak_ptr<KWTDataEntry>& from() const { return m_from; }
    qsizetype index() const { return m_index; }
    bool isOutOfTreeThrownAway() const { return m_isOutOfTreeThrownAway; }

    // The entry was taken out of the node, where the step of the placement had put it, at the index
    // given (-1: not noted); the way on from there is that step's own, if it has one.
    // Entries whose numbers, indexes and ways on go a common step apart share a run, in either
    // direction: a selection of every other barcode, or one dropped one at a time, costs one.
    void noteEntry(quint64 entry, const std::shared_ptr<KWTDataEntryPlacement>& placement,
                   const std::optional<WayBack>& wayOn, const std::shared_ptr<const KWTDataEntryReturn>& earlier,
                   qsizetype index = -1)
    {
        if (!m_runs.empty()) {
            Run& last = m_runs.back();
            const bool isSameRest = last.placement == placement && last.earlier == earlier
                && last.wayOn.has_value() == wayOn.has_value() && (!wayOn || (isSameWay(*last.wayOn, *wayOn)))
                && (last.index < 0) == (index < 0) && entry != last.first;
            if (isSameRest && last.count == 1) {
                last.step = entry - last.first;
                last.indexStep = index - last.index;
                last.wayIndexStep = wayOn ? wayOn->index - last.wayOn->index : 0;
                ++last.count;
                return;
            }
            // The arithmetic of the numbers wraps around: a run whose numbers fall counts too.
            if (isSameRest && entry == last.first + last.count * last.step
                && index == last.index + last.indexStep * qsizetype(last.count)
                && (!wayOn || wayOn->index == last.wayOn->index + last.wayIndexStep * qsizetype(last.count))) {
                ++last.count;
                return;
            }
        }
        m_runs.push_back({entry, 1, 1, placement, wayOn, earlier, index});
    }

    // What had put the entry in the node the return took it from, and the way on from there.
    // Asked only by a discard's end, for the few entries it would otherwise lose.
    std::optional<Noted> entryNoted(quint64 entry) const
    {
        size_t before = 0;
        for (const Run& run : m_runs) {
            if (const std::optional<quint64> rank = rankIn(run, entry))
                return notedAt(run, *rank, before);
            before += size_t(run.count);
        }
        return std::nullopt;
    }
    // Each entry's number with what the return noted for it, in the order noted.
    template <class Visit>
    void visitNoted(const Visit& visit) const
    {
        size_t before = 0;
        for (const Run& run : m_runs) {
            for (quint64 rank = 0; rank < run.count; ++rank)
                visit(run.first + rank * run.step, notedAt(run, rank, before));
            before += size_t(run.count);
        }
    }

private:
    // The same way but for its index.
    static bool isSameWay(const WayBack& a, const WayBack& b)
    {
        return !a.node.owner_before(b.node) && !b.node.owner_before(a.node) && a.placement == b.placement
            && a.by == b.by;
    }
    struct Run
    {
        quint64 first = 0;
        quint64 step = 1;
        quint64 count = 0;
        std::shared_ptr<KWTDataEntryPlacement> placement;
        std::optional<WayBack> wayOn; // of the first entry
        std::shared_ptr<const KWTDataEntryReturn> earlier;
        qsizetype index = -1; // of the first entry
        qsizetype indexStep = 1;
        qsizetype wayIndexStep = 0;
    };
    // The entry's place in the run, if it is one of it: a run goes up or, its step wrapped around,
    // down.
    static std::optional<quint64> rankIn(const Run& run, quint64 entry)
    {
        const bool isUp = run.step < (quint64(1) << 63);
        if (isUp ? entry < run.first : entry > run.first)
            return std::nullopt;
        const quint64 distance = isUp ? entry - run.first : run.first - entry;
        const quint64 stride = isUp ? run.step : quint64(0) - run.step;
        if (stride == 0)
            return distance == 0 ? std::optional<quint64>(0) : std::nullopt;
        if (distance % stride != 0 || distance / stride >= run.count)
            return std::nullopt;
        return distance / stride;
    }
    static Noted notedAt(const Run& run, quint64 rank, size_t before)
    {
        std::optional<WayBack> wayOn = run.wayOn;
        if (wayOn)
            wayOn->index += run.wayIndexStep * qsizetype(rank);
        return Noted{run.placement, std::move(wayOn), run.earlier,
                     run.index < 0 ? -1 : run.index + run.indexStep * qsizetype(rank), before + size_t(rank)};
    }
    std::weak_ptr<KWTDataEntry> m_from;
    qsizetype m_index = 0;
    bool m_isOutOfTreeThrownAway = false;
    std::vector<Run> m_runs;
};

namespace KWTDataEntryUndoables {

// Which children each node lists, for the walks up from many entries that a discard's end and its
// give-back make: each level of a walk asks whether the parent lists the child, and a group may
// hold 40,000 rows. Each node's listing is made once, at the first question, and all of them are
// made anew after any tree changes; they answer only while a caller has switched them on.
class ChildListings
{
public:
    bool isOn() const { return m_users > 0; }
    bool lists(const KWTDataEntry& node, const KWTDataEntry& child)
    {
        constexpr qsizetype fewChildren = 16;
        if (node.objectCount() <= fewChildren)
            return node.indexOfObject(&child) >= 0;
        if (m_revision != KWTDataEntry::textRevision()) {
            m_listings.clear();
            m_revision = KWTDataEntry::textRevision();
        }
        auto [listing, isNew] = m_listings.try_emplace(&node);
        if (isNew) {
            listing->second.reserve(node.subObjects().size());
            for (const KWTDataEntryPtr& each : node.subObjects())
                listing->second.push_back(each.get());
            std::sort(listing->second.begin(), listing->second.end());
        }
        return std::binary_search(listing->second.begin(), listing->second.end(), &child);
    }

    // Switches the listings on for as long as it lives.
    class On
    {
    public:
        explicit On(ChildListings* listings)
            : m_listings(listings)
        {
            if (m_listings)
                ++m_listings->m_users;
        }
        ~On()
        {
            if (m_listings && --m_listings->m_users == 0)
                m_listings->m_listings.clear();
        }
        On(const On&) = delete;
        On& operator=(const On&) = delete;

    private:
        ChildListings* m_listings;
    };

private:
    std::unordered_map<const KWTDataEntry*, std::vector<const KWTDataEntry*>> m_listings;
    quint64 m_revision = 0;
    int m_users = 0;
};

namespace {
struct TakenEntry;
class CarriedByKeptMoves;
} // namespace

// What a discard notes for its end: each entry with the node that held it, its index there, what
// had put it there and where it goes should that node be gone; and what its give-back looks at
// once every step of the discard is undone (returned, taken), which ends with the discard.
struct DiscardCheck::Record
{
    struct Noted
    {
        KWTDataEntryPtr entry;
        std::weak_ptr<KWTDataEntry> node;
        qsizetype index = 0;
        // The tree of the document kept open; for what the discard put somewhere, the node it put the
        // outermost group into; for what lay in a tree thrown away when the discard began, that tree.
        std::weak_ptr<KWTDataEntry> fallback;
        std::shared_ptr<KWTDataEntryPlacement> placement;
        bool isPut = false;
        // An entry of a tree the discard throws away that lies where no read or save of that tree's
        // file put it.
        bool isInTreeThrownAway = false;
    };
    std::vector<Noted> noted;
    // How many of the first noted lay in the documents kept open when the discard began, and those
    // as a table, made at the first question.
    size_t keptCount = 0;
    std::unordered_set<const KWTDataEntry*> laidInKeptDocuments;
    // What the standing moves of the documents it keeps open carried, made at the first question.
    std::shared_ptr<const CarriedByKeptMoves> carriedByKeptMoves;
    std::vector<std::weak_ptr<KWTDataEntry>> returned;
    std::vector<std::weak_ptr<const KWTDataEntry>> keptRoots;
    // The trees it throws away, in the order they were made: their give-back runs once for all of
    // them, in that order, whichever document asks first.
    std::vector<std::weak_ptr<KWTDataEntry>> thrownAwayRoots;
    bool isGivenBack = false;
    ChildListings listings;
    IsFileUnchanged isFileUnchanged;
    quint64 number = 0; // tells this discard's answers about files from an earlier one's
    Record* outer = nullptr;
};

namespace {

// The steps, their records and the discards live on the main thread, where an application runs.
void assertMainThread()
{
    Q_ASSERT(!QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread());
}

DiscardCheck::Record*& runningDiscard()
{
    static DiscardCheck::Record* running = nullptr;
    return running;
}

// Whether the entry lay in a document that the running discard keeps open when the discard began:
// nothing the discard does takes it out of there, but where a closed file holds it.
bool layInADocumentKeptOpen(const KWTDataEntry& entry)
{
    DiscardCheck::Record* discard = runningDiscard();
    if (!discard || discard->keptCount == 0)
        return false;
    if (discard->laidInKeptDocuments.empty()) {
        discard->laidInKeptDocuments.reserve(discard->keptCount);
        for (size_t index = 0; index < discard->keptCount; ++index)
            discard->laidInKeptDocuments.insert(discard->noted[index].entry.get());
    }
    return discard->laidInKeptDocuments.contains(&entry);
}

using WeakEntry = std::weak_ptr<KWTDataEntry>;
using PlacementPtr = std::shared_ptr<KWTDataEntryPlacement>;
using WayBack = KWTDataEntryPlacement::WayBack;
using HeldEntries = KWTDataEntryPlacement::EntryNumbers;
using PlacementKind = KWTDataEntryPlacement::Kind;

// Notes each entry below the top, with its node and index, each group before its members, so that
// bringing one back brings back what it still holds. In a tree thrown away, only what lies where no
// read or save of its file put it (fileMark).
void noteEntriesBelow(DiscardCheck::Record& record, const KWTDataEntryPtr& top, const KWTDataEntryPtr& fallback,
                      bool isPut, bool isInTreeThrownAway = false, const KWTDataEntryPlacement* fileMark = nullptr)
{
    std::vector<KWTDataEntryPtr> nodes{top};
    while (!nodes.empty()) {
        const KWTDataEntryPtr node = std::move(nodes.back());
        nodes.pop_back();
        const KWTDataEntryList& children = node->subObjects();
        for (qsizetype index = 0; index < qsizetype(children.size()); ++index) {
            const KWTDataEntryPtr& child = children[size_t(index)];
            if (child->isAddOn())
                continue;
            if (!isInTreeThrownAway || !fileMark || child->placement().get() != fileMark)
                record.noted.push_back({child, node, index, fallback, child->placement(), isPut, isInTreeThrownAway});
            nodes.push_back(child);
        }
    }
}

// The latest read or save of the root's file, if its document has a file.
const KWTDataEntryPlacement* fileMarkOf(const KWTDataEntry& root);

// The running discard's undo of a removal has put the entry back into the node, in the tree of a
// document it throws away: its end checks where the entry and what it holds are then.
void noteDiscardPutBackIntoTreeThrownAway(const KWTDataEntryPtr& entry, const KWTDataEntryPtr& node, qsizetype index)
{
    if (DiscardCheck::Record* discard = runningDiscard()) {
        discard->noted.push_back({entry, node, index, {}, entry->placement(), false, true});
        noteEntriesBelow(*discard, entry, nullptr, false, true);
    }
}

const KWTDataEntry& topOfNode(const KWTDataEntry& node, KWTDataEntryPtr& keptAlive, bool& isRoot);

// The running discard has put the entry into the node at the index, in a tree other than the
// discarding document's own: its end checks that the entry is not lost from there, nor anything it
// holds from its group (a later part of the rule may take an inner entry out before the group, or the
// node may leave that tree), with the document whose tree held the node then.
void noteDiscardPut(const KWTDataEntryPtr& entry, const KWTDataEntryPtr& node, qsizetype index)
{
    if (DiscardCheck::Record* discard = runningDiscard()) {
        KWTDataEntryPtr keptAlive;
        bool isRoot = false;
        const KWTDataEntry& top = topOfNode(*node, keptAlive, isRoot);
        const KWTDataEntryPtr document = isRoot ? std::const_pointer_cast<KWTDataEntry>(top.shared_from_this()) : nullptr;
        discard->noted.push_back({entry, node, index, document, entry->placement(), true, false});
        noteEntriesBelow(*discard, entry, document, true);
    }
}



// Registers the opposite of a change. The step an undo registers carries the name of the step
// being undone, the step a redo registers the name of the step being redone, so the menu shows the
// same name throughout.
void registerOpposite(UndoManager& undoManager, UndoManager::Action opposite)
{
    undoManager.registerUndo(std::move(opposite));
    undoManager.setActionName(undoManager.isUndoing() ? undoManager.undoActionName() : undoManager.redoActionName());
}

bool isToBeTakenOut(const KWTDataEntry& entry);

bool holds(const KWTDataEntry& node, const KWTDataEntry& entry)
{
    if (isToBeTakenOut(entry))
        return false;
    if (DiscardCheck::Record* discard = runningDiscard(); discard && discard->listings.isOn())
        return discard->listings.lists(node, entry);
    return node.indexOfObject(&entry) >= 0;
}

// The running discard's listings of children, switched on for as long as it lives.
ChildListings::On listingsOfRunningDiscard()
{
    return ChildListings::On(runningDiscard() ? &runningDiscard()->listings : nullptr);
}

// Whether some node holds the entry now. A removal leaves the entry's parent link in place, and an
// insertion sets it, so only the node that link names can hold it; a node outside any tree (a
// removed group) holds its members all the same.
bool isHeldByANode(const KWTDataEntry& entry)
{
    const KWTDataEntryPtr parent = entry.parent();
    return parent && holds(*parent, entry);
}

// The top of the walk up the node's parent links while each parent lists the node: a tree's root,
// or an entry that no node holds (isRoot false).
const KWTDataEntry& topOfNode(const KWTDataEntry& node, KWTDataEntryPtr& keptAlive, bool& isRoot)
{
    const KWTDataEntry* current = &node;
    isRoot = true;
    while (KWTDataEntryPtr parent = current->parent()) {
        if (!holds(*parent, *current)) {
            isRoot = false;
            break;
        }
        keptAlive = std::move(parent);
        current = keptAlive.get();
    }
    return *current;
}

bool isOpen(TreeAccess access)
{
    return access == TreeAccess::Open || access == TreeAccess::ThrowingAway;
}

// An index noted on a way, as an insertion into the node may use it now: within its children (an
// index that nothing noted counts as the first).
qsizetype indexWithin(qsizetype index, const KWTDataEntry& node)
{
    return std::clamp(index, qsizetype(0), node.objectCount());
}

// Whether the node lies in a tree that a discard throws away, its own document's discard deciding
// what leaves it.
bool isTreeThrownAway(const KWTDataEntry& node, const OpenTrees& openTrees);
std::optional<KWTDataEntryPlacement::WayBack> immediateWayOf(const KWTDataEntry& entry);

// Whether entries may go into a tree: an open one, or while this document throws its changes
// away, another open document's.
bool isReceiving(TreeAccess access)
{
    return isOpen(access) || access == TreeAccess::ReturnsOnly;
}

// Where the nodes that a move's undo or redo asks about lie, found once for the step rather than once
// for each entry: each node's answer is kept, and the walk up from a node asks of each parent whether
// it lists the node from a table of the parent's children, made at the first question. Every node a
// walk passes keeps its answer, so an entry lies above a node with an answer only where it has one
// itself. The step notes each entry it takes out of a node or puts into one; the tables follow, and
// where the entry has an answer, that and the answers of what it holds go, since they may differ
// now. One at a time, on the main thread.
class NodeAccesses
{
public:
    explicit NodeAccesses(const OpenTrees& openTrees)
        : m_openTrees(openTrees)
        , m_outer(std::exchange(running(), this))
    {
    }
    ~NodeAccesses() { running() = m_outer; }
    NodeAccesses(const NodeAccesses&) = delete;
    NodeAccesses& operator=(const NodeAccesses&) = delete;

    // The step running, if any.
    static NodeAccesses*& running()
    {
        static NodeAccesses* step = nullptr;
        return step;
    }
    const OpenTrees& openTrees() const { return m_openTrees; }

    // As accessToNode answers.
    TreeAccess of(const KWTDataEntry& node)
    {
        std::vector<const KWTDataEntry*> walked;
        KWTDataEntryPtr keptAlive;
        const KWTDataEntry* current = &node;
        TreeAccess access = TreeAccess::Closed;
        while (true) {
            if (const auto found = m_answers.find(current); found != m_answers.end()) {
                access = found->second;
                break;
            }
            walked.push_back(current);
            KWTDataEntryPtr parent = current->parent();
            if (!parent) {
                access = m_openTrees ? m_openTrees(*current) : TreeAccess::Closed;
                break;
            }
            if (!lists(*parent, *current))
                break;
            keptAlive = std::move(parent);
            current = keptAlive.get();
        }
        for (const KWTDataEntry* each : walked)
            m_answers.emplace(each, access);
        return access;
    }
    void noteLeft(const KWTDataEntry& node, const KWTDataEntry& entry)
    {
        if (const auto table = m_children.find(&node); table != m_children.end())
            table->second.erase(&entry);
        forgetAnswersFor(entry);
    }
    void noteArrived(const KWTDataEntry& node, const KWTDataEntry& entry)
    {
        if (const auto table = m_children.find(&node); table != m_children.end())
            table->second.insert(&entry);
        forgetAnswersFor(entry);
    }

private:
    bool lists(const KWTDataEntry& parent, const KWTDataEntry& child)
    {
        auto table = m_children.find(&parent);
        if (table == m_children.end()) {
            table = m_children.emplace(&parent, std::unordered_set<const KWTDataEntry*>{}).first;
            table->second.reserve(parent.subObjects().size());
            for (const KWTDataEntryPtr& each : parent.subObjects())
                table->second.insert(each.get());
        }
        return table->second.contains(&child);
    }
    void forgetAnswersFor(const KWTDataEntry& entry)
    {
        if (const auto answer = m_answers.find(&entry); answer != m_answers.end()) {
            if (entry.subObjects().empty())
                m_answers.erase(answer);
            else
                m_answers.clear();
        }
    }

    const OpenTrees& m_openTrees;
    NodeAccesses* m_outer;
    std::unordered_map<const KWTDataEntry*, TreeAccess> m_answers;
    std::unordered_map<const KWTDataEntry*, std::unordered_set<const KWTDataEntry*>> m_children;
};

// Where the node lies, as the running undo or redo of a move finds it.
TreeAccess accessOfNode(const KWTDataEntry& node, const OpenTrees& openTrees)
{
    NodeAccesses* step = NodeAccesses::running();
    return step && &step->openTrees() == &openTrees ? step->of(node) : accessToNode(node, openTrees);
}

bool isTreeThrownAway(const KWTDataEntry& node, const OpenTrees& openTrees)
{
    const TreeAccess access = accessOfNode(node, openTrees);
    return access == TreeAccess::ThrowingAway || access == TreeAccess::ThrownAway;
}


// The entry has left the node, or come into it, in the running undo or redo of a move.
void noteLeft(const KWTDataEntry& node, const KWTDataEntry& entry)
{
    if (NodeAccesses* step = NodeAccesses::running())
        step->noteLeft(node, entry);
}

void noteArrived(const KWTDataEntry& node, const KWTDataEntry& entry)
{
    if (NodeAccesses* step = NodeAccesses::running())
        step->noteArrived(node, entry);
}

// Weak references compared by what they refer to, also once it has gone.
bool isSameNode(const WeakEntry& a, const WeakEntry& b)
{
    return !a.owner_before(b) && !b.owner_before(a);
}

// Where the node holds the children that have the numbers, in the numbers' order: the node's own
// references, valid while its children stay as they are; null for a number that no child has. One
// pass over the node, however many numbers: a walk beside the children where they come in the
// numbers' order (a run a move put back does), else a table of the numbers.
std::vector<const KWTDataEntryPtr*> childSlotsNumbered(const KWTDataEntry& node, const std::vector<quint64>& numbers)
{
    std::vector<const KWTDataEntryPtr*> found(numbers.size());
    size_t next = 0;
    for (const KWTDataEntryPtr& child : node.subObjects()) {
        if (next == numbers.size())
            break;
        if (child->uniqueNumber() == numbers[next])
            found[next++] = &child;
    }
    if (next == numbers.size())
        return found;
    found.assign(numbers.size(), nullptr);
    QHash<quint64, size_t> positions;
    positions.reserve(qsizetype(numbers.size()));
    // Backwards, so that a number named twice answers its first place.
    for (size_t position = numbers.size(); position-- > 0;)
        positions.insert(numbers[position], position);
    for (const KWTDataEntryPtr& child : node.subObjects())
        if (const auto position = positions.constFind(child->uniqueNumber()); position != positions.cend())
            found[*position] = &child;
    return found;
}

// The node's children that have the numbers, in the numbers' order; null for a number that no
// child has.
KWTDataEntryList childrenNumbered(const KWTDataEntry& node, const std::vector<quint64>& numbers)
{
    KWTDataEntryList found;
    found.reserve(numbers.size());
    for (const KWTDataEntryPtr* slot : childSlotsNumbered(node, numbers))
        found.push_back(slot ? *slot : nullptr);
    return found;
}

// Visits what an entry holds through its groups, add-ons aside: they are part of their barcodes.
// Each entry comes after the group that holds it. An entry that counts as gone is passed over with
// all it holds.
template <class Visit, class IsGone>
void visitHeldEntries(const KWTDataEntry& entry, const Visit& visit, const IsGone& isGone)
{
    if (entry.subObjects().empty())
        return;
    std::vector<const KWTDataEntry*> nodes{&entry};
    while (!nodes.empty()) {
        const KWTDataEntry* node = nodes.back();
        nodes.pop_back();
        for (const KWTDataEntryPtr& child : node->subObjects()) {
            if (child->isAddOn() || isGone(*child))
                continue;
            visit(child);
            nodes.push_back(child.get());
        }
    }
}

template <class Visit>
void visitHeldEntries(const KWTDataEntry& entry, const Visit& visit)
{
    visitHeldEntries(entry, visit, [](const KWTDataEntry& inner) { return isToBeTakenOut(inner); });
}

// What an entry holds through its groups, by identity; an entry that no longer exists is none that
// the entry can hold now.
HeldEntries heldEntriesOf(const KWTDataEntry& entry)
{
    std::vector<quint64> numbers;
    visitHeldEntries(entry, [&numbers](const KWTDataEntryPtr& child) { numbers.push_back(child->uniqueNumber()); });
    return HeldEntries(std::move(numbers));
}

// Whether everything the entry holds through its groups passes the test.
template <class Test>
bool holdsOnlyEntriesThat(const KWTDataEntry& entry, const Test& passes)
{
    bool holdsOther = false;
    visitHeldEntries(entry, [&](const KWTDataEntryPtr& inner) { holdsOther = holdsOther || !passes(*inner); });
    return !holdsOther;
}

bool holdsOnly(const KWTDataEntry& entry, const HeldEntries& heldThen)
{
    return holdsOnlyEntriesThat(
        entry, [&heldThen](const KWTDataEntry& inner) { return heldThen.contains(inner.uniqueNumber()); });
}

// The move carries what the entry holds: the steps that put the entries inside it where they are
// (a file's place always counts) each note one record of what it carried. What the move has taken
// out of the entry already, though still there until the move's nodes give their entries up, it did
// not carry.
template <class IsTaken>
void noteCarriedEntries(const KWTDataEntry& entry, KWTDataEntryPlacement& carrier, const IsTaken& isTaken)
{
    std::unordered_map<KWTDataEntryPlacement*, std::vector<quint64>> byPlacement;
    visitHeldEntries(
        entry,
        [&](const KWTDataEntryPtr& inner) {
            if (const PlacementPtr& placement = inner->placement();
                placement && placement->kind() != PlacementKind::File)
                byPlacement[placement.get()].push_back(inner->uniqueNumber());
        },
        isTaken);
    for (auto& [placement, numbers] : byPlacement)
        placement->noteCarriedBy(carrier, std::move(numbers));
}

// The root of the tree the node lies in, if it lies in one.
std::weak_ptr<const KWTDataEntry> rootOfNode(const KWTDataEntry& node)
{
    KWTDataEntryPtr keptAlive;
    bool isRoot = false;
    const KWTDataEntry& top = topOfNode(node, keptAlive, isRoot);
    return isRoot ? top.weak_from_this() : std::weak_ptr<const KWTDataEntry>();
}

// The tree of the document whose history holds the step, as its caller names it; else the tree the
// node lies in.
std::weak_ptr<const KWTDataEntry> stepTreeOf(const OpenTrees& openTrees, const KWTDataEntry& node)
{
    if (const KWTDataEntryPtr own = openTrees.ownTree())
        return own;
    return rootOfNode(node);
}

// The moves that have run and still live, for a discard's end to ask which carried an entry. It
// outlives each discard: a move that ran before any discard carries what it carried in every later one.
std::vector<std::weak_ptr<const KWTDataEntryPlacement>>& movesThatRan()
{
    static std::vector<std::weak_ptr<const KWTDataEntryPlacement>> moves;
    return moves;
}

// The move of the document whose tree that is has run: a discard's end may ask it what it carried.
void noteMoveRan(KWTDataEntryPlacement& move, std::weak_ptr<const KWTDataEntry> stepTree)
{
    if (!move.stepRoot().expired())
        return;
    move.setStepRoot(std::move(stepTree));
    auto& moves = movesThatRan();
    static size_t movesAfterSweep = 0;
    if (moves.size() >= 2 * movesAfterSweep + 64) {
        std::erase_if(moves, [](const std::weak_ptr<const KWTDataEntryPlacement>& ran) { return ran.expired(); });
        movesAfterSweep = moves.size();
    }
    moves.push_back(move.weak_from_this());
}

// A placement for an entry that goes where no step it names put it: undone, so that the rule decides
// it again, its way on in the return that sent it.
PlacementPtr placementOrUndone(PlacementPtr placement)
{
    if (placement)
        return placement;
    auto undone = makeApart<KWTDataEntryPlacement>(PlacementKind::Move);
    undone->setUndone(true);
    return undone;
}

// The insertion makes the entries, and what they hold that no step has placed: it notes itself as
// their creation until a file holds them.
PlacementPtr noteCreated(const KWTDataEntryList& entries)
{
    auto creation = makeApart<KWTDataEntryPlacement>(PlacementKind::Insertion);
    std::vector<quint64> placed;
    for (const KWTDataEntryPtr& entry : entries) {
        entry->setPlacement(creation);
        entry->setCreation(creation);
        placed.push_back(entry->uniqueNumber());
        visitHeldEntries(*entry, [&creation, &placed](const KWTDataEntryPtr& inner) {
            if (!inner->placement() && !inner->creation()) {
                inner->setPlacement(creation);
                inner->setCreation(creation);
                placed.push_back(inner->uniqueNumber());
            }
        });
    }
    creation->noteOwnEntries(std::move(placed));
    return creation;
}

// Whether the entry lies where no standing step put it.
bool liesWhereNoStandingStepPutIt(const KWTDataEntry& entry)
{
    const PlacementPtr& placement = entry.placement();
    return placement && !placement->standsFor(entry.uniqueNumber());
}

// Whether the tree is that of a document kept open: while a discard runs, one of those it keeps;
// else an open document's.
bool isTreeKeptOpen(const KWTDataEntry& root, const OpenTrees& openTrees)
{
    if (const DiscardCheck::Record* discard = runningDiscard())
        return std::any_of(discard->keptRoots.begin(), discard->keptRoots.end(),
                           [&root](const std::weak_ptr<const KWTDataEntry>& kept) { return kept.lock().get() == &root; })
            && openTrees && isReceiving(openTrees(root));
    return openTrees && openTrees(root) == TreeAccess::Open;
}

// The entries that the standing moves of the documents a discard keeps open carried when they ran,
// as runs of numbers: made once a discard, at its first question, and asked for each new entry whose
// making it meets thrown away, however many moves the session has run.
class CarriedByKeptMoves
{
public:
    explicit CarriedByKeptMoves(const OpenTrees& openTrees)
    {
        for (const std::weak_ptr<const KWTDataEntryPlacement>& ran : movesThatRan()) {
            const std::shared_ptr<const KWTDataEntryPlacement> move = ran.lock();
            const std::shared_ptr<const KWTDataEntry> mover = move ? move->stepRoot().lock() : nullptr;
            if (mover && !move->isUndone() && isTreeKeptOpen(*mover, openTrees))
                move->visitNumbersCarried([this](quint64 first, quint64 step, quint64 count) {
                    if (count > 0)
                        m_runs.push_back({first, std::max<quint64>(step, 1), count});
                });
        }
        std::sort(m_runs.begin(), m_runs.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
        m_highestLast.reserve(m_runs.size());
        for (const Run& run : m_runs)
            m_highestLast.push_back(std::max(m_highestLast.empty() ? 0 : m_highestLast.back(), run.last()));
    }
    bool contains(quint64 entry) const
    {
        // The runs that start at or before it, back while one of them may still reach it.
        const auto after = std::upper_bound(m_runs.begin(), m_runs.end(), entry,
                                            [](quint64 value, const Run& run) { return value < run.first; });
        for (size_t index = size_t(after - m_runs.begin()); index-- > 0 && m_highestLast[index] >= entry;) {
            const Run& run = m_runs[index];
            if (entry <= run.last() && (entry - run.first) % run.step == 0)
                return true;
        }
        return false;
    }

private:
    struct Run
    {
        quint64 first;
        quint64 step;
        quint64 count;
        quint64 last() const { return first + step * (count - 1); }
    };
    std::vector<Run> m_runs;
    std::vector<quint64> m_highestLast; // of the runs up to each, in their order
};

// Whether a standing move of a document kept open carried the entry when it ran, itself or inside a
// group.
bool isCarriedByAStandingMoveKeptOpen(const KWTDataEntry& entry, const OpenTrees& openTrees)
{
    if (DiscardCheck::Record* discard = runningDiscard()) {
        if (!discard->carriedByKeptMoves)
            discard->carriedByKeptMoves = std::make_shared<const CarriedByKeptMoves>(openTrees);
        return discard->carriedByKeptMoves->contains(entry.uniqueNumber());
    }
    return std::any_of(movesThatRan().begin(), movesThatRan().end(),
                       [&](const std::weak_ptr<const KWTDataEntryPlacement>& ran) {
                           const std::shared_ptr<const KWTDataEntryPlacement> move = ran.lock();
                           const std::shared_ptr<const KWTDataEntry> mover = move ? move->stepRoot().lock() : nullptr;
                           return mover && !move->isUndone() && move->movedWith(entry.uniqueNumber())
                               && isTreeKeptOpen(*mover, openTrees);
                       });
}

// The exemption of the rule: a new entry (no file has held it) whose making this discard or an
// earlier one threw away, and that no standing move of a document kept open carried when it ran,
// itself or inside a group. A plain Undo throws nothing away; an insertion made before its
// document's save stands, the file holding what it made.
bool isNewEntryWhoseMakingIsThrownAway(const KWTDataEntry& entry, const OpenTrees& openTrees)
{
    const PlacementPtr& creation = entry.creation();
    if (!creation || !creation->isUndoneFor(entry.uniqueNumber()))
        return false;
    const std::shared_ptr<const KWTDataEntry> maker = creation->stepRoot().lock();
    const TreeAccess makerAccess = maker && openTrees ? openTrees(*maker) : TreeAccess::Closed;
    const bool isThrownAway = creation->isThrownAway() || makerAccess == TreeAccess::ThrownAway
        || makerAccess == TreeAccess::ThrowingAway;
    return isThrownAway && !isCarriedByAStandingMoveKeptOpen(entry, openTrees);
}

// Where such an entry may go from, with the changes thrown away: the trees thrown away, and what the
// discard put elsewhere; never from where it lay in a document kept open when the discard began.
bool mayGoWithTheChangesThrownAway(const KWTDataEntry& entry, const OpenTrees& openTrees)
{
    return isNewEntryWhoseMakingIsThrownAway(entry, openTrees) && !layInADocumentKeptOpen(entry);
}

// Whether the file is still as the read or save that the mark notes left it, as the running discard
// answers, once for the mark. Outside a discard nothing asks.
bool isFileAsMarked(KWTDataEntryPlacement& mark)
{
    const DiscardCheck::Record* discard = runningDiscard();
    if (!mark.file() || !discard || !discard->isFileUnchanged)
        return true;
    if (const std::optional<bool> answer = mark.fileAnswerOf(discard->number))
        return *answer;
    const bool isUnchanged = discard->isFileUnchanged(*mark.file());
    mark.noteFileAnswer(discard->number, isUnchanged);
    return isUnchanged;
}

// Whether the file the placement names still holds the entry there, its document being closed: its
// tree has not saved since, the file is as that read or save left it, and no open tree is the one
// it read it into.
bool isHeldByAClosedFile(const PlacementPtr& placement, const OpenTrees& openTrees)
{
    if (!placement || placement->kind() != PlacementKind::File || placement->isStale())
        return false;
    const std::shared_ptr<const KWTDataEntry> root = placement->fileRoot().lock();
    const TreeAccess access = !root ? TreeAccess::Closed : openTrees ? openTrees(*root) : TreeAccess::Closed;
    return (access == TreeAccess::Closed || access == TreeAccess::ThrownAway) && isFileAsMarked(*placement);
}

// Whether the entry may go with what is thrown away, with all it holds: nothing in it is lost that
// way, each inner entry being new and thrown away too, or held where it is by a closed file.
bool holdsOnlyWhatMayGo(const KWTDataEntry& entry, const OpenTrees& openTrees)
{
    return holdsOnlyEntriesThat(entry, [&openTrees](const KWTDataEntry& inner) {
        return mayGoWithTheChangesThrownAway(inner, openTrees) || isHeldByAClosedFile(inner.placement(), openTrees);
    });
}

// Whether a closed file holds the entry where the placement says, with all the entry holds: it may
// go with a tree thrown away.
bool isHeldWholeByAClosedFile(const KWTDataEntry& entry, const PlacementPtr& placement, const OpenTrees& openTrees)
{
    return isHeldByAClosedFile(placement, openTrees) && holdsOnlyWhatMayGo(entry, openTrees);
}

// An entry a removal took out of its node, with what it held then. The step is its only holder.
struct RemovedEntry
{
    KWTDataEntryPtr entry;
    HeldEntries held;
};
using RemovedEntries = std::vector<RemovedEntry>;

// The entries that removal steps hold, each with the node it goes back into and the tree of the
// document whose history holds the step, found by the entry while the step lives: a removal stays
// on its history across discards, so this outlives each of them.
class RemovalHolds
{
public:
    class Hold
    {
    public:
        Hold(WeakEntry node, std::weak_ptr<const KWTDataEntry> root, std::shared_ptr<const RemovedEntries> entries)
            : node(std::move(node))
            , root(std::move(root))
            , m_entries(std::move(entries))
        {
        }
        ~Hold()
        {
            for (const RemovedEntry& entry : *m_entries)
                if (const auto held = shared().m_holds.find(entry.entry.get());
                    held != shared().m_holds.end() && held->second == this)
                    shared().m_holds.erase(held);
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        // Whether the entry lay inside the removed one when the removal last ran.
        bool heldWhenRemoved(const KWTDataEntry& removed, quint64 entry) const
        {
            return std::any_of(m_entries->begin(), m_entries->end(), [&](const RemovedEntry& each) {
                return each.entry.get() == &removed && each.held.contains(entry);
            });
        }

        const WeakEntry node;
        const std::weak_ptr<const KWTDataEntry> root;

    private:
        std::shared_ptr<const RemovedEntries> m_entries;
    };

    static RemovalHolds& shared() { return processWide<RemovalHolds>(); }
    // The removal of the document whose tree stepTree is took the entries out of the node, which lies
    // in a tree.
    std::shared_ptr<const Hold> hold(const KWTDataEntryPtr& node, std::weak_ptr<const KWTDataEntry> stepTree,
                                     const std::shared_ptr<const RemovedEntries>& entries)
    {
        KWTDataEntryPtr keptAlive;
        bool isRoot = false;
        topOfNode(*node, keptAlive, isRoot);
        if (!isRoot)
            return nullptr;
        auto hold = std::make_shared<const Hold>(node, std::move(stepTree), entries);
        for (const RemovedEntry& entry : *entries)
            m_holds.insert_or_assign(entry.entry.get(), hold.get());
        return hold;
    }
    const Hold* holdOf(const KWTDataEntry& entry) const
    {
        const auto held = m_holds.find(&entry);
        return held == m_holds.end() ? nullptr : held->second;
    }

private:
    std::unordered_map<const KWTDataEntry*, const Hold*> m_holds;
};

// Each tree's latest read or save of its file, kept past the tree's own life until another document
// writes that file, and which of them last noted each group. A group of a tree that a Revert replaced,
// or that closed, stands in the window that read the file as that tree last read or saved it (its
// own saves since change nothing of that) as the group at the same path of indexes in the file, or
// as that window's top level where the path names none or the group was not in the tree then. A
// place of an entry's way counts so, rather than be lost with the tree; where that file holds the
// entry, the window shows the file's copy. Main thread only.
// The groups of the tree, the root among them, each with the path of indexes that leads to it: what
// can hold entries (a barcode holds only its add-on, which no way leads into).
std::vector<KWTDataEntryPlacement::GroupAt> groupsOf(KWTDataEntry& root)
{
    std::vector<KWTDataEntryPlacement::GroupAt> groups{{root.weak_from_this(), {}}};
    for (size_t next = 0; next < groups.size(); ++next) {
        const KWTDataEntryPtr group = groups[next].group.lock();
        const KWTDataEntryList& children = group->subObjects();
        for (qsizetype index = 0; index < qsizetype(children.size()); ++index) {
            const KWTDataEntryPtr& child = children[size_t(index)];
            if (dynamic_cast<const KWTGenericBarcode*>(child.get()))
                continue;
            KWTDataEntryPlacement::IndexPath path = groups[next].path;
            path.push_back(index);
            groups.push_back({child, std::move(path)});
        }
    }
    return groups;
}

class FileReads
{
public:
    static FileReads& shared() { return processWide<FileReads>(); }

    // The tree's file now holds it as the mark notes (read or saved).
    void note(const PlacementPtr& mark)
    {
        const std::weak_ptr<const KWTDataEntry>& tree = mark->fileRoot();
        const QString& path = mark->file()->path;
        if (const auto earlier = m_latestOfTree.find(tree); earlier != m_latestOfTree.end()) {
            std::erase(m_latestByPath[earlier->second->file()->path], earlier->second);
            m_latestOfTree.erase(earlier);
        }
        if (mark->isRead()) {
            std::vector<std::weak_ptr<const KWTDataEntryPlacement>>& reads = m_readsByPath[path];
            std::erase_if(reads, [](const auto& read) { return read.expired(); });
            reads.push_back(mark);
        } else {
            // A write: what closed trees last read or saved of that file it holds no more, but what
            // this tree read, which its own saves leave standing.
            const KWTDataEntryPlacement* read = mark->readOfTree().get();
            std::erase_if(m_latestByPath[path], [&](const PlacementPtr& each) {
                const bool isGone = each->fileRoot().expired()
                    && !(read && read->file() && read->file()->path == path
                         && read->file()->identity == each->file()->identity);
                if (isGone)
                    m_latestOfTree.erase(each->fileRoot());
                return isGone;
            });
        }
        m_latestOfTree.emplace(tree, mark);
        m_latestByPath[path].push_back(mark);
        for (const KWTDataEntryPlacement::GroupAt& group : mark->groups())
            m_markOfGroup.insert_or_assign(group.group, mark);
        if (m_markOfGroup.size() >= 2 * m_groupsAfterSweep + 64) {
            std::erase_if(m_markOfGroup, [](const auto& each) { return each.second.expired(); });
            m_groupsAfterSweep = m_markOfGroup.size();
        }
    }

    struct StandIn
    {
        KWTDataEntryPtr node; // the window's group or top level; none where the window shows the file's copy
        bool isFileCopy = false;
    };
    // What stands for the place in the window that read the file as the place's tree last read or
    // saved it, where that tree is replaced or closed and the window is kept open.
    template <class IsKept>
    std::optional<StandIn> standInFor(const WeakEntry& place, quint64 entry, const IsKept& isKept,
                                      const OpenTrees& openTrees) const
    {
        const auto noted = m_markOfGroup.find(place);
        const PlacementPtr mark = noted == m_markOfGroup.end() ? nullptr : noted->second.lock();
        if (!mark || !mark->file())
            return std::nullopt;
        const std::weak_ptr<const KWTDataEntry>& tree = mark->fileRoot();
        if (const std::shared_ptr<const KWTDataEntry> root = tree.lock(); root && openTrees) {
            const TreeAccess access = openTrees(*root);
            if (access != TreeAccess::Closed && access != TreeAccess::ThrownAway)
                return std::nullopt;
        }
        const auto latest = m_latestOfTree.find(tree);
        const KWTDataEntryPlacement& last = latest == m_latestOfTree.end() ? *mark : *latest->second;
        const auto reads = m_readsByPath.find(last.file()->path);
        if (reads == m_readsByPath.end())
            return std::nullopt;
        // The window that read that file as the tree last read or saved it, the newest first. The
        // group it read at the place's path stands for the place wherever it has gone since, the
        // window having closed too.
        const KWTDataEntryPlacement::IndexPath* path = last.pathOf(place);
        for (auto each = reads->second.rbegin(); each != reads->second.rend(); ++each) {
            const std::shared_ptr<const KWTDataEntryPlacement> read = each->lock();
            if (!read || !(read->file()->identity == last.file()->identity) || isSameTree(read->fileRoot(), tree))
                continue;
            const KWTDataEntryPtr window = std::const_pointer_cast<KWTDataEntry>(read->fileRoot().lock());
            const bool isWindowKept = window && isKept(window);
            if (isWindowKept && last.heldEntry(entry))
                return StandIn{nullptr, true};
            const KWTDataEntryPtr group = path && !last.heldEntry(entry) ? read->groupAt(*path) : nullptr;
            if (group && isKept(group))
                return StandIn{group};
            if (isWindowKept)
                return group ? std::nullopt : std::optional<StandIn>(StandIn{window});
        }
        return std::nullopt;
    }

    // Whether a group whose tree is gone may still count as a window's group: a read or save of its
    // file noted it, and that mark lives on (a write of the file by another tree lets it go). Where
    // none does, its tree is closed for good and the group counts for nothing.
    bool mayStandIn(const WeakEntry& group) const
    {
        const auto noted = m_markOfGroup.find(group);
        return noted != m_markOfGroup.end() && !noted->second.expired();
    }

private:
    static bool isSameTree(const std::weak_ptr<const KWTDataEntry>& a, const std::weak_ptr<const KWTDataEntry>& b)
    {
        return !a.owner_before(b) && !b.owner_before(a);
    }

    // Each tree's latest read or save, by the tree and by the file's path; every read, by the path.
    std::map<std::weak_ptr<const KWTDataEntry>, PlacementPtr, std::owner_less<>> m_latestOfTree;
    std::unordered_map<QString, std::vector<PlacementPtr>> m_latestByPath;
    std::unordered_map<QString, std::vector<std::weak_ptr<const KWTDataEntryPlacement>>> m_readsByPath;
    std::map<std::weak_ptr<KWTDataEntry>, std::weak_ptr<KWTDataEntryPlacement>, std::owner_less<>> m_markOfGroup;
    size_t m_groupsAfterSweep = 0;
};

// An entry an insertion put into its node, with what it held then. The step can take it out again
// only while the node, in an open tree, holds it, so it keeps the entry's number alone: one that has
// gone on into a document that closed goes with that document's tree.
struct InsertedEntry
{
    InsertedEntry(const KWTDataEntryPtr& entry, HeldEntries heldThen)
        : number(entry->uniqueNumber())
        , held(std::move(heldThen))
    {
    }
    quint64 number = 0;
    HeldEntries held;
};
using InsertedEntries = std::vector<InsertedEntry>;

// The entries with what each holds now, as a step records them (RemovedEntries or InsertedEntries).
template <class StepEntries>
StepEntries stepEntriesOf(const KWTDataEntryList& entries)
{
    StepEntries recorded;
    for (const KWTDataEntryPtr& entry : entries)
        recorded.push_back({entry, heldEntriesOf(*entry)});
    return recorded;
}

// A step acts on one entry, with the single-entry operations, or on a run of entries.
enum class StepKind { Entry, Run };

// What an insertion's opposites share: the node, how they act, the document's open trees and the
// insertion that made the entries (none for a removal's opposites).
struct StepPlace
{
    WeakEntry node;
    StepKind kind = StepKind::Entry;
    OpenTrees openTrees;
    PlacementPtr creation;
};

void registerTakeOut(UndoManager& undoManager, const KWTDataEntryPtr& node, InsertedEntries entries, TRVRange range,
                     const StepPlace& place);
void registerPutBack(UndoManager& undoManager, const KWTDataEntryPtr& node, RemovedEntries entries, qsizetype location,
                     const StepPlace& place);

// Takes the entries going out of the node, answering the node's references in the entries' order
// (null for one it does not hold): by their range where they sit there whole from the location (none
// for entries that may not go as a range), reported as a range; else in one pass over the children,
// wherever they lie among them, reported as taking them out one by one in their order would be.
// Before anything goes it tells the range, or each entry with its index as the ones before it leave
// it.
using BeforeRangeGoes = std::function<void(TRVRange range)>;
using BeforeEntryGoes = std::function<void(const KWTDataEntryPtr& entry, qsizetype index)>;
KWTDataEntryList takeGoingOut(KWTDataEntry& node, const std::vector<const KWTDataEntryPtr*>& going,
                              std::optional<qsizetype> location, const BeforeRangeGoes& beforeRange = {},
                              const BeforeEntryGoes& beforeEach = {});

// The plain removals: the range's or the entry's opposite registered, then the tree changed.
void removeRange(UndoManager& undoManager, const KWTDataEntryPtr& node, TRVRange range, StepPlace place)
{
    place.kind = StepKind::Run;
    registerPutBack(undoManager, node, stepEntriesOf<RemovedEntries>(node->objectsInRange(range)), range.location,
                    place);
    node->removeObjectsInRange(range);
}

void removeOne(UndoManager& undoManager, const KWTDataEntryPtr& node, RemovedEntry entry, StepPlace place)
{
    const qsizetype index = node->indexOfObject(entry.entry.get());
    const KWTDataEntryPtr removed = entry.entry;
    place.kind = StepKind::Entry;
    registerPutBack(undoManager, node, {std::move(entry)}, index, place);
    node->removeObject(removed);
}

// Whether the insertion's document is throwing its changes away.
bool isMakingThrownAway(const KWTDataEntryPlacement& creation, const OpenTrees& openTrees)
{
    const std::shared_ptr<const KWTDataEntry> root = creation.stepRoot().lock();
    return root && openTrees && openTrees(*root) == TreeAccess::ThrowingAway;
}

// The insertion's making of the entry, and of what it made inside it, counts as undone or not.
void noteMakingOf(const KWTDataEntry& entry, KWTDataEntryPlacement& creation, bool isUndone)
{
    creation.setUndoneFor(entry.uniqueNumber(), isUndone);
    visitHeldEntries(entry, [&](const KWTDataEntryPtr& inner) {
        if (inner->creation().get() == &creation)
            creation.setUndoneFor(inner->uniqueNumber(), isUndone);
    });
}

// How many of the entries, and of those they hold, the insertion made (a save since included).
size_t madeWithin(const KWTDataEntryList& entries, const KWTDataEntryPlacement& creation)
{
    size_t made = 0;
    const auto count = [&](const KWTDataEntry& entry) { made += creation.isOwnEntry(entry.uniqueNumber()) ? 1 : 0; };
    for (const KWTDataEntryPtr& entry : entries) {
        count(*entry);
        visitHeldEntries(*entry, [&](const KWTDataEntryPtr& inner) { count(*inner); });
    }
    return made;
}

// The opposite of an insertion: those of its entries that may go are taken out, by the run's range
// where the very entries all still sit there, else one by one. An entry's making counts as undone
// once it is taken out, and for every entry where the insertion's document throws its changes away,
// though it takes nothing out; a plain Undo that takes nothing out changes nothing. While its
// document throws its changes away, another document's tree gives up the entries the insertion made
// where they lie as new entries thrown away (with nothing in them that would be lost).
void takeOutInsertedEntrys(UndoManager& undoManager, const InsertedEntries& entries, TRVRange range,
                           const StepPlace& place)
{
    if (place.creation && isMakingThrownAway(*place.creation, place.openTrees)) {
        place.creation->setUndone(true);
        place.creation->setThrownAway();
    }
    const KWTDataEntryPtr node = place.node.lock();
    const TreeAccess access = node ? accessToNode(*node, place.openTrees) : TreeAccess::Closed;
    const bool isAnotherTree = access == TreeAccess::ReturnsOnly && place.creation;
    if (!isOpen(access) && !isAnotherTree)
        return;
    std::vector<quint64> numbers;
    for (const InsertedEntry& entry : entries)
        numbers.push_back(entry.number);
    const KWTDataEntryList inserted = childrenNumbered(*node, numbers);
    KWTDataEntryList taken;
    for (size_t index = 0; index < entries.size(); ++index) {
        const KWTDataEntryPtr& entry = inserted[index];
        if (entry && holdsOnly(*entry, entries[index].held)
            && (!isAnotherTree
                || (mayGoWithTheChangesThrownAway(*entry, place.openTrees)
                    && holdsOnlyWhatMayGo(*entry, place.openTrees))))
            taken.push_back(entry);
    }
    if (place.creation && !place.creation->isUndone()) {
        // One mark for the whole insertion only where everything it made goes out with what is
        // taken: a member dragged out of a group it made was not taken out, and stays made.
        if (taken.size() == entries.size() && madeWithin(taken, *place.creation) == place.creation->ownEntryCount())
            place.creation->setUndone(true);
        else
            for (const KWTDataEntryPtr& entry : taken)
                noteMakingOf(*entry, *place.creation, true);
    }
    // A run that is still whole goes back as a run; else each entry's opposite puts it back at its own
    // index.
    std::vector<const KWTDataEntryPtr*> going;
    going.reserve(taken.size());
    for (const KWTDataEntryPtr& entry : taken)
        going.push_back(&entry);
    StepPlace runPlace = place;
    runPlace.kind = StepKind::Run;
    StepPlace entryPlace = place;
    entryPlace.kind = StepKind::Entry;
    takeGoingOut(
        *node, going,
        place.kind == StepKind::Run && taken.size() == entries.size() ? std::optional(range.location) : std::nullopt,
        [&](TRVRange whole) {
            registerPutBack(undoManager, node, stepEntriesOf<RemovedEntries>(node->objectsInRange(whole)),
                            whole.location, runPlace);
        },
        [&](const KWTDataEntryPtr& entry, qsizetype index) {
            registerPutBack(undoManager, node, {{entry, heldEntriesOf(*entry)}}, index, entryPlace);
        });
}

// The entries that documents throwing their changes away have put back into other documents' trees,
// kept weakly in the running discard's record: a later undo of the same discard may undo a move that
// had carried one there, or had put it where a removal took it from, and then it, or what it holds,
// lies where no standing move put it.
void noteReturnedEntry(const KWTDataEntryPtr& entry)
{
    if (DiscardCheck::Record* discard = runningDiscard())
        discard->returned.push_back(entry);
}

// An entry that an earlier discard's return took out of a node, with its index there and the step
// that had put it there.
struct TakenEntry
{
    WeakEntry entry;
    WeakEntry from;
    qsizetype index = 0;
    PlacementPtr placement;
};

// The runs that discards returned into other documents' trees, each with the node it went into:
// its return notes where it took each entry from (the node, its index there and what had put it
// there). Should that document throw its changes away later, an entry that still lies where the
// return put it, where no closed file holds it whole, goes back there if it lies open then, rather
// than be lost with that tree. A later discard asks it, so it outlives the discard that noted each
// run; a run goes once no entry holds its return.
class ReturnsIntoOtherTrees
{
public:
    static ReturnsIntoOtherTrees& shared() { return processWide<ReturnsIntoOtherTrees>(); }
    // The return put its entries into the node, in the tree of the root, in the discard numbered so.
    void note(const std::shared_ptr<const KWTDataEntryReturn>& by, const KWTDataEntryPtr& into,
              const KWTDataEntry& root, quint64 discard)
    {
        if (!m_returns.empty() && m_returns.back().by.lock() == by)
            return;
        if (m_returns.size() >= 2 * m_returnsAfterSweep + 8) {
            std::erase_if(m_returns, [](const Return& each) { return each.by.expired(); });
            m_returnsAfterSweep = m_returns.size();
        }
        m_returns.push_back({by, into, root.weak_from_this(), discard});
    }
    // The entries that earlier discards than this one returned into the root's tree and that still
    // lie where their returns put them, the earliest noted first (within a run, from its end). This
    // discard's own returns the rule decides.
    std::vector<TakenEntry> stillWhereReturned(const KWTDataEntry& root, quint64 discard)
    {
        std::erase_if(m_returns, [](const Return& each) { return each.by.expired(); });
        // Each run's rank among them, and each node they went into, looked through once.
        std::unordered_map<const KWTDataEntryReturn*, size_t> ranks;
        std::vector<KWTDataEntryPtr> nodes;
        std::unordered_set<const KWTDataEntry*> nodesSeen;
        for (size_t rank = 0; rank < m_returns.size(); ++rank) {
            const Return& each = m_returns[rank];
            const KWTDataEntryPtr into = each.into.lock();
            if (!into || each.root.lock().get() != &root || each.discard == discard)
                continue;
            ranks.emplace(each.by.lock().get(), rank);
            if (nodesSeen.insert(into.get()).second)
                nodes.push_back(into);
        }
        struct Found
        {
            size_t rank;
            qsizetype position;
            KWTDataEntryPtr entry;
        };
        std::vector<Found> found;
        for (const KWTDataEntryPtr& node : nodes) {
            qsizetype position = 0;
            for (const KWTDataEntryPtr& entry : node->subObjects()) {
                const KWTDataEntryReturn* by = entry->lastReturn().get();
                if (const auto rank = by ? ranks.find(by) : ranks.end(); rank != ranks.end())
                    found.push_back({rank->second, position, entry});
                ++position;
            }
        }
        std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
            return a.rank != b.rank ? a.rank < b.rank : a.position > b.position;
        });
        // What each return noted for its entries, read once for the runs that have some left: the
        // entries of a run come together.
        std::unordered_map<quint64, KWTDataEntryReturn::Noted> noted;
        const KWTDataEntryReturn* read = nullptr;
        std::vector<TakenEntry> earliestFirst;
        earliestFirst.reserve(found.size());
        for (const Found& each : found) {
            const std::shared_ptr<const KWTDataEntryReturn>& by = each.entry->lastReturn();
            if (std::exchange(read, by.get()) != by.get()) {
                noted.clear();
                by->visitNoted([&noted](quint64 number, KWTDataEntryReturn::Noted entry) {
                    noted.insert_or_assign(number, std::move(entry));
                });
            }
            const auto entry = noted.find(each.entry->uniqueNumber());
            if (entry != noted.end())
                earliestFirst.push_back({each.entry, by->from(), entry->second.index, entry->second.placement});
        }
        return earliestFirst;
    }

private:
    struct Return
    {
        std::weak_ptr<const KWTDataEntryReturn> by;
        std::weak_ptr<KWTDataEntry> into;
        std::weak_ptr<const KWTDataEntry> root; // of the tree it went into
        quint64 discard = 0;
    };
    std::vector<Return> m_returns;
    size_t m_returnsAfterSweep = 0;
};

KWTDataEntryPtr nodeOfRemovalKeptOpen(const KWTDataEntry& node, const OpenTrees& openTrees);

// The running discard's undo of a removal could not put the entries back into an open tree: each
// that no node holds is at risk with all it holds, and its end finds it a place along its way.
void noteNotPutBack(const RemovedEntries& entries, const KWTDataEntryPtr& node, qsizetype location)
{
    DiscardCheck::Record* discard = runningDiscard();
    if (!discard)
        return;
    for (const RemovedEntry& removed : entries) {
        if (isHeldByANode(*removed.entry))
            continue;
        discard->noted.push_back({removed.entry, node, location, {}, removed.entry->placement(), false, true});
        noteEntriesBelow(*discard, removed.entry, nullptr, false, true);
    }
}
// The opposite of a removal: those of its entries that may go back, as one run from the old
// location (the node's end where the node has fewer children now). While the document throws its
// changes away, they go back into their node in another document's tree too, as a move's entries do.
// Into a node in a removed group that an open document's removal keeps they go at any undo: else
// nothing would hold them, neither this history, thrown away or past them, nor that removal, whose
// undo could not bring them back. One that a closed file holds whole goes with the history instead,
// as from a tree thrown away. One that did not lie in that removed group when its removal ran goes
// to the top level of the document whose history holds the removal, while that one is kept open.
void putBackRemovedEntrys(UndoManager& undoManager, const RemovedEntries& entries, qsizetype location,
                          const StepPlace& place, const RemovalHolds::Hold* hold)
{
    const KWTDataEntryPtr node = place.node.lock();
    const TreeAccess access = node ? accessToNode(*node, place.openTrees) : TreeAccess::Closed;
    const bool isInRemovedGroup =
        node && access == TreeAccess::Closed && hold && nodeOfRemovalKeptOpen(*node, place.openTrees);
    // What a discard's undo cannot put back would go with the history thrown away: its end finds it a
    // place.
    const bool isDiscardsUndo = runningDiscard() && undoManager.isUndoing();
    if (!isReceiving(access) && !isInRemovedGroup) {
        if (isDiscardsUndo)
            noteNotPutBack(entries, node, location);
        return;
    }
    // Into a removed group goes what lay in it when the removal that keeps it ran: the undo of that
    // removal would bring anything else into a document it never lay in. That goes to the top level
    // of the document whose history holds the removal, while that one is kept open, by a return
    // that keeps its way through the node it would have gone back into.
    KWTDataEntryPtr topLevel;
    const RemovalHolds::Hold* keeping = nullptr;
    const KWTDataEntry* removedTop = nullptr;
    KWTDataEntryPtr keptAlive;
    if (isInRemovedGroup) {
        bool isRoot = false;
        removedTop = &topOfNode(*node, keptAlive, isRoot);
        keeping = isRoot ? nullptr : RemovalHolds::shared().holdOf(*removedTop);
        if (auto root = keeping ? std::const_pointer_cast<KWTDataEntry>(keeping->root.lock()) : nullptr;
            root && isTreeKeptOpen(*root, place.openTrees))
            topLevel = std::move(root);
    }
    KWTDataEntryList toTopLevel;
    InsertedEntries returningToTopLevel;
    InsertedEntries returning;
    KWTDataEntryList run;
    RemovedEntries notPutBack;
    for (const RemovedEntry& entry : entries) {
        if (isInRemovedGroup && isHeldWholeByAClosedFile(*entry.entry, entry.entry->placement(), place.openTrees))
            continue;
        // One that a node holds, or that holds the node (the removed group itself, say), stays.
        const bool mayGo = !isHeldByANode(*entry.entry) && !node->isDescendantOfNode(entry.entry.get());
        if (mayGo && topLevel && !keeping->heldWhenRemoved(*removedTop, entry.entry->uniqueNumber())
            && !topLevel->isDescendantOfNode(entry.entry.get())) {
            toTopLevel.push_back(entry.entry);
            returningToTopLevel.push_back({entry.entry, entry.held});
            continue;
        }
        if (mayGo) {
            // Taken out again only while it holds no more than when it was removed.
            returning.push_back({entry.entry, entry.held});
            run.push_back(entry.entry);
        } else if (isDiscardsUndo) {
            notPutBack.push_back(entry);
        }
    }
    noteNotPutBack(notPutBack, node, location);
    if (!toTopLevel.empty()) {
        const qsizetype at = topLevel->objectCount();
        registerTakeOut(undoManager, topLevel, std::move(returningToTopLevel), {at, qsizetype(toTopLevel.size())},
                        place);
        auto by = makeApart<KWTDataEntryReturn>(node, location);
        for (const KWTDataEntryPtr& entry : toTopLevel)
            by->noteEntry(entry->uniqueNumber(), entry->placement(), immediateWayOf(*entry), entry->lastReturn(),
                          location);
        topLevel->insertObjectsAtIndex(toTopLevel, at);
        const bool isReturn = accessToNode(*topLevel, place.openTrees) == TreeAccess::ReturnsOnly;
        for (const KWTDataEntryPtr& entry : toTopLevel) {
            entry->setPlacementByReturn(placementOrUndone(entry->placement()), by);
            if (isReturn) {
                noteReturnedEntry(entry);
                noteDiscardPut(entry, topLevel, at);
            }
        }
    }
    if (run.empty())
        return;
    if (place.creation) {
        // Made again for the entries that go back; those that stay out stay undone.
        if (place.creation->isUndone()) {
            place.creation->setUndone(false);
            if (run.size() != entries.size()) {
                std::unordered_set<const KWTDataEntry*> goingBack;
                for (const KWTDataEntryPtr& entry : run)
                    goingBack.insert(entry.get());
                for (const RemovedEntry& entry : entries)
                    if (!goingBack.contains(entry.entry.get()))
                        noteMakingOf(*entry.entry, *place.creation, true);
            }
        }
        if (place.creation->hasUndoneEntries())
            for (const KWTDataEntryPtr& entry : run)
                noteMakingOf(*entry, *place.creation, false);
    }
    location = std::min(location, node->objectCount());
    registerTakeOut(undoManager, node, std::move(returning), {location, qsizetype(run.size())}, place);
    if (place.kind == StepKind::Entry)
        node->insertObjectAtIndex(run.front(), location);
    else
        node->insertObjectsAtIndex(run, location);
    if (access == TreeAccess::ReturnsOnly)
        for (const KWTDataEntryPtr& entry : run) {
            noteReturnedEntry(entry);
            noteDiscardPut(entry, node, location);
        }
    else if (access == TreeAccess::ThrowingAway)
        for (const KWTDataEntryPtr& entry : run)
            noteDiscardPutBackIntoTreeThrownAway(entry, node, location);
}

void registerTakeOut(UndoManager& undoManager, const KWTDataEntryPtr& node, InsertedEntries entries, TRVRange range,
                     const StepPlace& place)
{
    StepPlace takeOutPlace = place;
    takeOutPlace.node = node;
    registerOpposite(undoManager, [&undoManager, entries = std::move(entries), range, takeOutPlace] {
        takeOutInsertedEntrys(undoManager, entries, range, takeOutPlace);
    });
}

// A removal's opposite, on the undo stack, holds its entries for the rule's removed groups; that of
// an undone insertion does not.
void registerPutBack(UndoManager& undoManager, const KWTDataEntryPtr& node, RemovedEntries entries, qsizetype location,
                     const StepPlace& place)
{
    auto removed = std::make_shared<const RemovedEntries>(std::move(entries));
    std::shared_ptr<const RemovalHolds::Hold> hold;
    if (!undoManager.isUndoing())
        hold = RemovalHolds::shared().hold(node, stepTreeOf(place.openTrees, *node), removed);
    StepPlace putBackPlace = place;
    putBackPlace.node = node;
    registerOpposite(undoManager, [&undoManager, removed = std::move(removed), location, putBackPlace, hold] {
        putBackRemovedEntrys(undoManager, *removed, location, putBackPlace, hold.get());
    });
}

// One entry of a move, by its unique number, with the node at its other end: for the undo the node
// it was taken out of, its index there and what had put it there (and the return that did, if one
// did); for the redo the node it went back into.
struct MovedEntry
{
    quint64 number = 0;
    WeakEntry otherNode;
    qsizetype otherIndex = 0;
    PlacementPtr placement;
    std::shared_ptr<const KWTDataEntryReturn> by{};
    quint64 position = 0; // among the part's entries, in the order the move took them

    // Where the move took the entry from, as its way back.
    WayBack wayBack() const { return {otherNode, otherIndex, placement, by}; }
};

// The entries of a move in run order: their unique numbers as runs with a common step (a selection
// of thousands of barcodes made one after the other is one run, also where each one's add-on took
// the number between two of them), and the rest as runs of entries that share it. A selection moved
// out of one group costs a run of each, and nothing of an entry that went on into a document that
// closed stays alive.
class MovedEntries
{
public:
    void append(MovedEntry entry)
    {
        NumberRun* numbers = m_numbers.empty() ? nullptr : &m_numbers.back();
        if (numbers && numbers->count == 1)
            numbers->step = entry.number - numbers->first;
        // Numbers that fall with the run count too: the arithmetic wraps around.
        if (numbers && numbers->first + numbers->step * numbers->count == entry.number)
            ++numbers->count;
        else
            m_numbers.push_back({entry.number, 1, 1});
        // Entries taken out of one node from indexes a common step apart (every other one of a
        // group, or each one where the ones before stayed) share a run too.
        if (!m_rest.empty()) {
            RestRun& last = m_rest.back();
            if (isSameNode(last.otherNode, entry.otherNode) && last.placement == entry.placement
                && last.by == entry.by) {
                if (last.count == 1)
                    last.indexStep = entry.otherIndex - last.otherIndex;
                if (last.otherIndex + last.indexStep * qsizetype(last.count) == entry.otherIndex) {
                    ++last.count;
                    return;
                }
            }
        }
        m_rest.push_back(
            {std::move(entry.otherNode), entry.otherIndex, std::move(entry.placement), 1, std::move(entry.by), 0});
    }
    bool isEmpty() const { return m_numbers.empty(); }
    // The entry with the number, if the move took it: found through the runs, none of it unpacked.
    std::optional<MovedEntry> entryNumbered(quint64 number) const
    {
        quint64 position = 0;
        const auto findIn = [number](const NumberRun& run) -> std::optional<quint64> {
            // A run goes up or, its step wrapped around, down.
            const bool isUp = run.step < (quint64(1) << 63);
            const quint64 distance = isUp ? number - run.first : run.first - number;
            const quint64 stride = isUp ? run.step : quint64(0) - run.step;
            if (isUp ? number < run.first : number > run.first)
                return std::nullopt;
            if (stride == 0)
                return distance == 0 ? std::optional<quint64>(0) : std::nullopt;
            if (distance % stride != 0 || distance / stride >= run.count)
                return std::nullopt;
            return distance / stride;
        };
        for (const NumberRun& run : m_numbers) {
            if (const std::optional<quint64> offset = findIn(run)) {
                position += *offset;
                const quint64 taken = position;
                for (const RestRun& rest : m_rest) {
                    if (position < rest.count)
                        return MovedEntry{
                            number,         rest.otherNode, rest.otherIndex + rest.indexStep * qsizetype(position),
                            rest.placement, rest.by,        taken};
                    position -= rest.count;
                }
                return std::nullopt;
            }
            position += run.count;
        }
        return std::nullopt;
    }
    std::vector<MovedEntry> entries() const
    {
        std::vector<MovedEntry> entries;
        for (const NumberRun& run : m_numbers)
            for (quint64 offset = 0; offset < run.count; ++offset)
                entries.push_back({run.first + run.step * offset, {}, 0, nullptr, nullptr});
        auto entry = entries.begin();
        for (const RestRun& run : m_rest)
            for (quint64 offset = 0; offset < run.count; ++offset, ++entry) {
                entry->otherNode = run.otherNode;
                entry->otherIndex = run.otherIndex + run.indexStep * qsizetype(offset);
                entry->placement = run.placement;
                entry->by = run.by;
            }
        return entries;
    }

private:
    struct NumberRun
    {
        quint64 first = 0;
        quint64 step = 1;
        quint64 count = 0;
    };
    struct RestRun
    {
        WeakEntry otherNode;
        qsizetype otherIndex = 0;
        PlacementPtr placement;
        quint64 count = 0;
        std::shared_ptr<const KWTDataEntryReturn> by;
        qsizetype indexStep = 0; // from each entry's index to the next one's
    };
    std::vector<NumberRun> m_numbers;
    std::vector<RestRun> m_rest;
};

// Entries a move put into one node: the run of the drop, and for a redo also each inner entry that
// the undo had sent on its way, back into the group it left.
struct MovePart
{
    WeakEntry node;
    qsizetype location = 0; // where the entries start in the node
    MovedEntries entries;
};

// A move as its undo or redo finds it. An undo's move carries its own placement: what its entries
// note while they lie where the move put them.
struct Move
{
    std::vector<MovePart> parts;
    PlacementPtr placement;
    OpenTrees openTrees;
};

void registerMoveBack(UndoManager& undoManager, Move move);
void registerMoveAgain(UndoManager& undoManager, Move move);

// Where an entry's way back ends: on from each place that does not count (its step undone without
// taking the entry back, and no standing move carried it on from there), to where that undo would
// have put it.
WayBack endOfWayBack(quint64 entry, WayBack way)
{
    while (way.placement) {
        const WayBack* next = way.placement->wayOnFrom(entry);
        if (!next)
            break;
        way = *next;
    }
    return way;
}

// The first step of the entry's way on from its place, if its place does not count.
std::optional<WayBack> immediateWayOf(const KWTDataEntry& entry)
{
    const PlacementPtr& placement = entry.placement();
    const WayBack* way = placement ? placement->wayOnFrom(entry.uniqueNumber()) : nullptr;
    return way ? std::optional<WayBack>(*way) : std::nullopt;
}

// Where the end of the entry's way lies from the entry's place, if anywhere.
std::optional<WayBack> endOfWayOf(const KWTDataEntry& entry)
{
    const PlacementPtr& placement = entry.placement();
    const WayBack* way = placement ? placement->wayOnFrom(entry.uniqueNumber()) : nullptr;
    if (!way)
        return std::nullopt;
    return endOfWayBack(entry.uniqueNumber(), *way);
}

// Where the entry lies as it is decided, which sets what may happen to it.
enum class Holding {
    // A tree of an open document, the step's own while it throws its changes away included.
    OpenTree,
    // Another open document's tree while a document throws its changes away.
    AnotherTree,
    // The tree of a document whose changes are thrown away, before it goes.
    TreeThrownAway,
    // A removed group that a removal step of an open document holds (or one inside it): what a move
    // put there goes on along its way from there, but nothing is thrown away from it.
    RemovedGroup,
};

// What the rule decides for an entry.
struct Decision
{
    enum class Fate { Stays, GoesBack, GoesWithWhatIsThrownAway };
    Fate fate = Fate::Stays;
    KWTDataEntryPtr into{};
    WayBack end{};
};

// The node where the way ends, if it lies in a tree that may receive the entry and outside it.
KWTDataEntryPtr receivingNode(const KWTDataEntry& entry, const WayBack& end, const OpenTrees& openTrees)
{
    KWTDataEntryPtr node = end.node.lock();
    if (!node || node->isDescendantOfNode(&entry))
        return nullptr;
    return isReceiving(accessOfNode(*node, openTrees)) ? node : nullptr;
}

// Where the undo of the removal step that holds the entry the node is, or lies inside, would put it
// back, if that lies in an open document's tree and the step's document is open; null else.
// A group removed inside a group removed later counts through the removals above it: their undos
// bring all back together.
KWTDataEntryPtr nodeOfRemovalKeptOpen(const KWTDataEntry& node, const OpenTrees& openTrees)
{
    KWTDataEntryPtr keptAlive;
    const KWTDataEntry* current = &node;
    std::unordered_set<const KWTDataEntry*> passed; // ends the walk should removals form a ring
    while (openTrees) {
        bool isRoot = false;
        const KWTDataEntry& top = topOfNode(*current, keptAlive, isRoot);
        if (!passed.insert(&top).second)
            return nullptr;
        const RemovalHolds::Hold* hold = isRoot ? nullptr : RemovalHolds::shared().holdOf(top);
        KWTDataEntryPtr holdNode = hold ? hold->node.lock() : nullptr;
        const std::shared_ptr<const KWTDataEntry> holdRoot = hold ? hold->root.lock() : nullptr;
        if (!holdNode || !holdRoot || !isReceiving(openTrees(*holdRoot)))
            return nullptr;
        const TreeAccess access = accessToNode(*holdNode, openTrees);
        if (isReceiving(access))
            return holdNode;
        if (access != TreeAccess::Closed)
            return nullptr;
        keptAlive = std::move(holdNode);
        current = keptAlive.get();
    }
    return nullptr;
}

// A node inside a removed group that a removal step of an open document holds counts for the entry
// as itself where the entry lay in that group when the removal last ran (its undo brings both back),
// else as the top level of the document whose history holds the removal, while that document is
// open; a removal of a history being thrown away gives no place.
template <class IsKept>
KWTDataEntryPtr removedPlaceThatCounts(const KWTDataEntry& entry, const KWTDataEntryPtr& node, const IsKept& isKept,
                                       const OpenTrees& openTrees)
{
    KWTDataEntryPtr keptAlive;
    bool isRoot = false;
    const KWTDataEntry& top = topOfNode(*node, keptAlive, isRoot);
    const RemovalHolds::Hold* hold = isRoot || !openTrees ? nullptr : RemovalHolds::shared().holdOf(top);
    const KWTDataEntryPtr root =
        hold ? std::const_pointer_cast<KWTDataEntry>(hold->root.lock()) : nullptr;
    if (!root)
        return nullptr;
    const TreeAccess access = openTrees(*root);
    if (access == TreeAccess::Closed || access == TreeAccess::ThrownAway || access == TreeAccess::ThrowingAway)
        return nullptr;
    if (hold->heldWhenRemoved(top, entry.uniqueNumber())) {
        const KWTDataEntryPtr holdNode = nodeOfRemovalKeptOpen(*node, openTrees);
        return holdNode && !holdNode->isDescendantOfNode(&entry) ? node : nullptr;
    }
    return isKept(root) && !root->isDescendantOfNode(&entry) ? root : nullptr;
}

// What a place on the entry's way counts as, once for every part that walks a way, in the order its
// parts win: a place inside the entry is passed over; a node in a tree kept open counts as itself; for
// a discard's end, a group of a tree a Revert replaced, or of a closed document whose file a window
// has read again, counts as what stands for it in that window (FileReads), unless the entry still lay
// there when that document's own discard threw the tree away, which decided it there; where that
// window's file holds the entry, the window shows its copy and nothing is brought back (isFileCopy);
// a removed group counts as removedPlaceThatCounts says; anything else does not count. The steps
// themselves (a move's undo, the give-back) take no place a window stands in for: where they would,
// which document closes first decides where the entry ends; the end of the discard keeps it all the
// same.
struct CountedPlace
{
    KWTDataEntryPtr node;
    bool isFileCopy = false;
};
template <class IsKept>
CountedPlace countedPlace(const KWTDataEntry& entry, const WeakEntry& place, bool mayStandIn, const IsKept& isKept,
                          const OpenTrees& openTrees)
{
    const KWTDataEntryPtr node = place.lock();
    if (node && node->isDescendantOfNode(&entry))
        return {};
    if (node && isKept(node))
        return {node};
    if (mayStandIn)
        if (const std::optional<FileReads::StandIn> standIn =
                FileReads::shared().standInFor(place, entry.uniqueNumber(), isKept, openTrees)) {
            if (standIn->isFileCopy)
                return {nullptr, true};
            if (!standIn->node->isDescendantOfNode(&entry))
                return {standIn->node};
        }
    if (node)
        return {removedPlaceThatCounts(entry, node, isKept, openTrees)};
    return {};
}

// Where the steps may put an entry: a node in a tree that may receive it.
auto receivingFor(const OpenTrees& openTrees)
{
    return [&openTrees](const KWTDataEntryPtr& node) { return isReceiving(accessOfNode(*node, openTrees)); };
}

// The newest place on the way from the entry's place that counts (countedPlace), for the steps.
std::optional<WayBack> openPlaceOnWayOf(const KWTDataEntry& entry, const OpenTrees& openTrees)
{
    const PlacementPtr& placement = entry.placement();
    for (const WayBack* way = placement ? placement->wayOnFrom(entry.uniqueNumber()) : nullptr; way;
         way = way->placement ? way->placement->wayOnFrom(entry.uniqueNumber()) : nullptr) {
        const CountedPlace counted = countedPlace(entry, way->node, false, receivingFor(openTrees), openTrees);
        if (counted.isFileCopy)
            return std::nullopt;
        if (counted.node)
            return WayBack{counted.node, way->index, way->placement, way->by};
    }
    return std::nullopt;
}

// The rule of the header, for an entry that lies where no standing step put it, with the end of its
// way if it has one.
Decision decide(const KWTDataEntry& entry, const std::optional<WayBack>& end, Holding holding,
                const OpenTrees& openTrees)
{
    using Fate = Decision::Fate;
    // What lay in a document kept open when the discard began stays there, the window showing it
    // loses nothing, but where its way ends where a closed file holds it: keeping it would make a copy.
    if (holding == Holding::AnotherTree && layInADocumentKeptOpen(entry))
        return {end && isHeldByAClosedFile(end->placement, openTrees) ? Fate::GoesWithWhatIsThrownAway : Fate::Stays};
    if (holding == Holding::AnotherTree && mayGoWithTheChangesThrownAway(entry, openTrees))
        return {Fate::GoesWithWhatIsThrownAway};
    if (holding == Holding::TreeThrownAway && isNewEntryWhoseMakingIsThrownAway(entry, openTrees))
        return {};
    if (!end)
        return {};
    if (KWTDataEntryPtr into = receivingNode(entry, *end, openTrees))
        return {Fate::GoesBack, std::move(into), *end};
    const KWTDataEntryPtr endNode = end->node.lock();
    const bool isHeldByFile = isHeldByAClosedFile(end->placement, openTrees);
    if (holding == Holding::AnotherTree && isHeldByFile)
        return {Fate::GoesWithWhatIsThrownAway};
    if (holding != Holding::TreeThrownAway || isHeldWholeByAClosedFile(entry, end->placement, openTrees))
        return {};
    if (endNode)
        if (KWTDataEntryPtr into = removedPlaceThatCounts(entry, endNode, receivingFor(openTrees), openTrees))
            return {Fate::GoesBack, std::move(into), *end};
    // Rather than be lost with the tree, the entry goes to the newest place on its way that counts.
    if (const std::optional<WayBack> place = openPlaceOnWayOf(entry, openTrees))
        return {Fate::GoesBack, place->node.lock(), *place};
    return {};
}

// Whether the entry may still go where it was decided to: decided again now, it goes there.
bool mayGoNow(const KWTDataEntry& entry, const Decision& decision, Holding holding, const OpenTrees& openTrees)
{
    const Decision now = decide(entry, decision.end, holding, openTrees);
    return now.fate == Decision::Fate::GoesBack && now.into == decision.into;
}

// Whether an entry going into the node arrives in another document's tree: a discard's return, or
// the give-back of a tree thrown away. What it holds is decided there as in another document.
bool arrivesInAnotherTree(const KWTDataEntry& node, Holding holding, const OpenTrees& openTrees)
{
    return holding == Holding::TreeThrownAway || accessOfNode(node, openTrees) == TreeAccess::ReturnsOnly;
}

// Where an entry that goes came from: the node that held it and its index there.
struct Departure
{
    KWTDataEntryPtr from;
    qsizetype index = 0;
};

// The entry has gone where the decision sent it, from where it lay: it lies where its way's end puts
// it (the undone move that sent it keeps no way for it). A return into another document's tree is
// noted for the discard's give-back and for later discards.
void noteArrival(const KWTDataEntryPtr& entry, const Decision& decision, const Departure& departure,
                 const OpenTrees& openTrees, KWTDataEntryPlacement* undoneMove,
                 const std::shared_ptr<const KWTDataEntryReturn>& by)
{
    if (undoneMove)
        undoneMove->forgetWayBack(entry->uniqueNumber());
    const TreeAccess access = accessOfNode(*decision.into, openTrees);
    entry->setPlacementByReturn(decision.end.placement, by);
    if (access == TreeAccess::ReturnsOnly) {
        noteReturnedEntry(entry);
        KWTDataEntryPtr keptAlive;
        bool isRoot = false;
        const KWTDataEntry& root = topOfNode(*decision.into, keptAlive, isRoot);
        if (departure.from && isRoot && by)
            ReturnsIntoOtherTrees::shared().note(by, decision.into, root,
                                                 runningDiscard() ? runningDiscard()->number : 0);
    }
    if (access != TreeAccess::ThrowingAway)
        noteDiscardPut(entry, decision.into, decision.end.index);
}

// An inner entry sent along its way: the group it left, its index there and the node it went into.
struct SentEntry
{
    KWTDataEntryPtr entry;
    KWTDataEntryPtr group;
    qsizetype index = 0;
    KWTDataEntryPtr into;
};

std::vector<SentEntry> decideInnerEntries(const KWTDataEntry& entry, Holding holding, const OpenTrees& openTrees);

// Entries that go with what is thrown away, taken out of their nodes together, one pass a node, while
// one lives: the give-back's second look may send thousands out of one group. An entry is taken out
// before anything else moves, so that every decision sees the trees as taking them out one by one
// would have left them.
class DeferredRemovals
{
public:
    DeferredRemovals()
        : m_outer(std::exchange(running(), this))
    {
    }
    ~DeferredRemovals()
    {
        takeOut();
        running() = m_outer;
    }
    DeferredRemovals(const DeferredRemovals&) = delete;
    DeferredRemovals& operator=(const DeferredRemovals&) = delete;

    static DeferredRemovals*& running()
    {
        static DeferredRemovals* removals = nullptr;
        return removals;
    }
    void note(const KWTDataEntryPtr& holder, const KWTDataEntryPtr& entry)
    {
        if (m_pending.insert(entry.get()).second)
            m_byHolder[holder].push_back(entry);
    }
    // Whether the entry itself is to go: no node holds it for what is decided meanwhile.
    bool isPending(const KWTDataEntry& entry) const { return !m_pending.empty() && m_pending.contains(&entry); }
    // Whether the entry is to go, or lies inside one that is.
    bool isGoing(const KWTDataEntry& entry) const
    {
        if (m_pending.empty())
            return false;
        KWTDataEntryPtr keptAlive;
        for (const KWTDataEntry* current = &entry; current;) {
            if (m_pending.contains(current))
                return true;
            keptAlive = current->parent();
            current = keptAlive.get();
        }
        return false;
    }
    void takeOut()
    {
        for (auto& [holder, entries] : std::exchange(m_byHolder, {})) {
            std::unordered_set<const KWTDataEntry*> going;
            for (const KWTDataEntryPtr& entry : entries)
                going.insert(entry.get());
            std::vector<qsizetype> indexes;
            const KWTDataEntryList& children = holder->subObjects();
            for (qsizetype index = 0; index < qsizetype(children.size()); ++index)
                if (going.contains(children[size_t(index)].get()))
                    indexes.push_back(index);
            for (const KWTDataEntryPtr& entry : holder->takeObjectsAtIndexesOneByOne(indexes))
                noteLeft(*holder, *entry);
        }
        m_pending.clear();
    }

private:
    DeferredRemovals* m_outer;
    std::map<KWTDataEntryPtr, KWTDataEntryList> m_byHolder;
    std::unordered_set<const KWTDataEntry*> m_pending;
};

bool isToBeTakenOut(const KWTDataEntry& entry)
{
    const DeferredRemovals* removals = DeferredRemovals::running();
    return removals && removals->isPending(entry);
}

// Carries out the decision for an entry that its holder holds: it goes (checked again now) with the
// entries inside it decided where it arrives, or goes with what is thrown away (what it holds decided
// first, and only while nothing in it is lost that way), or stays. Answers where it went, for a redo.
std::optional<SentEntry> carryOut(const KWTDataEntryPtr& entry, const KWTDataEntryPtr& holder, const Decision& decision,
                                  Holding holding, const OpenTrees& openTrees,
                                  KWTDataEntryPlacement* undoneMove = nullptr)
{
    switch (decision.fate) {
    case Decision::Fate::Stays: break;
    case Decision::Fate::GoesWithWhatIsThrownAway:
        decideInnerEntries(*entry, Holding::AnotherTree, openTrees);
        if (!holdsOnlyWhatMayGo(*entry, openTrees))
            break;
        if (DeferredRemovals* removals = DeferredRemovals::running()) {
            removals->note(holder, entry);
        } else {
            holder->removeObject(entry);
            noteLeft(*holder, *entry);
        }
        break;
    case Decision::Fate::GoesBack: {
        if (DeferredRemovals* removals = DeferredRemovals::running())
            removals->takeOut();
        if (!mayGoNow(*entry, decision, holding, openTrees))
            break;
        const qsizetype index = holder->indexOfObject(entry.get());
        auto by = makeApart<KWTDataEntryReturn>(holder, index, isTreeThrownAway(*holder, openTrees));
        by->noteEntry(entry->uniqueNumber(), entry->placement(), immediateWayOf(*entry), entry->lastReturn(), index);
        holder->removeObject(entry);
        noteLeft(*holder, *entry);
        decision.into->insertObjectAtIndex(entry, indexWithin(decision.end.index, *decision.into));
        noteArrived(*decision.into, *entry);
        noteArrival(entry, decision, {holder, index}, openTrees, undoneMove, by);
        if (arrivesInAnotherTree(*decision.into, holding, openTrees))
            decideInnerEntries(*entry, Holding::AnotherTree, openTrees);
        return SentEntry{entry, holder, index, decision.into};
    }
    }
    return std::nullopt;
}

// Decides the entries inside the entry that lie where no standing step put them, inner ones first,
// each where its group holds it when its turn comes. Answers those that went, for a redo to put back.
std::vector<SentEntry> decideInnerEntries(const KWTDataEntry& entry, Holding holding, const OpenTrees& openTrees)
{
    // Each entry comes after the group that holds it; backwards, inner ones come first.
    KWTDataEntryList below;
    visitHeldEntries(entry, [&below](const KWTDataEntryPtr& inner) {
        if (liesWhereNoStandingStepPutIt(*inner))
            below.push_back(inner);
    });
    std::vector<SentEntry> sent;
    for (auto inner = below.rbegin(); inner != below.rend(); ++inner) {
        const KWTDataEntryPtr holder = (*inner)->parent();
        if (!holder || !holds(*holder, **inner) || !(*inner)->isDescendantOfNode(&entry))
            continue;
        const Decision decision = decide(**inner, endOfWayOf(**inner), holding, openTrees);
        if (std::optional<SentEntry> went = carryOut(*inner, holder, decision, holding, openTrees))
            sent.push_back(std::move(*went));
    }
    return sent;
}

// The children a node had before an undo took entries out of it, by address: only compared, never
// followed, so that noting them touches none of them.
using ChildrenBefore = std::vector<const KWTDataEntry*>;

// An entry of a part that its undo found in the part's node, with its place in the part's run, the
// end of its way back and what the rule decided for it.
struct FoundEntry
{
    KWTDataEntryPtr entry;
    size_t position = 0;
    WayBack end;
    Decision decision;
};

// The part of an undo that puts an entry back, noted for its redo.
void noteSentEntry(const SentEntry& sent, std::vector<MovePart>& parts)
{
    MovePart part{sent.group, sent.index, {}};
    part.entries.append({sent.entry->uniqueNumber(), sent.into, 0, nullptr});
    parts.push_back(std::move(part));
}

// Where an insertion at an index past the children there are puts the entry: at their end as its
// turn comes, or among the others past the end as if the children the index counts were all there.
enum class PastTheEnd { AtTheEnd, AsIfThere };

// The places of a run of insertions made one after the other, each at its index as the ones before
// left the children, among count children: where each one stands once all are in. An index past the
// children there are puts the entry at their end; AsIfThere keeps those that lie past it in the order
// the indexes give (a run put back by an Undo, last entry first, into a node that has fewer children
// now than when the move took the run out keeps its order). A Fenwick tree over the final places, the
// last insertion placed first.
std::vector<qsizetype> placesOfInsertionsInTurn(const std::vector<qsizetype>& indexes, qsizetype count,
                                                PastTheEnd pastTheEnd = PastTheEnd::AtTheEnd)
{
    if (pastTheEnd == PastTheEnd::AsIfThere) {
        // Children that stand in for the missing ones, at the end, placed among the entries and then
        // left out again.
        qsizetype padded = count;
        for (const qsizetype index : indexes)
            padded = std::max(padded, index);
        std::vector<qsizetype> places = placesOfInsertionsInTurn(indexes, padded);
        if (padded == count)
            return places;
        std::vector<size_t> byPlace(places.size());
        std::iota(byPlace.begin(), byPlace.end(), size_t(0));
        std::sort(byPlace.begin(), byPlace.end(), [&places](size_t a, size_t b) { return places[a] < places[b]; });
        for (size_t inserted = 0; inserted < byPlace.size(); ++inserted) {
            qsizetype& place = places[byPlace[inserted]];
            place = qsizetype(inserted) + std::min(place - qsizetype(inserted), count);
        }
        return places;
    }
    const size_t total = size_t(count) + indexes.size();
    // Free places counted in a Fenwick tree; the k-th free place found by descending it.
    std::vector<qsizetype> tree(total + 1, 0);
    for (size_t slot = 1; slot <= total; ++slot) {
        tree[slot] += 1;
        if (const size_t parent = slot + (slot & (~slot + 1)); parent <= total)
            tree[parent] += tree[slot];
    }
    size_t highBit = 1;
    while (highBit * 2 <= total)
        highBit *= 2;
    std::vector<qsizetype> places(indexes.size());
    for (size_t turn = indexes.size(); turn-- > 0;) {
        // The children there were then: the count and the insertions before this one.
        const qsizetype then = count + qsizetype(turn);
        const qsizetype wanted = std::clamp<qsizetype>(indexes[turn], 0, then); // free places before it
        size_t position = 0;
        qsizetype remaining = wanted;
        for (size_t step = highBit; step > 0; step /= 2)
            if (position + step <= total && tree[position + step] <= remaining) {
                position += step;
                remaining -= tree[position];
            }
        places[turn] = qsizetype(position); // the (wanted + 1)-th free place, 0-based
        for (size_t slot = position + 1; slot <= total; slot += slot & (~slot + 1))
            --tree[slot];
    }
    return places;
}

// How many of the places noted lie before a place: a Fenwick tree over the places, each step
// logarithmic in their number.
class PlaceCounts
{
public:
    explicit PlaceCounts(size_t places = 0)
        : m_tree(places + 1, 0)
    {
    }
    void note(size_t place)
    {
        for (size_t slot = place + 1; slot < m_tree.size(); slot += slot & (~slot + 1))
            ++m_tree[slot];
    }
    qsizetype before(size_t place) const
    {
        qsizetype count = 0;
        for (size_t slot = place; slot > 0; slot &= slot - 1)
            count += m_tree[slot];
        return count;
    }

private:
    std::vector<qsizetype> m_tree;
};

// Where a move's Undo would put back the entries it took out of a node, some of which lie there
// again (they came back by other steps, or in another pass): each at the index the record notes,
// counting those lying there that the move took before it and that lay before it in the node. Made
// once for a move and a node, in one pass over the record and one over the node's children.
class TakenOutOf
{
public:
    TakenOutOf(const KWTDataEntryPlacement& move, const KWTDataEntry& node)
    {
        struct Taken
        {
            quint64 number = 0;
            qsizetype index = 0;
        };
        std::vector<Taken> taken; // in the order the move took them
        move.visitTaken([&](quint64 number, const WayBack& way) {
            if (way.node.lock().get() == &node)
                taken.push_back({number, way.index});
        });
        if (taken.empty())
            return;
        // Where each lay before the move: its Undo puts them back last first, each at its index,
        // among as many children as it takes for none to go past the end.
        std::vector<qsizetype> indexes;
        qsizetype room = 0;
        for (auto each = taken.rbegin(); each != taken.rend(); ++each) {
            indexes.push_back(each->index);
            room = std::max(room, each->index);
        }
        const std::vector<qsizetype> places = placesOfInsertionsInTurn(indexes, room);
        std::unordered_set<quint64> there;
        for (const KWTDataEntryPtr& child : node.subObjects())
            there.insert(child->uniqueNumber());
        PlaceCounts lyingThere(size_t(room) + taken.size());
        for (size_t order = 0; order < taken.size(); ++order) {
            const size_t place = size_t(places[taken.size() - 1 - order]);
            m_indexes.emplace(taken[order].number, taken[order].index + lyingThere.before(place));
            if (there.contains(taken[order].number))
                lyingThere.note(place);
        }
    }
    std::optional<qsizetype> indexOf(quint64 entry) const
    {
        const auto found = m_indexes.find(entry);
        return found == m_indexes.end() ? std::nullopt : std::optional<qsizetype>(found->second);
    }

private:
    std::unordered_map<quint64, qsizetype> m_indexes;
};

// What a return noted for each of its entries, read once a return for the lookups of one discard's
// end or one Undo: a return may name thousands of entries, all of them asked about.
class NotedLookup
{
public:
    const KWTDataEntryReturn::Noted* notedOf(const KWTDataEntryReturn& by, quint64 entry)
    {
        auto [table, isNew] = m_tables.try_emplace(&by);
        if (isNew)
            by.visitNoted([&table = table->second](quint64 number, KWTDataEntryReturn::Noted noted) {
                table.insert_or_assign(number, std::move(noted));
            });
        const auto found = table->second.find(entry);
        return found == table->second.end() ? nullptr : &found->second;
    }

private:
    std::unordered_map<const KWTDataEntryReturn*, std::unordered_map<quint64, KWTDataEntryReturn::Noted>> m_tables;
};

// Whether the earlier return on an entry's way adds no place to the way of a move's Undo, which takes
// the entry out of the node the move put it into (into) and notes where the move took it from (from,
// where the placement had put it): a way keeps each place once, at its newest occurrence. It adds none
// where it took the entry out of one of those two nodes, by a step other than a file's, and led on
// from there to one of them, by that placement or a step other than a file's, and no further; and
// where, the Undo's return being a discard's out of its own tree, the earlier one was too (a place
// that such a return leaves counts only as itself). A node gone with its tree for good counts for
// nothing, so an earlier return out of one adds no place either. A barcode dragged out and given back
// again and again, by Undos or by documents closed with Don't Save, thus keeps its newest return, not
// one a cycle.
bool addsNoPlace(const KWTDataEntryReturn& earlier, quint64 entry, const KWTDataEntry& into, const WeakEntry& from,
                 const PlacementPtr& placement, bool isOutOfTreeThrownAway, NotedLookup& lookup)
{
    const KWTDataEntryReturn::Noted* noted = lookup.notedOf(earlier, entry);
    const KWTDataEntryPtr fromNode = from.lock();
    const auto isOnWay = [&into, &fromNode](const WeakEntry& node) {
        const KWTDataEntry* place = node.lock().get();
        return place && (place == &into || place == fromNode.get());
    };
    const auto isNoFileOr = [](const PlacementPtr& each, const PlacementPtr& same) {
        return each && (each->kind() != PlacementKind::File || each == same);
    };
    // A node gone with its tree counts for nothing where no window may stand in for it: where its tree
    // is closed for good, or the return took the entry out of it when its tree was thrown away.
    const auto isGoneForGood = [&earlier](const WeakEntry& node) {
        return node.expired() && (earlier.isOutOfTreeThrownAway() || !FileReads::shared().mayStandIn(node));
    };
    return noted && !noted->earlier && (!isOutOfTreeThrownAway || earlier.isOutOfTreeThrownAway())
        && (isOnWay(earlier.from()) || isGoneForGood(earlier.from())) && isNoFileOr(noted->placement, nullptr)
        && noted->wayOn && !noted->wayOn->by && isOnWay(noted->wayOn->node)
        && isNoFileOr(noted->wayOn->placement, placement);
}

// Inserts the entries that go back out of the run taken from the part's node: last first, so that
// entries going into one node regain their old order there, each one as its turn comes (those that
// go into one node at one index together, in one pass over its children, reported one by one). An
// end that fails then is tried once more after the others went, since its group may be one of them;
// an entry that fails again goes back into the node, among the children it came after, and stays.
// Answers those that stay.
std::vector<FoundEntry> sendTakenOutRun(const std::vector<FoundEntry>& going, KWTDataEntryList& taken,
                                        const KWTDataEntryPtr& node, const ChildrenBefore& childrenBefore,
                                        Holding holding, const Move& move, const MovePart& part,
                                        std::vector<MovedEntry>& moved,
                                        std::vector<std::optional<MovedEntry>>& goneBack, bool& isWayCut)
{
    const OpenTrees& openTrees = move.openTrees;
    // Where each entry lay in the node, found once for the run where some entry needs it.
    std::unordered_map<const KWTDataEntry*, qsizetype> indexesBefore;
    const auto indexBefore = [&](const KWTDataEntry& entry) {
        if (indexesBefore.empty())
            for (qsizetype index = 0; index < qsizetype(childrenBefore.size()); ++index)
                indexesBefore.emplace(childrenBefore[size_t(index)], index);
        const auto found = indexesBefore.find(&entry);
        return found == indexesBefore.end() ? qsizetype(childrenBefore.size()) : found->second;
    };
    // A return into another document's tree remembers it too.
    const auto departureOf = [&](const KWTDataEntry& entry, bool isReturn) {
        if (holding != Holding::AnotherTree && !isReturn)
            return Departure{node, 0};
        return Departure{node, indexBefore(entry)};
    };
    // One return for the run: it notes, in run order, what had put each entry in the node and the
    // move's way on from there, and where a return into another document's tree took each from, so
    // that a discard's end that sends them back there keeps their order.
    const auto isReturnInto = [&](const Decision& decision) {
        return accessOfNode(*decision.into, openTrees) == TreeAccess::ReturnsOnly;
    };
    const FoundEntry* const goingFirst = going.data();
    auto by = makeApart<KWTDataEntryReturn>(node, part.location, isTreeThrownAway(*node, openTrees));
    NotedLookup earlierNotes;
    std::vector<std::pair<size_t, std::shared_ptr<const KWTDataEntryReturn>>> cut; // for those that stay after all
    for (const FoundEntry& entry : going) {
        MovedEntry& way = moved[entry.position];
        if (way.by
            && addsNoPlace(*way.by, way.number, *node, way.otherNode, way.placement, by->isOutOfTreeThrownAway(),
                           earlierNotes))
            cut.emplace_back(entry.position, std::exchange(way.by, nullptr));
        by->noteEntry(way.number, entry.entry->placement(), WayBack{way.otherNode, way.otherIndex, way.placement, way.by},
                      entry.entry->lastReturn(), isReturnInto(entry.decision) ? indexBefore(*entry.entry) : -1);
    }
    std::vector<const FoundEntry*> block; // last first
    // What goes into each node in a try, in the order the blocks went, each one as the run it was:
    // put in at once, its final places known, as inserting the blocks one after the other would.
    struct Going
    {
        KWTDataEntryPtr into;
        std::vector<qsizetype> indexes; // one an entry, in turn: a block's last entry first
        std::vector<KWTDataEntryPtr> entries;
        std::vector<const FoundEntry*> found;
    };
    std::vector<Going> goingInto;
    std::unordered_map<const KWTDataEntry*, size_t> goingIndex;
    const auto flush = [&] {
        if (block.empty())
            return;
        const Decision& decision = block.front()->decision;
        auto [found, isNew] = goingIndex.try_emplace(decision.into.get(), goingInto.size());
        if (isNew)
            goingInto.push_back({decision.into, {}, {}, {}});
        Going& going = goingInto[found->second];
        // The node's references, which the taking out handed over, go on into the receiving node:
        // a run at one index, its last entry first.
        for (const FoundEntry* entry : block) {
            KWTDataEntryPtr& reference = taken[size_t(entry - goingFirst)];
            going.indexes.push_back(decision.end.index);
            going.entries.push_back(reference ? std::move(reference) : entry->entry);
            going.found.push_back(entry);
        }
        block.clear();
    };
    const auto arrive = [&] {
        for (Going& going : std::exchange(goingInto, {})) {
            const std::vector<qsizetype> places =
                placesOfInsertionsInTurn(going.indexes, going.into->objectCount(), PastTheEnd::AsIfThere);
            std::vector<std::pair<qsizetype, KWTDataEntryPtr>> placed;
            placed.reserve(places.size());
            for (size_t turn = 0; turn < places.size(); ++turn)
                placed.emplace_back(places[turn], std::move(going.entries[turn]));
            going.into->insertObjectsTakenAtPlacesOneByOne(std::move(placed));
            for (const FoundEntry* entry : going.found)
                noteArrived(*going.into, *entry->entry);
            const bool isReturn = isReturnInto(going.found.front()->decision);
            for (const FoundEntry* entry : going.found) {
                noteArrival(entry->entry, entry->decision, departureOf(*entry->entry, isReturn), openTrees,
                            move.placement.get(), by);
                goneBack[entry->position] = MovedEntry{entry->entry->uniqueNumber(), going.into, 0, nullptr};
            }
        }
        goingIndex.clear();
    };
    std::vector<const FoundEntry*> turns;
    for (auto entry = going.rbegin(); entry != going.rend(); ++entry)
        turns.push_back(&*entry);
    for (const bool isLastTry : {false, true}) {
        std::vector<const FoundEntry*> failed;
        for (const FoundEntry* entry : turns) {
            if (!mayGoNow(*entry->entry, entry->decision, holding, openTrees)) {
                // Its end may lie inside one of the blocks that went before it, the current one
                // included: asked again once those are in, as going one block after the other
                // would have found it.
                flush();
                const bool hasGoneBefore = !goingInto.empty();
                arrive();
                if (!hasGoneBefore || !mayGoNow(*entry->entry, entry->decision, holding, openTrees)) {
                    failed.push_back(entry);
                    continue;
                }
            }
            if (!block.empty()
                && (block.front()->decision.into != entry->decision.into
                    || block.front()->decision.end.index != entry->decision.end.index)) {
                flush();
            }
            block.push_back(entry);
        }
        flush();
        arrive();
        turns = std::move(failed);
        if (turns.empty() || isLastTry)
            break;
    }
    // Each entry that stays goes back among the children it came after before that the node holds
    // now: a Fenwick tree over their places before counts them, one pass over the node making it.
    PlaceCounts heldBefore;
    if (!turns.empty()) {
        heldBefore = PlaceCounts(childrenBefore.size());
        for (const KWTDataEntryPtr& child : node->subObjects())
            if (const qsizetype place = indexBefore(*child); place < qsizetype(childrenBefore.size()))
                heldBefore.note(size_t(place));
    }
    std::vector<FoundEntry> staying;
    std::vector<qsizetype> indexes;
    for (const FoundEntry* entry : turns) {
        const qsizetype place = indexBefore(*entry->entry);
        indexes.push_back(heldBefore.before(size_t(place)));
        if (place < qsizetype(childrenBefore.size()))
            heldBefore.note(size_t(place));
        staying.push_back(*entry);
    }
    // All go back in one pass, each where inserting them one after the other would have put it.
    const std::vector<qsizetype> places = placesOfInsertionsInTurn(indexes, node->objectCount());
    std::vector<std::pair<qsizetype, KWTDataEntryPtr>> placed;
    placed.reserve(places.size());
    for (size_t turn = 0; turn < places.size(); ++turn) {
        KWTDataEntryPtr& reference = taken[size_t(turns[turn] - goingFirst)];
        placed.emplace_back(places[turn], reference ? std::move(reference) : turns[turn]->entry);
    }
    node->insertObjectsTakenAtPlacesOneByOne(std::move(placed));
    for (const FoundEntry* entry : turns)
        noteArrived(*node, *entry->entry);
    for (auto& [position, earlier] : cut) {
        if (!goneBack[position])
            moved[position].by = std::move(earlier);
        else
            isWayCut = true;
    }
    return staying;
}

// For each entry that stays, how many entries the move took before it out of the same node, from
// before it there, went back into that node by the Undo: an Undo that puts the entries back last
// first puts those before it. One pass over the entries in the order taken, counting by index.
std::vector<qsizetype> takenBeforeAndGoneBack(const std::vector<MovedEntry>& moved,
                                              const std::vector<std::optional<MovedEntry>>& goneBack,
                                              const std::vector<FoundEntry>& staying)
{
    std::vector<qsizetype> counts(staying.size(), 0);
    if (staying.empty())
        return counts;
    // The places gone back to, and the staying entries' own, by node and index: one counter each.
    using Key = std::pair<std::uintptr_t, qsizetype>;
    std::vector<Key> keys;
    const auto keyOf = [&moved](size_t position) {
        return Key(reinterpret_cast<std::uintptr_t>(moved[position].otherNode.lock().get()),
                   moved[position].otherIndex);
    };
    const auto hasGoneHome = [&](size_t position) {
        return goneBack[position] && goneBack[position]->otherNode.lock() == moved[position].otherNode.lock();
    };
    for (size_t position = 0; position < moved.size(); ++position)
        if (hasGoneHome(position))
            keys.push_back(keyOf(position));
    for (const FoundEntry& entry : staying)
        keys.push_back(keyOf(entry.position));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    const auto rankOf = [&keys](const Key& key) {
        return size_t(std::lower_bound(keys.begin(), keys.end(), key) - keys.begin());
    };
    PlaceCounts goneHome(keys.size());
    std::vector<size_t> order(staying.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::sort(order.begin(), order.end(),
              [&staying](size_t a, size_t b) { return staying[a].position < staying[b].position; });
    size_t next = 0;
    for (const size_t each : order) {
        for (; next < staying[each].position; ++next)
            if (hasGoneHome(next))
                goneHome.note(rankOf(keyOf(next)));
        const auto key = keyOf(staying[each].position);
        const size_t first = rankOf({key.first, std::numeric_limits<qsizetype>::min()});
        counts[each] = goneHome.before(rankOf(key) + 1) - goneHome.before(first);
    }
    return counts;
}

// The move that last took the entry out of the node, as the ways of the moves that carried it since
// lead back from where it lies: none where a return or a file stands between.
const KWTDataEntryPlacement* lastTakerOutOf(const KWTDataEntry& entry, const KWTDataEntry& node)
{
    const quint64 number = entry.uniqueNumber();
    // Every way leads to older steps; a guard all the same, past which the entry goes where it was
    // decided.
    constexpr int mostSteps = 256;
    const KWTDataEntryPlacement* step = entry.placement().get();
    for (int steps = 0; step && step->kind() == PlacementKind::Move && steps < mostSteps; ++steps) {
        const std::optional<WayBack> way = step->wayBeforeFor(number);
        if (!way || way->by)
            return nullptr;
        if (way->node.lock().get() == &node)
            return step;
        step = way->placement.get();
    }
    return nullptr;
}

// An entry whose way leads past the move being undone to the node another move took it from goes back
// where that move's Undo would put it (TakenOutOf).
void replayOtherMovesIndexes(std::vector<FoundEntry>& going, const std::vector<MovedEntry>& moved,
                             const KWTDataEntryPlacement& undone)
{
    std::map<std::pair<const KWTDataEntryPlacement*, const KWTDataEntry*>, TakenOutOf> takenOut;
    for (FoundEntry& found : going) {
        Decision& decision = found.decision;
        // Going home where this move took it from, the usual case, it goes as this Undo puts it.
        if (decision.fate != Decision::Fate::GoesBack || !decision.into
            || moved[found.position].otherNode.lock() == decision.into)
            continue;
        const KWTDataEntry& into = *decision.into;
        const KWTDataEntryPlacement* taker = lastTakerOutOf(*found.entry, into);
        if (!taker || taker == &undone)
            continue;
        const auto each = takenOut.try_emplace({taker, &into}, *taker, into).first;
        if (const std::optional<qsizetype> index = each->second.indexOf(found.entry->uniqueNumber()))
            decision.end.index = *index;
    }
}

// The undo of one part of a move. Every entry is decided before any goes: one that the node holds,
// in an open tree, is decided by the rule of the header along its way; the move keeps the way of
// each that stays. While this document throws its changes away, another document's tree gives up
// only entries that lie where this move put them and that no standing move carried on from the node
// since (and none that lay in a document kept open when the discard began); so does a removed group
// that a removal step of an open document holds, whatever the document does. Its own tree gives up
// what lies where this move put it. The entries that go back leave the node as the run
// they were inserted as (sendTakenOutRun). A move carries what the entries it moved held then, and
// its undo carries that back; the inner entries that lie where no standing step put them are decided
// in each entry that goes back or stays, and an entry that stays is then decided again, since its
// way may have led inside one of them.
void moveBackPart(MovePart& part, const Move& move, Move& again)
{
    std::vector<MovedEntry> moved = part.entries.entries();
    bool isWayCut = false; // for an entry gone back, in moved
    const KWTDataEntryPtr node = part.node.lock();
    const TreeAccess nodeAccess = node ? accessToNode(*node, move.openTrees) : TreeAccess::Closed;
    const bool isInRemovedGroup = node && !isReceiving(nodeAccess) && nodeOfRemovalKeptOpen(*node, move.openTrees);
    const Holding holding = nodeAccess == TreeAccess::ReturnsOnly ? Holding::AnotherTree
        : isInRemovedGroup                                        ? Holding::RemovedGroup
                                                                  : Holding::OpenTree;
    KWTDataEntryList held(moved.size());
    if (isReceiving(nodeAccess) || isInRemovedGroup) {
        std::vector<quint64> numbers;
        for (const MovedEntry& entry : moved)
            numbers.push_back(entry.number);
        held = childrenNumbered(*node, numbers);
    }
    std::vector<std::pair<quint64, WayBack>> ways;
    ways.reserve(moved.size());
    for (const MovedEntry& entry : moved)
        ways.emplace_back(entry.number, entry.wayBack());
    move.placement->beginWaysBack(std::move(ways));
    std::vector<FoundEntry> going;
    going.reserve(moved.size());
    std::vector<FoundEntry> staying;
    std::vector<SentEntry> sent;
    const auto noteSent = [&sent](std::vector<SentEntry> more) { sent.insert(sent.end(), more.begin(), more.end()); };
    for (size_t position = 0; position < moved.size(); ++position) {
        const KWTDataEntryPtr& entry = held[position];
        if (!entry)
            continue;
        if (nodeAccess == TreeAccess::ThrowingAway && entry->placement() != move.placement)
            continue;
        if (holding != Holding::OpenTree
            && (entry->placement() != move.placement || !move.placement->wayOnFrom(moved[position].number))) {
            // Put there by a later move, a save, or carried on by a standing move: the entry stays,
            // and what it holds in another document is decided anew.
            if (holding == Holding::AnotherTree)
                noteSent(decideInnerEntries(*entry, Holding::AnotherTree, move.openTrees));
            continue;
        }
        const WayBack end = endOfWayBack(
            moved[position].number, {moved[position].otherNode, moved[position].otherIndex, moved[position].placement});
        Decision decision = decide(*entry, end, holding, move.openTrees);
        if (decision.fate == Decision::Fate::GoesWithWhatIsThrownAway) {
            carryOut(entry, node, decision, holding, move.openTrees);
            continue;
        }
        // The entry's own reference moves on: each one touched here costs a visit to the entry.
        FoundEntry found{std::move(held[position]), position, end, std::move(decision)};
        (found.decision.fate == Decision::Fate::GoesBack ? going : staying).push_back(std::move(found));
    }
    replayOtherMovesIndexes(going, moved, *move.placement);
    std::vector<std::optional<MovedEntry>> goneBack(moved.size());
    for (const FoundEntry& entry : going)
        noteSent(decideInnerEntries(*entry.entry,
                                    arrivesInAnotherTree(*entry.decision.into, holding, move.openTrees)
                                        ? Holding::AnotherTree
                                        : Holding::OpenTree,
                                    move.openTrees));
    if (!going.empty()) {
        ChildrenBefore childrenBefore;
        childrenBefore.reserve(node->subObjects().size());
        for (const KWTDataEntryPtr& child : node->subObjects())
            childrenBefore.push_back(child.get());
        std::vector<const KWTDataEntryPtr*> goingOut;
        goingOut.reserve(going.size());
        for (const FoundEntry& entry : going)
            goingOut.push_back(&entry.entry);
        KWTDataEntryList taken = takeGoingOut(*node, goingOut, part.location);
        for (FoundEntry& entry :
             sendTakenOutRun(going, taken, node, childrenBefore, holding, move, part, moved, goneBack, isWayCut))
            staying.push_back(std::move(entry));
    }
    for (const FoundEntry& entry : staying)
        noteSent(decideInnerEntries(*entry.entry, holding, move.openTrees));
    const std::vector<qsizetype> takenBefore = takenBeforeAndGoneBack(moved, goneBack, staying);
    for (size_t each = 0; each < staying.size(); ++each) {
        const FoundEntry& entry = staying[each];
        if (!holds(*node, *entry.entry))
            continue;
        // Its way back leads in among the entries of the run that went back where the move took it
        // from, as the Undo would have put it.
        move.placement->shiftWayBack(moved[entry.position].number, takenBefore[each]);
        Decision decision = decide(*entry.entry, entry.end, holding, move.openTrees);
        const MovedEntry& taken = moved[entry.position];
        if (decision.fate == Decision::Fate::GoesBack && decision.end.index == taken.otherIndex
            && decision.into == taken.otherNode.lock())
            decision.end.index += takenBefore[each];
        if (std::optional<SentEntry> went =
                carryOut(entry.entry, node, decision, holding, move.openTrees, move.placement.get()))
            goneBack[entry.position] = MovedEntry{entry.entry->uniqueNumber(), went->into, 0, nullptr};
    }
    // What went back keeps, in the move's record too, only the return that adds a place to its way.
    if (isWayCut) {
        MovedEntries record;
        for (const MovedEntry& entry : moved)
            record.append(entry);
        part.entries = std::move(record);
    }
    // The redo's parts, in about the order this undo moved them: the inner entries it sent along their
    // ways, then the run. The redo replays them last first, so the run is back before what went out of
    // it or into it is put back.
    for (const SentEntry& inner : sent)
        noteSentEntry(inner, again.parts);
    MovePart redo{part.node, part.location, {}};
    for (std::optional<MovedEntry>& entry : goneBack)
        if (entry)
            redo.entries.append(std::move(*entry));
    if (!redo.entries.isEmpty())
        again.parts.push_back(std::move(redo));
    move.placement->keepWaysBack();
}

void moveBack(UndoManager& undoManager, std::vector<MovePart>& parts, const Move& move)
{
    // Undone for every entry before any is decided: a move that carried what one of them holds no
    // longer stands for it.
    move.placement->setUndone(true);
    Move again{{}, nullptr, move.openTrees};
    NodeAccesses accesses(move.openTrees);
    // Last part first: a redo's parts lie in the order it moved them.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        moveBackPart(*part, move, again);
    if (!again.parts.empty())
        registerMoveAgain(undoManager, std::move(again));
}

// An entry a move is to take out, and the node it is to leave. The reference is one that stays put
// until the nodes give their entries up (the caller's list, or the node's own children, which
// nothing changes before then): noting the entry touches none of it.
struct ToTakeOut
{
    const KWTDataEntryPtr* entry = nullptr;
    KWTDataEntryPtr node;
};

// The entries a move takes out of the nodes that hold them, in the move's order. Each one's index
// counts its node's entries as taking the ones before it out one by one would leave them; once all
// are chosen, each node gives up its entries in one pass over its children, a removal reported for
// each, and hands their references over to the move.
class TakeOuts
{
public:
    // One walk over each node finds where its entries lie; none is visited.
    explicit TakeOuts(std::vector<ToTakeOut> entries)
        : m_entries(std::move(entries))
    {
        QHash<const KWTDataEntry*, size_t> nodeIndexes;
        std::vector<std::vector<size_t>> positionsOf; // each node's entries, in the move's order
        m_nodeOf.resize(m_entries.size(), noNode);
        for (size_t position = 0; position < m_entries.size(); ++position) {
            const auto& [entry, node] = m_entries[position];
            if (!entry || !*entry || !node)
                continue;
            auto index = nodeIndexes.find(node.get());
            if (index == nodeIndexes.end()) {
                index = nodeIndexes.insert(node.get(), m_nodes.size());
                m_nodes.push_back({node, {}, {}, 0, 0, {}, {}});
                positionsOf.emplace_back();
            }
            m_nodeOf[position] = *index;
            positionsOf[*index].push_back(position);
        }
        m_before.resize(m_entries.size(), -1);
        m_rank.resize(m_entries.size(), 0);
        for (size_t index = 0; index < m_nodes.size(); ++index) {
            findPlaces(m_nodes[index].node->subObjects(), positionsOf[index]);
            rankPlaces(m_nodes[index], positionsOf[index]);
        }
    }

    // The entry's index in its node now, as the entries taken so far have left it; -1 where the node
    // does not hold it, or it has been taken.
    qsizetype indexNow(size_t position)
    {
        if (m_before[position] < 0)
            return -1;
        Node& node = m_nodes[m_nodeOf[position]];
        const size_t rank = m_rank[position];
        if (node.isTaken[rank])
            return -1;
        // Taken in the children's order so far, every entry taken lies before this one.
        if (node.takenBefore.empty() && (node.takenCount == 0 || rank > node.highestTaken))
            return m_before[position] - qsizetype(node.takenCount);
        countTaken(node);
        qsizetype taken = 0;
        for (size_t slot = rank; slot > 0; slot &= slot - 1)
            taken += node.takenBefore[slot];
        return m_before[position] - taken;
    }
    // The entry is the move's next, taken from its index now.
    void take(size_t position, qsizetype index)
    {
        Node& node = m_nodes[m_nodeOf[position]];
        const size_t rank = m_rank[position];
        node.isTaken[rank] = true;
        if (!node.takenBefore.empty())
            for (size_t slot = rank + 1; slot < node.takenBefore.size(); slot += slot & (~slot + 1))
                ++node.takenBefore[slot];
        else if (node.takenCount > 0 && rank < node.highestTaken)
            countTaken(node);
        node.highestTaken = node.takenCount == 0 ? rank : std::max(node.highestTaken, rank);
        ++node.takenCount;
        if (node.leaving.empty())
            m_order.push_back(m_nodeOf[position]);
        node.leaving.push_back(m_before[position]);
        node.takes.push_back(m_takes.size());
        m_takes.push_back({position, index});
    }
    // Whether the entry is one of the first takes, up to the one numbered so. Asked only about what
    // the entries taken hold: the table is made at the first question.
    bool isTakenBy(const KWTDataEntry& entry, size_t take)
    {
        if (m_takenAt.isEmpty()) {
            m_takenAt.reserve(qsizetype(m_takes.size()));
            for (size_t index = m_takes.size(); index-- > 0;)
                m_takenAt.insert(this->entry(m_takes[index].position).get(), index);
        }
        const auto found = m_takenAt.constFind(&entry);
        return found != m_takenAt.cend() && *found <= take;
    }
    struct Take
    {
        size_t position = 0;
        qsizetype index = 0; // in the node, as the takes before it left it
    };
    const std::vector<Take>& takes() const { return m_takes; }
    const KWTDataEntryPtr& entry(size_t position) const { return *m_entries[position].entry; }
    const KWTDataEntryPtr& node(size_t position) const { return m_entries[position].node; }
    size_t size() const { return m_entries.size(); }

    // The nodes give up what was taken, in the order the move first took from each. Answers the
    // references the nodes held, in the order of the takes.
    KWTDataEntryList removeTaken()
    {
        KWTDataEntryList taken(m_takes.size());
        for (const size_t index : m_order) {
            Node& node = m_nodes[index];
            KWTDataEntryList given = node.node->takeObjectsAtIndexesOneByOne(node.leaving);
            for (const KWTDataEntryPtr& entry : given)
                if (entry)
                    noteLeft(*node.node, *entry);
            for (size_t entry = 0; entry < given.size() && entry < node.takes.size(); ++entry)
                taken[node.takes[entry]] = std::move(given[entry]);
        }
        std::erase_if(taken, [](const KWTDataEntryPtr& entry) { return !entry; });
        return taken;
    }

private:
    static constexpr size_t noNode = size_t(-1);
    struct Node
    {
        KWTDataEntryPtr node;
        std::vector<bool> isTaken; // by rank: the entries' places in the children's order
        // A Fenwick tree over the ranks, counting those taken; made once entries are taken out of
        // the children's order.
        std::vector<qsizetype> takenBefore;
        size_t takenCount = 0;
        size_t highestTaken = 0;
        std::vector<qsizetype> leaving; // where the entries taken lie among the children, in take order
        std::vector<size_t> takes; // their numbers among the move's takes
    };

    // Where each of a node's entries lies, its first place among the children: a walk beside the
    // children where the entries come in their order (a selection does), else a table of them.
    void findPlaces(const KWTDataEntryList& children, const std::vector<size_t>& positions)
    {
        size_t child = 0;
        bool isInOrder = true;
        for (const size_t position : positions) {
            while (child < children.size() && children[child] != entry(position))
                ++child;
            if (child == children.size()) {
                isInOrder = false;
                break;
            }
            m_before[position] = qsizetype(child++);
        }
        if (isInOrder)
            return;
        QHash<const KWTDataEntry*, qsizetype> places;
        places.reserve(qsizetype(positions.size()));
        for (const size_t position : positions)
            places.insert(entry(position).get(), -1);
        for (size_t index = 0; index < children.size(); ++index)
            if (const auto found = places.find(children[index].get()); found != places.end() && *found < 0)
                *found = qsizetype(index);
        for (const size_t position : positions)
            m_before[position] = places.value(entry(position).get(), -1);
    }

    // Each entry's rank among the places of its node's entries.
    void rankPlaces(Node& node, const std::vector<size_t>& positions)
    {
        std::vector<qsizetype> places;
        for (const size_t position : positions)
            if (m_before[position] >= 0)
                places.push_back(m_before[position]);
        if (std::adjacent_find(places.begin(), places.end(), std::greater_equal<>()) == places.end()) {
            size_t rank = 0;
            for (const size_t position : positions)
                if (m_before[position] >= 0)
                    m_rank[position] = rank++;
        } else {
            std::sort(places.begin(), places.end());
            places.erase(std::unique(places.begin(), places.end()), places.end());
            for (const size_t position : positions)
                if (m_before[position] >= 0)
                    m_rank[position] = size_t(std::lower_bound(places.begin(), places.end(), m_before[position])
                                              - places.begin());
        }
        node.isTaken.assign(places.size(), false);
    }

    // Makes the node's Fenwick tree from what it has taken, in one pass.
    static void countTaken(Node& node)
    {
        if (!node.takenBefore.empty())
            return;
        node.takenBefore.assign(node.isTaken.size() + 1, 0);
        for (size_t slot = 1; slot < node.takenBefore.size(); ++slot) {
            node.takenBefore[slot] += node.isTaken[slot - 1] ? 1 : 0;
            if (const size_t parent = slot + (slot & (~slot + 1)); parent < node.takenBefore.size())
                node.takenBefore[parent] += node.takenBefore[slot];
        }
    }

    std::vector<ToTakeOut> m_entries;
    std::vector<size_t> m_nodeOf;
    std::vector<qsizetype> m_before;
    std::vector<size_t> m_rank;
    std::vector<Node> m_nodes;
    std::vector<size_t> m_order;
    std::vector<Take> m_takes;
    QHash<const KWTDataEntry*, size_t> m_takenAt;
};

KWTDataEntryList takeGoingOut(KWTDataEntry& node, const std::vector<const KWTDataEntryPtr*>& going,
                              std::optional<qsizetype> location, const BeforeRangeGoes& beforeRange,
                              const BeforeEntryGoes& beforeEach)
{
    const TRVRange range{location.value_or(-1), qsizetype(going.size())};
    if (range.location >= 0 && range.location + range.length <= node.objectCount()
        && std::equal(going.begin(), going.end(), node.subObjects().begin() + range.location,
                      [](const KWTDataEntryPtr* entry, const KWTDataEntryPtr& child) { return *entry == child; })) {
        if (beforeRange)
            beforeRange(range);
        KWTDataEntryList taken = node.takeObjectsInRange(range);
        for (const KWTDataEntryPtr& entry : taken)
            noteLeft(node, *entry);
        return taken;
    }
    const KWTDataEntryPtr nodeReference = node.shared_from_this();
    std::vector<ToTakeOut> entries;
    entries.reserve(going.size());
    for (const KWTDataEntryPtr* entry : going)
        entries.push_back({entry, nodeReference});
    TakeOuts takeOuts(std::move(entries));
    for (size_t position = 0; position < takeOuts.size(); ++position) {
        if (const qsizetype index = takeOuts.indexNow(position); index >= 0) {
            if (beforeEach)
                beforeEach(takeOuts.entry(position), index);
            takeOuts.take(position, index);
        }
    }
    KWTDataEntryList references = takeOuts.removeTaken();
    KWTDataEntryList taken(going.size());
    for (size_t take = 0; take < references.size(); ++take)
        taken[takeOuts.takes()[take].position] = std::move(references[take]);
    return taken;
}

// The move takes what was chosen, in take order: the part notes where each entry came from (its
// index as the entries taken before it left) and what had put it there, the entry takes the move's
// placement and the move what the entry holds. Then the nodes give the entries up; answers them as
// the run to insert. The entries are visited here once each, one after the other.
KWTDataEntryList takeOutForMove(TakeOuts& takeOuts, const PlacementPtr& placement, MovePart& part,
                                std::vector<quint64>& placed)
{
    const std::vector<TakeOuts::Take>& takes = takeOuts.takes();
    for (size_t take = 0; take < takes.size(); ++take) {
        const KWTDataEntryPtr& entry = takeOuts.entry(takes[take].position);
        part.entries.append({entry->uniqueNumber(), takeOuts.node(takes[take].position), takes[take].index,
                             entry->placement(), entry->lastReturn()});
        entry->setPlacement(placement);
        noteCarriedEntries(*entry, *placement,
                           [&takeOuts, take](const KWTDataEntry& inner) { return takeOuts.isTakenBy(inner, take); });
        placed.push_back(entry->uniqueNumber());
    }
    return takeOuts.removeTaken();
}

// Inserts what a move took out into the part's node as one run at the location; the move keeps the
// part unless it moved nothing.
void insertRunOfMove(KWTDataEntryList run, qsizetype location, MovePart part, Move& move)
{
    if (run.empty())
        return;
    part.location = location;
    const KWTDataEntryPtr node = part.node.lock();
    const qsizetype count = qsizetype(run.size());
    node->insertObjectsTakenAtIndex(std::move(run), location);
    const auto inserted = node->subObjects().begin() + location;
    std::for_each(inserted, inserted + count, [&node](const KWTDataEntryPtr& entry) { noteArrived(*node, *entry); });
    move.parts.push_back(std::move(part));
    noteMoveRan(*move.placement, stepTreeOf(move.openTrees, *node));
}

// The redo of one part: every entry is decided where the undo left them all, then those that may go
// are taken out where the undo put them, in run order, and inserted into the node as one run again.
// None of them lies above the node, so taking the others out moves none of them.
void moveAgainPart(const MovePart& part, Move& back, std::vector<quint64>& placed)
{
    const KWTDataEntryPtr node = part.node.lock();
    if (!node || !isOpen(accessOfNode(*node, back.openTrees)))
        return;
    const std::vector<MovedEntry> moved = part.entries.entries();
    // Each node the undo put entries into is found once, asked once whether it lies open and searched
    // once for all of them.
    std::vector<std::pair<KWTDataEntryPtr, std::vector<size_t>>> positionsByNode;
    std::unordered_map<const KWTDataEntry*, size_t> nodeIndexes; // into positionsByNode; none for one not open
    constexpr size_t notOpen = size_t(-1);
    const KWTDataEntry* lastNode = nullptr; // most entries come from the same node as the one before
    size_t lastIndex = notOpen;
    for (size_t position = 0; position < moved.size(); ++position) {
        KWTDataEntryPtr from = moved[position].otherNode.lock();
        if (!from)
            continue;
        if (from.get() != lastNode) {
            auto [index, isNew] = nodeIndexes.try_emplace(from.get(), notOpen);
            if (isNew && isOpen(accessOfNode(*from, back.openTrees))) {
                index->second = positionsByNode.size();
                positionsByNode.push_back({std::move(from), {}});
            }
            lastNode = index->first;
            lastIndex = index->second;
        }
        if (lastIndex != notOpen)
            positionsByNode[lastIndex].second.push_back(position);
    }
    // The entry and where it is: the node's own reference, since no node changes until the take-outs
    // are chosen.
    std::vector<ToTakeOut> going(moved.size());
    for (const auto& [from, positions] : positionsByNode) {
        std::vector<quint64> numbers;
        for (const size_t position : positions)
            numbers.push_back(moved[position].number);
        const std::vector<const KWTDataEntryPtr*> found = childSlotsNumbered(*from, numbers);
        for (size_t index = 0; index < positions.size(); ++index)
            if (found[index] && !node->isDescendantOfNode(found[index]->get()))
                going[positions[index]] = {found[index], from};
    }
    std::erase_if(going, [](const ToTakeOut& entry) { return !entry.entry; });
    TakeOuts takeOuts(std::move(going));
    MovePart backPart{node, 0, {}};
    for (size_t position = 0; position < takeOuts.size(); ++position) {
        // Counted after the entries before it in the run left, as the undo puts them back last first.
        if (const qsizetype index = takeOuts.indexNow(position); index >= 0)
            takeOuts.take(position, index);
    }
    KWTDataEntryList run = takeOutForMove(takeOuts, back.placement, backPart, placed);
    insertRunOfMove(std::move(run), std::min(part.location, node->objectCount()), std::move(backPart), back);
}

void moveAgain(UndoManager& undoManager, const Move& move)
{
    Move back{{}, makeApart<KWTDataEntryPlacement>(PlacementKind::Move), move.openTrees};
    std::vector<quint64> placed;
    NodeAccesses accesses(back.openTrees);
    // Last part first: an undo's parts lie in the order it moved them.
    for (auto part = move.parts.rbegin(); part != move.parts.rend(); ++part)
        moveAgainPart(*part, back, placed);
    back.placement->noteOwnEntries(std::move(placed));
    if (!back.parts.empty())
        registerMoveBack(undoManager, std::move(back));
}

// The move's placement keeps the parts its undo reads, for as long as an entry notes it: a discard's
// end finds there where the move took each entry from, also once the move's history has closed.
// They name older steps only.
void registerMoveBack(UndoManager& undoManager, Move move)
{
    auto parts = std::make_shared<std::vector<MovePart>>(std::move(move.parts));
    move.placement->setWaysTaken([parts](quint64 entry) -> std::optional<KWTDataEntryPlacement::WayTaken> {
        for (const MovePart& part : *parts)
            if (const std::optional<MovedEntry> moved = part.entries.entryNumbered(entry))
                return KWTDataEntryPlacement::WayTaken{moved->wayBack(), size_t(moved->position)};
        return std::nullopt;
    });
    move.placement->setVisitTaken([parts](const KWTDataEntryPlacement::TakenVisitor& visit) {
        for (const MovePart& part : *parts)
            for (const MovedEntry& moved : part.entries.entries())
                visit(moved.number, moved.wayBack());
    });
    registerOpposite(undoManager, [&undoManager, parts = std::move(parts), move = std::move(move)] {
        moveBack(undoManager, *parts, move);
    });
}

void registerMoveAgain(UndoManager& undoManager, Move move)
{
    registerOpposite(undoManager, [&undoManager, move = std::move(move)] { moveAgain(undoManager, move); });
}

// The insertions: the entries are made by the step, whose opposite takes them out again.
void insertEntrys(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                  qsizetype index, StepKind kind, const OpenTrees& openTrees)
{
    assertMainThread();
    const PlacementPtr creation = noteCreated(entries);
    creation->setStepRoot(stepTreeOf(openTrees, *node));
    registerTakeOut(undoManager, node, stepEntriesOf<InsertedEntries>(entries), {index, qsizetype(entries.size())},
                    {node, kind, openTrees, creation});
    if (kind == StepKind::Entry)
        node->insertObjectAtIndex(entries.front(), index);
    else
        node->insertObjectsAtIndex(entries, index);
}

} // namespace

TreeAccess accessToNode(const KWTDataEntry& node, const OpenTrees& openTrees)
{
    KWTDataEntryPtr keptAlive;
    bool isRoot = false;
    const KWTDataEntry& top = topOfNode(node, keptAlive, isRoot);
    if (!isRoot)
        return TreeAccess::Closed;
    return openTrees ? openTrees(top) : TreeAccess::Closed;
}

void dataEntryMoveEntrysToIndex(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                                qsizetype index, const OpenTrees& openTrees)
{
    assertMainThread();
    Move move{{}, makeApart<KWTDataEntryPlacement>(PlacementKind::Move), openTrees};
    MovePart part{node, 0, {}};
    std::vector<quint64> placed;
    std::vector<ToTakeOut> withParents;
    withParents.reserve(entries.size());
    for (const KWTDataEntryPtr& entry : entries)
        withParents.push_back({&entry, entry->parent()});
    TakeOuts takeOuts(std::move(withParents));
    for (size_t position = 0; position < takeOuts.size(); ++position) {
        const qsizetype from = takeOuts.indexNow(position);
        if (from < 0 || node->isDescendantOfNode(takeOuts.entry(position).get()))
            continue;
        if (takeOuts.node(position) == node && from < index)
            --index;
        takeOuts.take(position, from);
    }
    KWTDataEntryList run = takeOutForMove(takeOuts, move.placement, part, placed);
    move.placement->noteOwnEntries(std::move(placed));
    insertRunOfMove(std::move(run), std::clamp(index, qsizetype(0), node->objectCount()), std::move(part), move);
    if (!move.parts.empty())
        registerMoveBack(undoManager, std::move(move));
}

void dataEntryAddEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry,
                       const OpenTrees& openTrees)
{
    insertEntrys(undoManager, node, {entry}, node->objectCount(), StepKind::Entry, openTrees);
}

void dataEntryAddEntrys(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryList& entries,
                        const OpenTrees& openTrees)
{
    dataEntryInsertEntrysAtIndex(undoManager, node, entries, node->objectCount(), openTrees);
}

void dataEntryInsertEntryAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                 const KWTDataEntryPtr& entry, qsizetype index, const OpenTrees& openTrees)
{
    insertEntrys(undoManager, node, {entry}, index, StepKind::Entry, openTrees);
}

void dataEntryInsertEntrysAtIndex(UndoManager& undoManager, const KWTDataEntryPtr& node,
                                  const KWTDataEntryList& entries, qsizetype index, const OpenTrees& openTrees)
{
    insertEntrys(undoManager, node, entries, index, StepKind::Run, openTrees);
}

void dataEntryRemoveEntry(UndoManager& undoManager, const KWTDataEntryPtr& node, const KWTDataEntryPtr& entry,
                          const OpenTrees& openTrees)
{
    assertMainThread();
    if (node->indexOfObject(entry.get()) >= 0)
        removeOne(undoManager, node, {entry, heldEntriesOf(*entry)}, {node, StepKind::Entry, openTrees, nullptr});
    else
        node->removeObject(entry);
}

void dataEntryRemoveEntrysInRange(UndoManager& undoManager, const KWTDataEntryPtr& node, TRVRange range,
                                  const OpenTrees& openTrees)
{
    assertMainThread();
    removeRange(undoManager, node, range, {node, StepKind::Run, openTrees, nullptr});
}

void noteSavedTree(KWTDataEntry& root, const std::optional<FileStamp>& stamp)
{
    assertMainThread();
    if (!stamp)
        return;
    // The root keeps its file's latest read or save; what an earlier one held the file holds no more.
    // A tree that no file has held yet was read from this one (or is saved to it for the first time,
    // which leaves it as a read would).
    const PlacementPtr earlier = root.placement() && root.placement()->kind() == PlacementKind::File
        ? root.placement()
        : nullptr;
    if (earlier)
        earlier->makeStale();
    const auto file = makeApart<KWTDataEntryPlacement>(PlacementKind::File, root.weak_from_this(), *stamp);
    root.setPlacement(file);
    std::vector<quint64> held;
    visitHeldEntries(root, [&file, &held](const KWTDataEntryPtr& entry) {
        entry->setPlacement(file);
        entry->setCreation(nullptr);
        held.push_back(entry->uniqueNumber());
    });
    file->noteHeldEntries(std::move(held));
    file->noteGroups(groupsOf(root), !earlier);
    file->setReadOfTree(earlier ? (earlier->isRead() ? earlier : earlier->readOfTree()) : nullptr);
    FileReads::shared().note(file);
}

void noteFileReadAnew(const KWTDataEntry& replacedRoot)
{
    assertMainThread();
    if (const PlacementPtr& file = replacedRoot.placement(); file && file->kind() == PlacementKind::File)
        file->makeStale();
}

namespace {

void giveBackEntriesOf(const KWTDataEntry& root, const OpenTrees& openTrees, DiscardCheck::Record* discard);

} // namespace

void giveBackEntriesOfThrownAwayTree(const KWTDataEntry& root, const OpenTrees& openTrees)
{
    assertMainThread();
    // What the discard noted as its steps were undone lives in its record.
    DiscardCheck::Record* const discard = runningDiscard();
    Q_ASSERT(discard);
    if (!discard)
        return;
    // The trees go in the order they were made, whatever the order of the documents that throw them
    // away: what one gives back may decide where the entries of another go.
    const auto isNoted = [&root](const std::weak_ptr<KWTDataEntry>& each) { return each.lock().get() == &root; };
    if (std::none_of(discard->thrownAwayRoots.begin(), discard->thrownAwayRoots.end(), isNoted)) {
        giveBackEntriesOf(root, openTrees, discard);
        return;
    }
    if (std::exchange(discard->isGivenBack, true))
        return;
    for (const std::weak_ptr<KWTDataEntry>& each : discard->thrownAwayRoots)
        if (const KWTDataEntryPtr thrownAway = each.lock())
            giveBackEntriesOf(*thrownAway, openTrees, discard);
}

namespace {

void giveBackEntriesOf(const KWTDataEntry& root, const OpenTrees& openTrees, DiscardCheck::Record* discard)
{
    decideInnerEntries(root, Holding::TreeThrownAway, openTrees);
    bool hasReturned = false;
    // What an earlier discard returned into the tree and still lies where that return put it, where
    // no closed file holds it with all it holds, goes back where the return took it from if that
    // lies open now, the latest first: it carries back what it holds, whose own ways never led there.
    const std::vector<TakenEntry> taken = ReturnsIntoOtherTrees::shared().stillWhereReturned(root, discard->number);
    for (auto each = taken.rbegin(); each != taken.rend(); ++each) {
        const KWTDataEntryPtr entry = each->entry.lock();
        const KWTDataEntryPtr from = each->from.lock();
        if (!entry || !from || !isHeldByANode(*entry) || accessToNode(*entry, openTrees) != TreeAccess::ThrownAway
            || isHeldWholeByAClosedFile(*entry, entry->placement(), openTrees) || from->isDescendantOfNode(entry.get())
            || !isReceiving(accessToNode(*from, openTrees)))
            continue;
        const KWTDataEntryPtr holder = entry->parent();
        const qsizetype index = holder->indexOfObject(entry.get());
        // Back where a return took it from, it keeps the way on from there that the return noted;
        // else it leaves by a return of its own, which keeps the way it came by.
        std::shared_ptr<const KWTDataEntryReturn> by = entry->lastReturn();
        if (!by || by->from().lock() != from) {
            auto back = makeApart<KWTDataEntryReturn>(holder, index, true);
            back->noteEntry(entry->uniqueNumber(), entry->placement(), immediateWayOf(*entry), by, index);
            by = std::move(back);
        }
        holder->removeObject(entry);
        from->insertObjectAtIndex(entry, indexWithin(each->index, *from));
        entry->setPlacementByReturn(placementOrUndone(each->placement), std::move(by));
        noteDiscardPut(entry, from, each->index);
        hasReturned = true;
    }
    // What went back may hold the places where the ways of the tree's entries end: each pass sends
    // entries out of the tree, so the passes end.
    while (hasReturned)
        hasReturned = !decideInnerEntries(root, Holding::TreeThrownAway, openTrees).empty();
    // What the discard put back into other documents is decided again, with all it holds, now that
    // all its steps are undone.
    const ChildListings::On listings = listingsOfRunningDiscard();
    std::unordered_set<const KWTDataEntry*> decided;
    DeferredRemovals removals;
    for (const WeakEntry& returned : std::exchange(discard->returned, {})) {
        const KWTDataEntryPtr entry = returned.lock();
        if (!entry || !decided.insert(entry.get()).second || removals.isGoing(*entry))
            continue;
        // Most went back where a standing step put them, holding nothing: nothing to decide, and no
        // search of their node's children to make.
        const bool isDecided = liesWhereNoStandingStepPutIt(*entry);
        if (!isDecided && entry->objectCount() == 0)
            continue;
        // The walk up finds an entry that its parent does not hold in no tree.
        const KWTDataEntryPtr holder = entry->parent();
        if (!holder || !isReceiving(accessToNode(*entry, openTrees)))
            continue;
        decideInnerEntries(*entry, Holding::AnotherTree, openTrees);
        if (isDecided && liesWhereNoStandingStepPutIt(*entry))
            carryOut(entry, holder, decide(*entry, endOfWayOf(*entry), Holding::AnotherTree, openTrees),
                     Holding::AnotherTree, openTrees);
    }
    // What this look noted is this discard's, over now.
    discard->returned.clear();
}

// Whether the entry lies where a discard keeps it: in an open tree, in a removed group kept through
// every removal above it, or where a closed file holds it (at its place or at the end of its way).
bool liesWhereKept(const KWTDataEntry& entry, const OpenTrees& openTrees)
{
    const TreeAccess access = accessToNode(entry, openTrees);
    if (isReceiving(access) || (access == TreeAccess::Closed && nodeOfRemovalKeptOpen(entry, openTrees)))
        return true;
    if (isHeldByAClosedFile(entry.placement(), openTrees))
        return true;
    const std::optional<WayBack> end = endOfWayOf(entry);
    return end && isHeldByAClosedFile(end->placement, openTrees);
}

// Whether the file of the tree thrown away that the entry lies in held it when last read or saved,
// and still does: a step of that document since then put it where it lies (a move undone and redone
// since the save, say), and the discard has undone every step its file does not hold.
bool isHeldByItsOwnFile(const KWTDataEntry& entry, const OpenTrees& openTrees)
{
    KWTDataEntryPtr keptAlive;
    bool isRoot = false;
    const KWTDataEntry& top = topOfNode(entry, keptAlive, isRoot);
    const PlacementPtr& file = top.placement();
    return isRoot && file && file->kind() == PlacementKind::File && file->heldEntry(entry.uniqueNumber())
        && isHeldByAClosedFile(file, openTrees);
}

// Whether the entry lies where no step and no file put it, content its tree began with (as an untitled
// document's may be), in the tree thrown away that it lay in when the discard began: that
// document's own step had carried it elsewhere in its tree, and the document's answer, undoing it,
// decided it. It goes with the tree, as what the tree's own file holds does.
bool liesWhereItsTreeBegan(const KWTDataEntry& entry, const std::weak_ptr<KWTDataEntry>& treeNotedIn,
                           const OpenTrees& openTrees)
{
    if (entry.placement())
        return false;
    KWTDataEntryPtr keptAlive;
    bool isRoot = false;
    const KWTDataEntry& top = topOfNode(entry, keptAlive, isRoot);
    return isRoot && &top == treeNotedIn.lock().get() && isTreeThrownAway(top, openTrees);
}

// A place that a discard's end sends an entry to, with what sets its order beside the others that go
// into the same node: the record it was found in and the entry's rank there. The entries of a plain
// Undo's return go back as inserting them one at a time in the order it noted them does, each after
// the one before it that lies there; those of a move's record as that move's Undo would put them back,
// last taken first; the others at the index noted, in the order noted.
struct KeptPlace
{
    enum class Order { AsNoted, AsReturned, AsMoveUndoes };
    KWTDataEntryPtr node;
    qsizetype index = 0;
    PlacementPtr placement;
    Order order = Order::AsNoted;
    const void* record = nullptr;
    size_t rank = 0;
    std::shared_ptr<const KWTDataEntryReturn> byReturn{}; // for AsReturned
};

// The newest place on the way the entry came by that counts (countedPlace) for what the discard keeps:
// where the return that put it where it is took it from, then where the return that had put it there
// took it from, and so on; past the oldest, along the way on that one noted. Without a return, where
// the step that put it where it is took it from, then on along the way of the step that had put it
// there, place by place, whether or not their steps stand, up to where a file held it. None where
// nothing counts, or where the window that stands for a place shows the file's copy of the entry, or
// a closed file further back holds it.
template <class MayReceive>
std::optional<KeptPlace> newestKeptPlaceOf(const KWTDataEntry& entry, const MayReceive& mayReceive,
                                           const OpenTrees& openTrees, NotedLookup& lookup)
{
    using Order = KeptPlace::Order;
    const quint64 number = entry.uniqueNumber();
    struct At
    {
        WayBack place;
        Order order = Order::AsNoted;
        const void* record = nullptr;
        size_t rank = 0;
        std::shared_ptr<const KWTDataEntryReturn> byReturn{};
        bool isLeftByItsTreesDiscard = false;
    };
    std::optional<At> at;
    std::optional<WayBack> wayOn;
    PlacementPtr wayOnOf; // the step whose way on wayOn is
    std::shared_ptr<const KWTDataEntryReturn> earlier;
    const auto takenBy = [number](const PlacementPtr& step, WayBack way) {
        const std::optional<size_t> rank = step ? step->takeRankOf(number) : std::nullopt;
        return At{std::move(way), Order::AsMoveUndoes, step.get(), rank.value_or(0)};
    };
    const auto startAt = [&](const std::shared_ptr<const KWTDataEntryReturn>& by) {
        const KWTDataEntryReturn::Noted* noted = by ? lookup.notedOf(*by, number) : nullptr;
        at = noted ? std::optional<At>(At{WayBack{by->from(),
                                                  noted->index >= 0 ? noted->index
                                                                    : by->index() + qsizetype(noted->rank),
                                                  noted->placement},
                                          Order::AsReturned, by.get(), noted->rank, by,
                                          by->isOutOfTreeThrownAway()})
                   : std::nullopt;
        wayOn = noted ? noted->wayOn : std::nullopt;
        wayOnOf = noted ? noted->placement : nullptr;
        earlier = noted ? noted->earlier : nullptr;
    };
    startAt(entry.lastReturn());
    if (!at && entry.placement())
        if (std::optional<WayBack> way = entry.placement()->wayBeforeFor(number))
            at = takenBy(entry.placement(), std::move(*way));
    std::optional<KeptPlace> found;
    // Every way goes to older steps and returns; a guard all the same.
    std::unordered_set<const KWTDataEntryPlacement*> passed;
    std::unordered_set<const KWTDataEntryReturn*> passedReturns;
    while (at) {
        const WayBack& place = at->place;
        if (!found) {
            const CountedPlace counted =
                countedPlace(entry, place.node, !at->isLeftByItsTreesDiscard, mayReceive, openTrees);
            if (counted.isFileCopy)
                return std::nullopt;
            if (counted.node) {
                found = KeptPlace{counted.node, place.index, place.placement, at->order, at->record, at->rank,
                                  at->byReturn};
                // A window's group stands in for the place: a closed file further back that holds the
                // entry wins, since bringing it into the window would make a copy.
                if (counted.node == place.node.lock())
                    return found;
            }
        } else if (isHeldByAClosedFile(place.placement, openTrees)) {
            return std::nullopt;
        }
        // Where a return had put the entry in this place, the way goes on where that one took it from.
        if (std::shared_ptr<const KWTDataEntryReturn> by = earlier ? std::exchange(earlier, nullptr) : place.by;
            by && passedReturns.insert(by.get()).second) {
            startAt(by);
            continue;
        }
        if (!place.placement || place.placement->kind() == PlacementKind::File
            || !passed.insert(place.placement.get()).second)
            break;
        if (wayOn) {
            at = takenBy(std::exchange(wayOnOf, nullptr), *std::exchange(wayOn, std::nullopt));
        } else {
            const PlacementPtr step = place.placement;
            std::optional<WayBack> way = step->wayBeforeFor(number);
            at = way ? std::optional<At>(takenBy(step, std::move(*way))) : std::nullopt;
        }
    }
    return found;
}

// An entry that the end of a discard brings back, and where.
struct Arrival
{
    KWTDataEntryPtr entry;
    KeptPlace place;
};

// The end of a discard brings the entries back where it decided, those that go into one node from one
// record as their order there says: each leaves the node that holds it by a return that notes what
// had put it there and the way on, so that a later discard finds the whole way it came by. All leave
// their nodes first, each node giving its entries up in one pass; then each node takes those that
// go into it, a record's at a time, in one pass. Answers how many came back.
// Where in the node an entry that the return noted goes, one at a time: after the nearest one before
// it in the return's order that lies there, else before the nearest one after it, else at the index.
qsizetype indexAmongReturned(const KWTDataEntry& node, const KWTDataEntryReturn& by, size_t rank, qsizetype index,
                             NotedLookup& lookup)
{
    qsizetype before = -1;
    size_t beforeRank = 0;
    qsizetype after = -1;
    size_t afterRank = 0;
    const KWTDataEntryList& children = node.subObjects();
    for (qsizetype position = 0; position < qsizetype(children.size()); ++position) {
        const KWTDataEntryReturn::Noted* noted = lookup.notedOf(by, children[size_t(position)]->uniqueNumber());
        if (!noted || noted->rank == rank)
            continue;
        if (noted->rank < rank && (before < 0 || noted->rank > beforeRank)) {
            before = position;
            beforeRank = noted->rank;
        } else if (noted->rank > rank && (after < 0 || noted->rank < afterRank)) {
            after = position;
            afterRank = noted->rank;
        }
    }
    if (before >= 0)
        return before + 1;
    if (after >= 0)
        return after;
    return indexWithin(index, node);
}

// The groups of arrivals that go into one node from one record, in the order the first of each was
// decided, each sorted as its record's order says.
std::vector<std::vector<size_t>> groupsOfArrivals(const std::vector<Arrival>& arrivals)
{
    using Order = KeptPlace::Order;
    std::vector<std::vector<size_t>> groups;
    std::map<std::pair<const KWTDataEntry*, const void*>, size_t> groupOf;
    for (size_t index = 0; index < arrivals.size(); ++index) {
        const KeptPlace& place = arrivals[index].place;
        const void* record = place.order == Order::AsNoted ? nullptr : place.record;
        const auto [found, isNew] = groupOf.try_emplace({place.node.get(), record}, groups.size());
        if (isNew)
            groups.emplace_back();
        groups[found->second].push_back(index);
    }
    const auto rankOf = [&arrivals](size_t index) { return arrivals[index].place.rank; };
    for (std::vector<size_t>& group : groups) {
        const Order order = arrivals[group.front()].place.order;
        if (order == Order::AsReturned)
            std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) { return rankOf(a) < rankOf(b); });
        else if (order == Order::AsMoveUndoes)
            std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) { return rankOf(a) > rankOf(b); });
    }
    return groups;
}

// The same one entry after the other: for arrivals that go into what others of them hold, whose
// ends each one's going may change.
size_t bringBackOneByOne(const std::vector<Arrival>& arrivals, const OpenTrees& openTrees, NotedLookup& lookup)
{
    size_t broughtBack = 0;
    for (const std::vector<size_t>& group : groupsOfArrivals(arrivals)) {
        for (const size_t index : group) {
            const KWTDataEntryPtr& entry = arrivals[index].entry;
            const KeptPlace& place = arrivals[index].place;
            if (place.node->isDescendantOfNode(entry.get()))
                continue;
            const KWTDataEntryPtr holder = entry->parent();
            const bool isHeld = holder && holds(*holder, *entry);
            const qsizetype from = isHeld ? holder->indexOfObject(entry.get()) : -1;
            auto by = makeApart<KWTDataEntryReturn>(isHeld ? WeakEntry(holder) : WeakEntry(), from,
                                                    isHeld && isTreeThrownAway(*holder, openTrees));
            by->noteEntry(entry->uniqueNumber(), entry->placement(), immediateWayOf(*entry), entry->lastReturn(),
                          from);
            if (isHeld)
                holder->removeObject(entry);
            const qsizetype at = place.order == KeptPlace::Order::AsReturned && place.byReturn
                ? indexAmongReturned(*place.node, *place.byReturn, place.rank, place.index, lookup)
                : indexWithin(place.index, *place.node);
            place.node->insertObjectAtIndex(entry, at);
            entry->setPlacementByReturn(placementOrUndone(place.placement), std::move(by));
            ++broughtBack;
        }
    }
    return broughtBack;
}

// The indexes that a move's Undo would put the entries of its record at, going into the node they were
// taken from (TakenOutOf).
void replayTakenIndexes(const KWTDataEntryPlacement& move, const KWTDataEntry& node,
                        const std::vector<Arrival>& arrivals, const std::vector<size_t>& group,
                        std::vector<qsizetype>& indexes)
{
    const TakenOutOf takenOut(move, node);
    for (size_t turn = 0; turn < group.size(); ++turn)
        if (const std::optional<qsizetype> index = takenOut.indexOf(arrivals[group[turn]].entry->uniqueNumber()))
            indexes[turn] = *index;
}

size_t bringBack(const std::vector<Arrival>& arrivals, const OpenTrees& openTrees, NotedLookup& lookup)
{
    using Order = KeptPlace::Order;
    // Where one of them goes into what another holds, or lies in what it goes into, the going of one
    // changes where the next may go: one at a time, then.
    {
        std::unordered_set<const KWTDataEntry*> arriving;
        for (const Arrival& arrival : arrivals)
            arriving.insert(arrival.entry.get());
        const auto liesInAnArrival = [&arriving](const KWTDataEntry& node) {
            KWTDataEntryPtr keptAlive;
            for (const KWTDataEntry* current = &node; current;) {
                if (arriving.contains(current))
                    return true;
                keptAlive = current->parent();
                current = keptAlive.get();
            }
            return false;
        };
        std::unordered_set<const KWTDataEntry*> destinations;
        for (const Arrival& arrival : arrivals)
            if (destinations.insert(arrival.place.node.get()).second && liesInAnArrival(*arrival.place.node))
                return bringBackOneByOne(arrivals, openTrees, lookup);
    }
    struct Leaving
    {
        KWTDataEntryPtr holder;
        qsizetype index = -1;
        std::shared_ptr<KWTDataEntryReturn> by;
    };
    std::vector<Leaving> leaving(arrivals.size());
    std::vector<bool> isGoing(arrivals.size(), false);
    // Where each lies now, and the return it leaves by; the nodes it leaves, each once.
    std::vector<KWTDataEntryPtr> holders;
    std::unordered_map<const KWTDataEntry*, std::vector<size_t>> leavingEach;
    for (size_t index = 0; index < arrivals.size(); ++index) {
        const KWTDataEntryPtr& entry = arrivals[index].entry;
        if (arrivals[index].place.node->isDescendantOfNode(entry.get()))
            continue;
        isGoing[index] = true;
        const KWTDataEntryPtr holder = entry->parent();
        if (!holder || !holds(*holder, *entry)) {
            leaving[index].by = makeApart<KWTDataEntryReturn>(WeakEntry(), -1);
            continue;
        }
        leaving[index].holder = holder;
        auto [each, isNew] = leavingEach.try_emplace(holder.get());
        if (isNew)
            holders.push_back(holder);
        each->second.push_back(index);
    }
    for (const KWTDataEntryPtr& holder : holders) {
        std::vector<size_t>& going = leavingEach[holder.get()];
        std::unordered_map<const KWTDataEntry*, size_t> goingAt;
        for (const size_t index : going)
            goingAt.emplace(arrivals[index].entry.get(), index);
        std::vector<qsizetype> indexes;
        std::vector<size_t> taken;
        const KWTDataEntryList& children = holder->subObjects();
        for (qsizetype position = 0; position < qsizetype(children.size()); ++position)
            if (const auto found = goingAt.find(children[size_t(position)].get()); found != goingAt.end()) {
                leaving[found->second].index = position;
                indexes.push_back(position);
                taken.push_back(found->second);
                goingAt.erase(found);
            }
        const bool isThrownAway = isTreeThrownAway(*holder, openTrees);
        for (const size_t index : taken) {
            const KWTDataEntryPtr& entry = arrivals[index].entry;
            auto by = makeApart<KWTDataEntryReturn>(holder, leaving[index].index, isThrownAway);
            by->noteEntry(entry->uniqueNumber(), entry->placement(), immediateWayOf(*entry), entry->lastReturn(),
                          leaving[index].index);
            leaving[index].by = std::move(by);
        }
        holder->takeObjectsAtIndexesOneByOne(indexes);
    }
    // The groups of those that go into one node from one record, in the order the first of each was
    // decided.
    std::vector<std::vector<size_t>> groups;
    std::map<std::pair<const KWTDataEntry*, const void*>, size_t> groupOf;
    for (size_t index = 0; index < arrivals.size(); ++index) {
        if (!isGoing[index])
            continue;
        const KeptPlace& place = arrivals[index].place;
        const void* record = place.order == Order::AsNoted ? nullptr : place.record;
        const auto [found, isNew] = groupOf.try_emplace({place.node.get(), record}, groups.size());
        if (isNew)
            groups.emplace_back();
        groups[found->second].push_back(index);
    }
    size_t broughtBack = 0;
    std::vector<size_t> failed;
    for (std::vector<size_t>& group : groups) {
        const KeptPlace& first = arrivals[group.front()].place;
        const KWTDataEntryPtr& node = first.node;
        const auto rankOf = [&arrivals](size_t index) { return arrivals[index].place.rank; };
        if (first.order == Order::AsReturned)
            std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) { return rankOf(a) < rankOf(b); });
        else if (first.order == Order::AsMoveUndoes)
            std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) { return rankOf(a) > rankOf(b); });
        // Checked again now that others went: the node may lie inside an entry by now.
        std::erase_if(group, [&](size_t index) {
            const bool isInside = node->isDescendantOfNode(arrivals[index].entry.get());
            if (isInside)
                failed.push_back(index);
            return isInside;
        });
        if (group.empty())
            continue;
        std::vector<std::pair<qsizetype, KWTDataEntryPtr>> placed;
        const KWTDataEntryList& children = node->subObjects();
        // The entries of a plain Undo's return go in its order beside those of it the node holds: each
        // after the nearest one before it, else before the nearest one after it.
        std::vector<std::pair<size_t, qsizetype>> present; // ranks and places, by rank
        if (first.order == Order::AsReturned && first.byReturn) {
            for (qsizetype position = 0; position < qsizetype(children.size()); ++position)
                if (const KWTDataEntryReturn::Noted* noted =
                        lookup.notedOf(*first.byReturn, children[size_t(position)]->uniqueNumber()))
                    present.emplace_back(noted->rank, position);
            std::sort(present.begin(), present.end());
        }
        if (!present.empty()) {
            // Chains: after a child, or before one; the chain an entry joins is that of the one before
            // it where that came just before.
            std::map<qsizetype, KWTDataEntryList> after;
            std::map<qsizetype, KWTDataEntryList> before;
            KWTDataEntryList* chain = nullptr;
            size_t chainRank = 0;
            for (const size_t index : group) {
                const size_t rank = rankOf(index);
                const auto next = std::lower_bound(present.begin(), present.end(), std::pair(rank, qsizetype(-1)));
                const bool hasPresentBefore = next != present.begin() && std::prev(next)->first > chainRank;
                if (chain && !hasPresentBefore) {
                    chain->push_back(arrivals[index].entry);
                } else if (next != present.begin()) {
                    chain = &after[std::prev(next)->second];
                    chain->push_back(arrivals[index].entry);
                } else {
                    chain = &before[next->second];
                    chain->push_back(arrivals[index].entry);
                }
                chainRank = rank;
            }
            qsizetype place = 0;
            for (qsizetype position = 0; position < qsizetype(children.size()); ++position) {
                if (const auto found = before.find(position); found != before.end())
                    for (const KWTDataEntryPtr& entry : found->second)
                        placed.emplace_back(place++, entry);
                ++place;
                if (const auto found = after.find(position); found != after.end())
                    for (const KWTDataEntryPtr& entry : found->second)
                        placed.emplace_back(place++, entry);
            }
        } else if (first.order == Order::AsReturned) {
            // None of the return lies there yet: they go as one run where the first of them goes.
            const qsizetype start = indexWithin(arrivals[group.front()].place.index, *node);
            for (size_t turn = 0; turn < group.size(); ++turn)
                placed.emplace_back(start + qsizetype(turn), arrivals[group[turn]].entry);
        } else {
            std::vector<qsizetype> indexes;
            for (const size_t index : group)
                indexes.push_back(arrivals[index].place.index);
            if (first.order == Order::AsMoveUndoes && first.record)
                replayTakenIndexes(*static_cast<const KWTDataEntryPlacement*>(first.record), *node, arrivals, group,
                                   indexes);
            const std::vector<qsizetype> places = placesOfInsertionsInTurn(
                indexes, node->objectCount(),
                first.order == Order::AsMoveUndoes ? PastTheEnd::AsIfThere : PastTheEnd::AtTheEnd);
            for (size_t turn = 0; turn < group.size(); ++turn)
                placed.emplace_back(places[turn], arrivals[group[turn]].entry);
        }
        node->insertObjectsTakenAtPlacesOneByOne(std::move(placed));
        for (const size_t index : group) {
            arrivals[index].entry->setPlacementByReturn(placementOrUndone(arrivals[index].place.placement),
                                                        std::move(leaving[index].by));
            ++broughtBack;
        }
    }
    // What could not go after all goes back where it lay.
    for (const size_t index : failed)
        if (const KWTDataEntryPtr& holder = leaving[index].holder)
            holder->insertObjectAtIndex(arrivals[index].entry, indexWithin(leaving[index].index, *holder));
    return broughtBack;
}

const KWTDataEntryPlacement* fileMarkOf(const KWTDataEntry& root)
{
    const PlacementPtr& placement = root.placement();
    return placement && placement->kind() == PlacementKind::File ? placement.get() : nullptr;
}

} // namespace

DiscardCheck::DiscardCheck(const std::vector<KWTDataEntryPtr>& keptRoots,
                           const std::vector<KWTDataEntryPtr>& thrownAwayRoots, IsFileUnchanged isFileUnchanged)
    : m_record(std::make_unique<Record>())
{
    assertMainThread();
    static quint64 discards = 0;
    m_record->number = ++discards;
    m_record->isFileUnchanged = std::move(isFileUnchanged);
    m_record->outer = std::exchange(runningDiscard(), m_record.get());
    for (const KWTDataEntryPtr& root : keptRoots) {
        m_record->keptRoots.push_back(root);
        noteEntriesBelow(*m_record, root, root, false);
    }
    m_record->keptCount = m_record->noted.size();
    for (const KWTDataEntryPtr& root : thrownAwayRoots) {
        m_record->thrownAwayRoots.push_back(root);
        noteEntriesBelow(*m_record, root, root, false, true, fileMarkOf(*root));
    }
    std::sort(m_record->thrownAwayRoots.begin(), m_record->thrownAwayRoots.end(), [](const auto& a, const auto& b) {
        return a.lock()->uniqueNumber() < b.lock()->uniqueNumber();
    });
}

DiscardCheck::~DiscardCheck()
{
    runningDiscard() = m_record->outer;
}

size_t DiscardCheck::keepWhatWouldBeLost(const OpenTrees& openTrees)
{
    assertMainThread();
    const ChildListings::On listings = listingsOfRunningDiscard();
    // One walk down each tree kept open marks what lies there; what the check brings back is marked
    // with all it holds.
    std::unordered_set<const KWTDataEntry*> inOpenTrees;
    inOpenTrees.reserve(m_record->noted.size());
    const auto markWithAllItHolds = [&inOpenTrees](const KWTDataEntry& top) {
        inOpenTrees.insert(&top);
        visitHeldEntries(top, [&inOpenTrees](const KWTDataEntryPtr& entry) { inOpenTrees.insert(entry.get()); });
    };
    for (const std::weak_ptr<const KWTDataEntry>& weakRoot : m_record->keptRoots)
        if (const std::shared_ptr<const KWTDataEntry> root = weakRoot.lock(); root && isOpen(openTrees(*root)))
            markWithAllItHolds(*root);
    // A new entry whose making this discard or an earlier one threw away, and that no standing move
    // of a document kept open carried, goes with what is thrown away: nothing brings it back.
    const auto isExempt = [&openTrees](const KWTDataEntry& entry) {
        return isNewEntryWhoseMakingIsThrownAway(entry, openTrees);
    };
    NotedLookup lookup;
    // Where a noted entry goes, if it would be lost where it lies: the node, the index there and the
    // placement it takes, with what orders it beside the others that go there.
    const auto destinationOf = [&](const Record::Noted& noted) -> std::optional<KeptPlace> {
        const KWTDataEntry& entry = *noted.entry;
        const auto mayReceive = [&](const KWTDataEntryPtr& node) {
            return node && (inOpenTrees.contains(node.get()) || isOpen(accessToNode(*node, openTrees)))
                && !node->isDescendantOfNode(&entry);
        };
        if (liesWhereKept(entry, openTrees) || isExempt(entry))
            return std::nullopt;
        if (noted.isInTreeThrownAway
            && (isHeldByItsOwnFile(entry, openTrees) || liesWhereItsTreeBegan(entry, noted.fallback, openTrees)))
            return std::nullopt;
        // The node it lay in when noted comes first: where it lay in a document kept open (a), where
        // the discard put it (b), or, for what came into a tree thrown away (c), where the discard has
        // put that node into a document kept open since. Then the newest place on its way that counts,
        // and at last the top level of the document it lay in, or was put into, while that is kept.
        if (const KWTDataEntryPtr node = noted.node.lock(); mayReceive(node))
            return KeptPlace{node, noted.index, noted.placement};
        if (std::optional<KeptPlace> place = newestKeptPlaceOf(entry, mayReceive, openTrees, lookup))
            return place;
        if (const KWTDataEntryPtr top = noted.fallback.lock(); !noted.isInTreeThrownAway && mayReceive(top))
            return KeptPlace{top, noted.index, noted.placement};
        return std::nullopt;
    };
    // Decided in the order noted, each group before its members, marking what comes back with all it
    // holds; then each goes, group by group of those that go into one node from one record.
    size_t broughtBack = 0;
    std::vector<Arrival> arrivals;
    const auto decideOne = [&](const Record::Noted& noted) {
        std::optional<KeptPlace> place = destinationOf(noted);
        if (!place)
            return false;
        if (inOpenTrees.contains(place->node.get()))
            markWithAllItHolds(*noted.entry);
        arrivals.push_back({noted.entry, std::move(*place)});
        return true;
    };
    const auto bringBackDecided = [&] {
        broughtBack += bringBack(arrivals, openTrees, lookup);
        arrivals.clear();
    };
    // The entries of the documents kept open and what the discard put somewhere go first, those of
    // the trees thrown away last: where the discard put an entry tells more than its way.
    std::vector<const Record::Noted*> placeless; // of the trees thrown away, found no place yet
    for (const bool isInTreeThrownAway : {false, true})
        for (const Record::Noted& noted : m_record->noted)
            if (noted.isInTreeThrownAway == isInTreeThrownAway && !inOpenTrees.contains(noted.entry.get())
                && !decideOne(noted) && isInTreeThrownAway)
                placeless.push_back(&noted);
    const bool hasBroughtBack = !arrivals.empty();
    bringBackDecided();
    // What came back may hold the newest place of one that found none: each pass brings one back
    // or is the last.
    for (bool isBringingBack = hasBroughtBack && !placeless.empty(); isBringingBack;) {
        std::erase_if(placeless, [&](const Record::Noted* noted) {
            return inOpenTrees.contains(noted->entry.get()) || decideOne(*noted);
        });
        isBringingBack = !arrivals.empty() && !placeless.empty();
        bringBackDecided();
    }
    return broughtBack;
}

} // namespace KWTDataEntryUndoables
