/*
 * Keeps the list of text encodings the user has enabled, stores it in the user defaults and offers
 * it in pop-up buttons and in a panel of check boxes. The cached list in m_encodings is the
 * working copy: it is filled on first need, replaced by the panel's handlers, and then carried to
 * the defaults, the check boxes and the observers by one shared method whose three flags choose
 * among those steps. The panel is built when first shown, and its list widget reaches the manager
 * through key-value coding. Questions about encodings themselves are passed on to
 * TRVStringEncodings.
 */
#include "Widgets/Encodings/TRVEncodingManager.h"

#include "Widgets/Encodings/TRVEncodingPopUpButton.h"

#include "Bundle/Bundle.h"
#include "NotificationCenter/NotificationCenter.h"
#include "Preferences/TRVInterfaceFiles.h"
#include "UserDefaults/UserDefaults.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QString text(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, TRVEncodingManager::stringTable);
}

// The panel: a message, one check box per encoding, and the three list buttons.
QObjectList buildEncodingsPanel(KeyValueCoding& owner)
{
    auto* panel = new QWidget(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    panel->setObjectName(TRVEncodingManager::panelInterfaceFileName);
    panel->setWindowTitle(text(QStringLiteral("EncodingsPanelTitle")));
    auto* layout = new QVBoxLayout(panel);
    auto* message = new QLabel(text(QStringLiteral("EncodingsPanelMessage")), panel);
    message->setWordWrap(true);
    auto* matrix = new QListWidget(panel);
    matrix->setSelectionMode(QAbstractItemView::NoSelection);
    auto* clearAll = new QPushButton(text(QStringLiteral("Clear All")), panel);
    auto* selectAll = new QPushButton(text(QStringLiteral("Select All")), panel);
    auto* revert = new QPushButton(text(QStringLiteral("Revert to Default")), panel);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(clearAll);
    buttons->addWidget(selectAll);
    buttons->addStretch();
    buttons->addWidget(revert);
    layout->addWidget(message);
    layout->addWidget(matrix);
    layout->addLayout(buttons);
    panel->resize(360, 460);

    // The list is handed over by key, so the owner must accept "encodingMatrix"; the signals below
    // are connected only when the owner is a TRVEncodingManager. The panel is the context object
    // of those connections, so they end with it.
    owner.setValueForKey(TRVInterfaceFiles::outlet(matrix), QStringLiteral("encodingMatrix"));
    if (auto* manager = dynamic_cast<TRVEncodingManager*>(&owner)) {
        QObject::connect(matrix, &QListWidget::itemChanged, panel, [manager] { manager->encodingListChanged(); });
        QObject::connect(clearAll, &QPushButton::clicked, panel, [manager] { manager->clearAll(); });
        QObject::connect(selectAll, &QPushButton::clicked, panel, [manager] { manager->selectAll(); });
        QObject::connect(revert, &QPushButton::clicked, panel, [manager] { manager->revertToDefault(); });
    }
    return {panel};
}

} // namespace

const KeyValueTable& TRVEncodingManager::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<TRVEncodingManager>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("encodingMatrix"), &TRVEncodingManager::encodingMatrix, &TRVEncodingManager::setEncodingMatrix)
        .build();
    return table;
}

TRVEncodingManager& TRVEncodingManager::sharedInstance()
{
    // Never deleted, so the destructor, which deletes a widget, does not run at exit when the
    // application object may already be gone.
    static TRVEncodingManager* const manager = new TRVEncodingManager(UserDefaults::standardUserDefaults());
    return *manager;
}

TRVEncodingManager::TRVEncodingManager(UserDefaults& defaults)
    : m_defaults(defaults)
{
    // A builder registered earlier under this name stays in place.
    if (!TRVInterfaceFiles::hasBuilder(panelInterfaceFileName))
        registerInterfaceFile();
}

TRVEncodingManager::~TRVEncodingManager()
{
    delete m_panel.data();
}

void TRVEncodingManager::registerInterfaceFile()
{
    TRVInterfaceFiles::registerBuilder(panelInterfaceFileName, buildEncodingsPanel);
}

TRVEncodingManager::StringEncoding TRVEncodingManager::encodingForFile(const QString& path)
{
    return TRVStringEncodings::encodingForFile(path);
}

TRVEncodingManager::StringEncoding TRVEncodingManager::stringEncodingForMIMEEncoding(const QString& name)
{
    return TRVStringEncodings::stringEncodingForMIMEEncoding(name);
}

QString TRVEncodingManager::MIMEEncodingForStringEncoding(StringEncoding encoding)
{
    return TRVStringEncodings::MIMEEncodingForStringEncoding(encoding);
}

const QList<TRVEncodingManager::StringEncoding>& TRVEncodingManager::allAvailableStringEncodings()
{
    return TRVStringEncodings::allAvailableStringEncodings();
}

TRVEncodingManager::StringEncoding TRVEncodingManager::autoDetectedStringEncodingOfData(QByteArrayView data)
{
    return TRVStringEncodings::autoDetectedStringEncodingOfData(data);
}

// Only a stored list counts; a missing value or one of another type gives the built-in encodings.
// A stored empty list is still a list, so a cleared selection stays empty the next time it is
// read.
QList<TRVEncodingManager::StringEncoding> TRVEncodingManager::enabledEncodings()
{
    if (!m_encodings) {
        const QVariant stored = m_defaults.objectForKey(encodingsKey);
        if (stored.typeId() == QMetaType::QVariantList) {
            QList<StringEncoding> list;
            for (const QVariant& number : stored.toList())
                list.append(number.toULongLong());
            m_encodings = list;
        } else {
            m_encodings = TRVStringEncodings::builtInEncodings();
        }
    }
    return *m_encodings;
}

// Refills the pop-up and selects the row of the given encoding. With A and B enabled and C
// selected, no default entry gives A, B, C with index 2; with the default entry the rows are
// Automatic, A, B, and index 0 stays selected because C is not added.
void TRVEncodingManager::setupPopUpSelectedEncodingWithDefaultEntry(TRVEncodingPopUpButton& popUp,
                                                                   StringEncoding selectedEncoding,
                                                                   bool withDefaultEntry)
{
    // A copy, so that appending the selected encoding below does not enable it for good.
    QList<StringEncoding> list = enabledEncodings();
    // Held to the end, so neither the refilling nor the final selection looks like a choice made
    // by the user.
    const QSignalBlocker blocker(popUp);
    popUp.clear();
    if (withDefaultEntry)
        popUp.addEncodingItem(text(QStringLiteral("Automatic")), noEncoding);
    else if (selectedEncoding != noEncoding && !list.contains(selectedEncoding))
        list.append(selectedEncoding);
    int selectedIndex = 0;
    for (const StringEncoding encoding : list) {
        popUp.addEncodingItem(TRVStringEncodings::localizedNameOfStringEncoding(encoding), encoding);
        if (encoding == selectedEncoding)
            selectedIndex = popUp.count() - 1;
    }
    if (popUp.count() > 0)
        popUp.addSeparatorItem(noEncoding);
    // The key contains a backslash followed by U2026 as plain characters, and the lookup uses it
    // in that form. The action keeps a plain pointer to this manager, which must therefore outlive
    // it.
    popUp.addActionItem(text(QStringLiteral("Customize Encodings List\\U2026")), noEncoding, [this] { showPanel(); });
    popUp.selectItemAtIndex(selectedIndex);
    popUp.setHasDefaultEntry(withDefaultEntry);
}

void TRVEncodingManager::noteEncodingListChangeUpdateListPostNotification(bool writeDefault, bool updateList,
                                                                        bool postNotification)
{
    const QList<StringEncoding> list = enabledEncodings();
    if (writeDefault) {
        QVariantList numbers;
        // Written as signed numbers and read back through toULongLong() in enabledEncodings().
        for (const StringEncoding encoding : list)
            numbers.append(qint64(encoding));
        m_defaults.setObjectForKey(numbers, encodingsKey);
    }
    if (updateList && m_encodingMatrix) {
        // Setting the boxes is no click of the user's.
        const QSignalBlocker blocker(m_encodingMatrix.data());
        // With signals on, the first box to change would run encodingListChanged(), which would
        // rebuild m_encodings from boxes only partly updated.
        for (int row = 0; row < m_encodingMatrix->count(); ++row) {
            QListWidgetItem* cell = m_encodingMatrix->item(row);
            const bool enabled = list.contains(cell->data(Qt::UserRole).toULongLong());
            cell->setCheckState(enabled ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Comes last, so observers that ask for the enabled encodings already get the new list.
    if (postNotification)
        NotificationCenter::defaultCenter().postNotification(encodingsListChangedNotification, nullptr);
}

void TRVEncodingManager::setupEncodingsList()
{
    if (!m_encodingMatrix)
        return;
    const QSignalBlocker blocker(m_encodingMatrix.data());
    const QList<StringEncoding>& available = allAvailableStringEncodings();
    for (qsizetype row = 0; row < available.size(); ++row) {
        // Cells left from an earlier call are reused, and only missing rows are added.
        if (m_encodingMatrix->count() <= row)
            m_encodingMatrix->addItem(new QListWidgetItem);
        QListWidgetItem* cell = m_encodingMatrix->item(int(row));
        cell->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        cell->setText(TRVStringEncodings::localizedNameOfStringEncoding(available.at(row)));
        // The encoding travels with its cell as user data; the check boxes are matched by this
        // value, not by row or title.
        cell->setData(Qt::UserRole, QVariant::fromValue<quint64>(available.at(row)));
    }
    noteEncodingListChangeUpdateListPostNotification(false, true, false);
}

void TRVEncodingManager::showPanel()
{
    if (!m_encodingMatrix) {
        QObjectList topLevelObjects;
        // Loading runs the builder with this manager as owner, which sets m_encodingMatrix as a
        // side effect. A load that leaves it unset counts as failed, and whatever was created is
        // deleted.
        if (!TRVInterfaceFiles::loadNibNamed(panelInterfaceFileName, *this, &topLevelObjects) || !m_encodingMatrix) {
            qDeleteAll(topLevelObjects);
            qWarning("Failed to load TRVSelectEncodingsPanel");
            return;
        }
        // The loaded objects belong to the caller: the first widget is kept as the panel and the
        // others are deleted.
        for (QObject* object : topLevelObjects) {
            if (auto* window = qobject_cast<QWidget*>(object); window && !m_panel)
                m_panel = window;
            else
                delete object;
        }
        setupEncodingsList();
    }
    if (!m_panel)
        return;
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
}

// Rebuilds the whole list from the boxes, in row order, so an enabled encoding without a row drops
// out. The boxes are the source here and are not set again.
void TRVEncodingManager::encodingListChanged()
{
    if (!m_encodingMatrix)
        return;
    QList<StringEncoding> list;
    for (int row = 0; row < m_encodingMatrix->count(); ++row) {
        const QListWidgetItem* cell = m_encodingMatrix->item(row);
        const StringEncoding tag = cell->data(Qt::UserRole).toULongLong();
        if (cell->checkState() == Qt::Checked && tag != noEncoding)
            list.append(tag);
    }
    m_encodings = list;
    noteEncodingListChangeUpdateListPostNotification(true, false, true);
}

void TRVEncodingManager::clearAll()
{
    // An empty list, not an unset one: unset would make enabledEncodings() load the stored or
    // built-in list again.
    m_encodings = QList<StringEncoding>();
    noteEncodingListChangeUpdateListPostNotification(true, true, true);
}

void TRVEncodingManager::selectAll()
{
    m_encodings = allAvailableStringEncodings();
    noteEncodingListChangeUpdateListPostNotification(true, true, true);
}

void TRVEncodingManager::revertToDefault()
{
    // Both the cache and the stored value must go before enabledEncodings() is called, or the old
    // list would come back. The result is not written to the defaults, so the built-in list
    // remains in force rather than being saved as a choice of the user's.
    m_encodings.reset();
    m_defaults.removeObjectForKey(encodingsKey);
    enabledEncodings();
    noteEncodingListChangeUpdateListPostNotification(false, true, true);
}

QWidget* TRVEncodingManager::encodingMatrix() const
{
    return m_encodingMatrix;
}

void TRVEncodingManager::setEncodingMatrix(QWidget* matrix)
{
    // Null for anything but a QListWidget, which showPanel() then treats as a failed load.
    m_encodingMatrix = qobject_cast<QListWidget*>(matrix);
}

QWidget* TRVEncodingManager::panel() const
{
    return m_panel;
}
