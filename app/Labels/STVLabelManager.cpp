/*
 * Keeps one ordered list of shared sheet pointers in memory, between a single read of a keyed
 * archive from the user defaults and explicit writes of the whole list back to it. Construction
 * passes the stored bytes to a static reader, which separates usable sheets from the rest; what
 * was left out waits in three fields until the report turns them into one alert and clears them.
 * The edits work on the list by pointer or by index and do not touch the defaults. A sheet left
 * out on reading therefore drops out of the stored data with the next successful store.
 */
#include "Labels/STVLabelManager.h"

#include "Alerts/TRVAlertSheet.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Barcodes/DocumentStrings.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "UserDefaults/UserDefaults.h"

#include <QAction>
#include <QMenu>
#include <QtDebug>

#include <algorithm>

namespace {

bool isIndexInList(quint64 index, qsizetype count)
{
    // A negative number converted to quint64 becomes huge and fails here as well: with 3 sheets, 0
    // to 2 pass, while 3 and a converted -1 do not.
    return index < quint64(count);
}

} // namespace

STVLabelManager::STVLabelManager(UserDefaults& defaults)
    : m_defaults(defaults)
{
    // Comes before the early return, so the class is registered even when nothing is stored yet.
    STVLabel::registerArchiveClass();
    const QVariant stored = m_defaults.objectForKey(storageKey);
    // No stored value is an ordinary empty list, not a read problem, so no flag is set.
    if (!stored.isValid())
        return;
    QString errorMessage;
    if (stored.typeId() != QMetaType::QByteArray) {
        errorMessage = QStringLiteral("the stored value is not data");
    } else if (std::optional<ReadResult> read = labelsFromArchive(stored.toByteArray(), &errorMessage)) {
        m_labels = std::move(read->labels);
        m_unreadableNames = std::move(read->unreadableNames);
        m_labelsBeyondLimit = read->labelsBeyondLimit;
    }
    // A value of the wrong type and an archive that fails as a whole meet here through the
    // message. Sheets left out one by one are counted in the other two fields instead.
    if (!errorMessage.isEmpty()) {
        m_storeUnreadable = true;
        qWarning().noquote() << "The label sheets stored under" << storageKey << "cannot be read:" << errorMessage;
    }
}

STVLabelManager& STVLabelManager::sharedLabelManager()
{
    static STVLabelManager manager(UserDefaults::standardUserDefaults());
    return manager;
}

std::optional<STVLabelManager::ReadResult> STVLabelManager::labelsFromArchive(const QByteArray& archive,
                                                                              QString* errorMessage)
{
    // The function is static and can run before a store or a sheet exists, so it cannot rely on a
    // constructor having registered the class.
    STVLabel::registerArchiveClass();
    const std::optional<QVariant> root = KeyedUnarchiver::unarchivedObject(archive, {STVLabel::archiveName}, errorMessage);
    if (!root)
        return std::nullopt;
    // The root has to be the array itself; a single sheet archived as the root is refused too.
    if (root->typeId() != QMetaType::QVariantList) {
        if (errorMessage)
            *errorMessage = QStringLiteral("the archive holds no array");
        return std::nullopt;
    }
    const QVariantList elements = root->toList();
    ReadResult read;
    // Elements past the limit are only counted, neither checked nor named: of 50003, the first
    // 50000 are read and labelsBeyondLimit becomes 3.
    const qsizetype readCount = std::min(elements.size(), maximumLabelCount);
    read.labelsBeyondLimit = elements.size() - readCount;
    for (qsizetype index = 0; index < readCount; ++index) {
        std::shared_ptr<STVLabel> label = keyedObjectCast<STVLabel>(elements.at(index));
        if (label && label->readError().isEmpty() && label->isUsable()) {
            read.labels.append(std::move(label));
            continue;
        }
        // The fallback position counts from 1 within the archive, not within the kept sheets: the
        // element at index 4 is reported as 5 even if earlier ones were left out.
        if (label && !label->name().isEmpty())
            read.unreadableNames.append(label->name());
        else
            read.unreadableNames.append(stringWithFormat(documentString("LabelSheetAtPosition"), {qint64(index + 1)}));
    }
    return read;
}

bool STVLabelManager::hasUnreportedReadProblems() const
{
    return m_storeUnreadable || !m_unreadableNames.isEmpty() || m_labelsBeyondLimit > 0;
}

void STVLabelManager::reportReadProblems(QWidget* window)
{
    if (!hasUnreportedReadProblems())
        return;
    QStringList paragraphs;
    if (m_storeUnreadable)
        paragraphs << documentString("LabelSheetsStoreUnreadable");
    if (!m_unreadableNames.isEmpty()) {
        QStringList quoted;
        for (const QString& name : std::as_const(m_unreadableNames))
            quoted << stringWithFormat(documentString("LabelSheetQuotedName"), {name});
        paragraphs << stringWithFormat(documentString("LabelSheetsLeftOut"), {quoted.join(QStringLiteral(", "))});
    }
    if (m_labelsBeyondLimit > 0)
        paragraphs << stringWithFormat(documentString("LabelSheetsBeyondLimit"),
                                       {qint64(maximumLabelCount), qint64(m_labelsBeyondLimit)});
    paragraphs << documentString("LabelSheetsKeptUntilChanged");
    // The paragraphs already hold the texts, so the fields can be cleared before the alert starts;
    // a second call while it is up then returns at the top.
    m_storeUnreadable = false;
    m_unreadableNames.clear();
    m_labelsBeyondLimit = 0;
    // The text goes in as an argument of "%@", so a percent sign in a sheet's name is not taken
    // for a placeholder.
    TRVBeginAlertSheet(documentString("LabelSheetsUnreadableTitle"),
                       Bundle::mainBundle().localizedString(QStringLiteral("LSOK"), QStringLiteral("Localizable")),
                       QString(), QString(), window, QString(), 0, nullptr, QStringLiteral("%@"),
                       {paragraphs.join(QStringLiteral("\n\n"))});
}

QMenu* STVLabelManager::labelMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QList<std::shared_ptr<STVLabel>>& labels = sharedLabelManager().labels();
    if (labels.isEmpty()) {
        menu->addAction(documentString("NoLabelsAvailable"));
        return menu;
    }
    // This item gets no data, which tells it apart from the sheet items when the chosen action is
    // read.
    menu->addAction(documentString("NoLabels"));
    menu->addSeparator();
    for (const std::shared_ptr<STVLabel>& label : labels)
        menu->addAction(label->name())->setData(keyedObjectVariant(label));
    return menu;
}

void STVLabelManager::storeLabels()
{
    QVariantList list;
    list.reserve(m_labels.size());
    for (const std::shared_ptr<STVLabel>& label : std::as_const(m_labels))
        list.append(keyedObjectVariant(label));
    QString errorMessage;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(QVariant(list), &errorMessage);
    // An empty archive means failure. Returning before the write leaves the previously stored list
    // in place.
    if (archive.isEmpty()) {
        qWarning().noquote() << "The label sheets cannot be stored:" << errorMessage;
        return;
    }
    m_defaults.setObjectForKey(archive, storageKey);
}

void STVLabelManager::addLabel(const std::shared_ptr<STVLabel>& label)
{
    // Neither null nor duplicates are filtered here. Pass a real sheet, since labelMenu() reads
    // the name of each entry.
    m_labels.append(label);
}

void STVLabelManager::addLabels(const QList<std::shared_ptr<STVLabel>>& labels)
{
    m_labels.append(labels);
}

void STVLabelManager::removeLabel(const std::shared_ptr<STVLabel>& label)
{
    // Pointers are compared, so another sheet with the same name and sizes stays.
    m_labels.removeAll(label);
}

void STVLabelManager::removeLabels(const QList<std::shared_ptr<STVLabel>>& labels)
{
    m_labels.removeIf([&labels](const std::shared_ptr<STVLabel>& label) { return labels.contains(label); });
}

std::shared_ptr<STVLabel> STVLabelManager::objectInLabelsAtIndex(quint64 index) const
{
    // The check comes before the cast, so the narrowed index is known to fit the list.
    return isIndexInList(index, m_labels.size()) ? m_labels[qsizetype(index)] : nullptr;
}

QList<std::shared_ptr<STVLabel>> STVLabelManager::getLabelsRange(TRVRange range) const
{
    // The range is the caller's duty: the assertion is gone in release builds, where mid() merely
    // shortens a range that runs past the end.
    Q_ASSERT(range.location >= 0 && range.length >= 0 && range.end() <= m_labels.size());
    return m_labels.mid(range.location, range.length);
}

void STVLabelManager::insertObjectInLabelsAtIndex(const std::shared_ptr<STVLabel>& label, quint64 index)
{
    // An index equal to the size appends: with 3 sheets, 3 is accepted and 4 changes nothing.
    if (label && index <= quint64(m_labels.size()))
        m_labels.insert(qsizetype(index), label);
}

void STVLabelManager::insertLabelsAtIndexes(const QList<std::shared_ptr<STVLabel>>& labels, const TRVIndexSet& indexes)
{
    Q_ASSERT(qsizetype(indexes.size()) == labels.size());
    // Ascending indexes name the places in the finished list, so each insert lands where it belongs.
    qsizetype position = 0;
    // Inserting X and Y at 1 and 3 into A B C gives A X B C, then A X B Y C. Each index must lie
    // within the list as grown so far.
    for (qsizetype index : indexes)
        m_labels.insert(index, labels[position++]);
}

void STVLabelManager::removeObjectFromLabelsAtIndex(quint64 index)
{
    if (isIndexInList(index, m_labels.size()))
        m_labels.removeAt(qsizetype(index));
}

// Removing 1 and 2 from A B C D takes out C, then B, and leaves A D; front to back, the second
// step would hit D instead of C.
void STVLabelManager::removeLabelsAtIndexes(const TRVIndexSet& indexes)
{
    // From the back, so earlier removals do not move later indexes.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
        removeObjectFromLabelsAtIndex(quint64(*it));
}

void STVLabelManager::replaceObjectInLabelsAtIndexWithObject(quint64 index, const std::shared_ptr<STVLabel>& label)
{
    if (isIndexInList(index, m_labels.size()))
        m_labels[qsizetype(index)] = label;
}

void STVLabelManager::replaceLabelsAtIndexesWithLabels(const TRVIndexSet& indexes,
                                                       const QList<std::shared_ptr<STVLabel>>& labels)
{
    Q_ASSERT(qsizetype(indexes.size()) == labels.size());
    qsizetype position = 0;
    // The position advances even when an index lies outside the list and is skipped, so the
    // remaining indexes keep their own sheets.
    for (qsizetype index : indexes)
        replaceObjectInLabelsAtIndexWithObject(quint64(index), labels[position++]);
}
