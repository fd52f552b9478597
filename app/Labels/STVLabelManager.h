#pragma once

#include "Labels/STVLabel.h"
#include "TRVNSIndexSet_Extension.h"
#include "TRVRange.h"

#include <QList>

#include <memory>

class QMenu;
class QWidget;
class UserDefaults;

// The application's one ordered list of label sheets. It is read from the user defaults
// ("STVLabelStorageKey", a keyed archive of the array of sheets) when the store is made, lives in
// memory while the program runs and is written back only by storeLabels(); nothing is stored or
// announced by itself, so callers store and reload their views after each change. Sheets compare
// by identity. Main thread only.
class STVLabelManager
{
public:
    static inline const QString storageKey = QStringLiteral("STVLabelStorageKey");

    // Reads the list from the defaults. Data that does not read as an array of sheets gives an
    // empty list and a log line; the stored data stays as it is until the next storeLabels().
    explicit STVLabelManager(UserDefaults& defaults);

    // The one store, on the standard user defaults, made on first use.
    static STVLabelManager& sharedLabelManager();
    // A new menu of the shared store's sheets for printing: "NoLabels", a separator, then one item
    // per sheet holding it as data; without sheets only "NoLabelsAvailable". The caller owns it.
    static QMenu* labelMenu(QWidget* parent = nullptr);

    // Archives the whole list under the storage key; the defaults write it at once.
    void storeLabels();

    QList<std::shared_ptr<STVLabel>>& labels() { return m_labels; }
    void addLabel(const std::shared_ptr<STVLabel>& label);
    void addLabels(const QList<std::shared_ptr<STVLabel>>& labels);
    // Removes every occurrence of the sheet.
    void removeLabel(const std::shared_ptr<STVLabel>& label);
    void removeLabels(const QList<std::shared_ptr<STVLabel>>& labels);

    quint64 countOfLabels() const { return quint64(m_labels.size()); }
    // Indexed access; an index beyond the list (TRVNotFound included) answers none or changes nothing.
    std::shared_ptr<STVLabel> objectInLabelsAtIndex(quint64 index) const;
    QList<std::shared_ptr<STVLabel>> getLabelsRange(TRVRange range) const;
    void insertObjectInLabelsAtIndex(const std::shared_ptr<STVLabel>& label, quint64 index);
    void insertLabelsAtIndexes(const QList<std::shared_ptr<STVLabel>>& labels, const TRVIndexSet& indexes);
    void removeObjectFromLabelsAtIndex(quint64 index);
    void removeLabelsAtIndexes(const TRVIndexSet& indexes);
    void replaceObjectInLabelsAtIndexWithObject(quint64 index, const std::shared_ptr<STVLabel>& label);
    void replaceLabelsAtIndexesWithLabels(const TRVIndexSet& indexes, const QList<std::shared_ptr<STVLabel>>& labels);

    // The sheets an archive holds; none, with *errorMessage set, unless it holds an array of sheets.
    static std::optional<QList<std::shared_ptr<STVLabel>>> labelsFromArchive(const QByteArray& archive,
                                                                             QString* errorMessage = nullptr);

private:
    UserDefaults& m_defaults;
    QList<std::shared_ptr<STVLabel>> m_labels;
};
