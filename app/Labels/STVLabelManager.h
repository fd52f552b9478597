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
//
// The sheets are read one by one: a damaged sheet, or one nothing can be printed on, is left out
// and the others are kept. Whatever was left out stays in the stored data until the next
// storeLabels(), and the user is told once (reportReadProblems()).
class STVLabelManager
{
public:
    static inline const QString storageKey = QStringLiteral("STVLabelStorageKey");
    // The most sheets the store reads: far more than anyone defines by hand, and few enough that
    // the lists and menus of sheets stay quick. Sheets beyond it are left out like damaged ones.
    static constexpr qsizetype maximumLabelCount = 50000;

    // What reading a stored list found: the usable sheets in their order, the names of those
    // left out as damaged or unusable (a position for a sheet without a readable name), and how
    // many lay beyond maximumLabelCount.
    struct ReadResult
    {
        QList<std::shared_ptr<STVLabel>> labels;
        QStringList unreadableNames;
        qsizetype labelsBeyondLimit = 0;
    };

    // Reads the list from the defaults (see above). Data that does not read as an array gives an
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

    // The sheets an archive holds, read one by one; none, with *errorMessage set, when the
    // archive as a whole cannot be read or holds no array.
    static std::optional<ReadResult> labelsFromArchive(const QByteArray& archive, QString* errorMessage = nullptr);

    // Whether loading left out anything the user has not been told about yet.
    bool hasUnreportedReadProblems() const;
    // Tells the user once, with an alert sheet on the window, which stored sheets loading left
    // out; does nothing when nothing was left out or the user has been told.
    void reportReadProblems(QWidget* window);

private:
    UserDefaults& m_defaults;
    QList<std::shared_ptr<STVLabel>> m_labels;
    // What loading left out, until reported.
    bool m_storeUnreadable = false;
    QStringList m_unreadableNames;
    qsizetype m_labelsBeyondLimit = 0;
};
