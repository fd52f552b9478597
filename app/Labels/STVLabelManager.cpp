#include "Labels/STVLabelManager.h"

#include "Bundle/Bundle.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "UserDefaults/UserDefaults.h"

#include <QAction>
#include <QMenu>
#include <QtDebug>

namespace {

QString labelManagerString(const char* key)
{
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("DocumentStrings"));
}

bool isIndexInList(quint64 index, qsizetype count)
{
    return index < quint64(count);
}

} // namespace

STVLabelManager::STVLabelManager(UserDefaults& defaults)
    : m_defaults(defaults)
{
    STVLabel::registerArchiveClass();
    const QVariant stored = m_defaults.objectForKey(storageKey);
    if (!stored.isValid())
        return;
    QString errorMessage;
    if (stored.typeId() != QMetaType::QByteArray)
        errorMessage = QStringLiteral("the stored value is not data");
    else if (const auto labels = labelsFromArchive(stored.toByteArray(), &errorMessage))
        m_labels = *labels;
    if (!errorMessage.isEmpty())
        qWarning().noquote() << "The label sheets stored under" << storageKey << "cannot be read:" << errorMessage;
}

STVLabelManager& STVLabelManager::sharedLabelManager()
{
    static STVLabelManager manager(UserDefaults::standardUserDefaults());
    return manager;
}

std::optional<QList<std::shared_ptr<STVLabel>>> STVLabelManager::labelsFromArchive(const QByteArray& archive,
                                                                                  QString* errorMessage)
{
    STVLabel::registerArchiveClass();
    const std::optional<QVariant> root = KeyedUnarchiver::unarchivedObject(archive, {STVLabel::archiveName}, errorMessage);
    if (!root)
        return std::nullopt;
    const auto fail = [errorMessage](const QString& message) {
        if (errorMessage)
            *errorMessage = message;
        return std::nullopt;
    };
    if (root->typeId() != QMetaType::QVariantList)
        return fail(QStringLiteral("the archive holds no array"));
    QList<std::shared_ptr<STVLabel>> labels;
    for (const QVariant& element : root->toList()) {
        std::shared_ptr<STVLabel> label = keyedObjectCast<STVLabel>(element);
        if (!label)
            return fail(QStringLiteral("the array holds something other than label sheets"));
        labels.append(label);
    }
    return labels;
}

QMenu* STVLabelManager::labelMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const QList<std::shared_ptr<STVLabel>>& labels = sharedLabelManager().labels();
    if (labels.isEmpty()) {
        menu->addAction(labelManagerString("NoLabelsAvailable"));
        return menu;
    }
    menu->addAction(labelManagerString("NoLabels"));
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
    if (archive.isEmpty()) {
        qWarning().noquote() << "The label sheets cannot be stored:" << errorMessage;
        return;
    }
    m_defaults.setObjectForKey(archive, storageKey);
}

void STVLabelManager::addLabel(const std::shared_ptr<STVLabel>& label)
{
    m_labels.append(label);
}

void STVLabelManager::addLabels(const QList<std::shared_ptr<STVLabel>>& labels)
{
    m_labels.append(labels);
}

void STVLabelManager::removeLabel(const std::shared_ptr<STVLabel>& label)
{
    m_labels.removeAll(label);
}

void STVLabelManager::removeLabels(const QList<std::shared_ptr<STVLabel>>& labels)
{
    m_labels.removeIf([&labels](const std::shared_ptr<STVLabel>& label) { return labels.contains(label); });
}

std::shared_ptr<STVLabel> STVLabelManager::objectInLabelsAtIndex(quint64 index) const
{
    return isIndexInList(index, m_labels.size()) ? m_labels[qsizetype(index)] : nullptr;
}

QList<std::shared_ptr<STVLabel>> STVLabelManager::getLabelsRange(TRVRange range) const
{
    Q_ASSERT(range.location >= 0 && range.length >= 0 && range.end() <= m_labels.size());
    return m_labels.mid(range.location, range.length);
}

void STVLabelManager::insertObjectInLabelsAtIndex(const std::shared_ptr<STVLabel>& label, quint64 index)
{
    if (label && index <= quint64(m_labels.size()))
        m_labels.insert(qsizetype(index), label);
}

void STVLabelManager::insertLabelsAtIndexes(const QList<std::shared_ptr<STVLabel>>& labels, const TRVIndexSet& indexes)
{
    Q_ASSERT(qsizetype(indexes.size()) == labels.size());
    // Ascending indexes name the places in the finished list, so each insert lands where it belongs.
    qsizetype position = 0;
    for (qsizetype index : indexes)
        m_labels.insert(index, labels[position++]);
}

void STVLabelManager::removeObjectFromLabelsAtIndex(quint64 index)
{
    if (isIndexInList(index, m_labels.size()))
        m_labels.removeAt(qsizetype(index));
}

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
    for (qsizetype index : indexes)
        replaceObjectInLabelsAtIndexWithObject(quint64(index), labels[position++]);
}
