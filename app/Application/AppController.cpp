#include "Application/AppController.h"

#include "Alerts/TRVAlertSheet.h"
#include "Application/About/AboutBox.h"
#include "Application/About/LicenseWindowController.h"
#include "Application/LabelsPrefPanel.h"
#include "Application/LinkBackDocumentLink.h"
#include "Application/PreferencePanels/DefaultBarcode.h"
#include "Application/PreferencePanels/TRVApplicationPreferencePanels.h"
#include "Application/PreferencePanels/TRVCheckUpdate.h"
#include "Application/PreferencePanels/TRVCrashReporter.h"
#include "Application/PreferencePanels/TRVFeedbackProvider.h"
#include "Barcodes/Model/KWTDataEntry.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Bundle/Bundle.h"
#include "Bundle/StringFormat.h"
#include "Documents/DocumentWindow.h"
#include "Documents/MyDocument.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "KeyedArchiver/KeyedUnarchiver.h"
#include "LiveLink/LinkBack.h"
#include "LiveLink/LinkBackServer.h"
#include "Preferences/TRVPreferenceWindowController.h"
#include "RulerView/RulerUnits.h"
#include "Windows/TRVWindow.h"
#include "TRVUnitConversion.h"
#include "UserDefaults/UserDefaults.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMenuBar>

namespace {

QString applicationString(const QString& key)
{
    return Bundle::mainBundle().localizedString(key, QStringLiteral("Localizable"));
}

// How long Quit waits for the other applications to take their edits: they read at once unless
// they hang.
constexpr int linkMessagesWaitMilliseconds = 3000;

template<class Pane>
void addPane(TRVPreferenceWindowController* controller, const QString& identifier)
{
    if (std::shared_ptr<Pane> pane = TRVPreferencePanel::paneWithNibNameAndIndentifier<Pane>(identifier, identifier))
        controller->addPaneWithIdentifier(pane, identifier);
}

AppController::LaunchServices defaultLaunchServices()
{
    return {
        [] { TRVCrashReporter::checkForCrash(); },
        [](AppController& controller) {
            QString errorMessage;
            // Archives in edit requests may hold barcodes only: the unarchiver builds nothing else.
            const bool published = LinkBackServer::publishServerWithName(
                AppController::liveLinkServerName, &controller, {QStringLiteral("KWTGenericBarcode")}, &errorMessage);
            if (!published)
                qWarning("The live-link server is not published: %s", qPrintable(errorMessage));
            return published;
        },
        [] { TRVCheckUpdate::checkForUpdate(); },
        [] { QCoreApplication::quit(); },
    };
}

} // namespace

void AppController::initialize()
{
    static const bool registered = [] {
        struct Row {
            TRVUnitType unit;
            double pointsPerUnit;
            QList<float> stepUp;
            QList<float> stepDown;
        };
        // The rulers' own rounded factors, not the exact conversion of the length fields.
        const Row rows[] = {
            {TRVPointUnit, 1.0, {10.0f}, {0.5f}},
            {TRVMeterUnit, 2834.65, {2.0f}, {0.5f, 0.2f}},
            {TRVCentimeterUnit, 28.35, {2.0f}, {0.5f, 0.2f}},
            {TRVMillimeterUnit, 2.835, {5.0f}, {0.5f, 0.2f}},
            {TRVInchUnit, 72.0, {2.0f}, {0.5f}},
        };
        for (const Row& row : rows) {
            RulerUnits::registerUnitWithNameAbbreviationUnitToPointsConversionFactorStepUpCycleStepDownCycle(
                TRVUnitTypeAsString(row.unit), TRVUnitShortcutName(row.unit), row.pointsPerUnit, row.stepUp, row.stepDown);
        }
        return true;
    }();
    Q_UNUSED(registered);
}

const QStringList& AppController::registeredBarcodeClassNames()
{
    return barcodeClassNames();
}

AppController::AppController(QObject* parent)
    : DocumentController(parent)
    , m_launchServices(defaultLaunchServices())
{
    initialize();
    registerDocumentType(MyDocument::documentType());
    // Every document window carries the application menu with its New Barcode submenu.
    DocumentWindow::setApplicationMenuInstaller([this](QMenuBar* menuBar) { installApplicationMenu(menuBar); });
    // The preview's context menu aims at whichever document is current.
    PreviewDocumentCommands::setCurrentDocumentProvider(
        [this]() -> PreviewDocumentCommands* { return qobject_cast<MyDocument*>(currentDocument()); });
    m_prefsChangedObserver = NotificationCenter::defaultCenter().addObserver(
        GeneralPreferencePanel::prefsChangedNotification, nullptr, [this](const Notification&) { handlePrefsChange(); });

    LabelsPrefPanel::registerInterfaceFile();
    TRVPreferenceWindowController* preferences = TRVPreferenceWindowController::initWithAutosaveNameWindowStyleMask(
        preferenceWindowAutosaveName, TRVPreferenceWindowController::TitledWindowMask
                                          | TRVPreferenceWindowController::ClosableWindowMask
                                          | TRVPreferenceWindowController::MiniaturizableWindowMask);
    if (!preferences)
        preferences = TRVPreferenceWindowController::sharedPreferenceWindowController();
    addPane<GeneralPreferencePanel>(preferences, QStringLiteral("GeneralPreferencePanel"));
    addPane<DefaultBarcode>(preferences, QStringLiteral("DefaultParameter"));
    addPane<LabelsPrefPanel>(preferences, LabelsPrefPanel::interfaceFileName);
    addPane<MeasurementPreferencePanel>(preferences, QStringLiteral("MeasurementPreferencePanel"));
    addPane<UpdatePreferencePanel>(preferences, QStringLiteral("UpdatePreferencePanel"));

    connect(this, &DocumentController::documentAdded, this, &AppController::updateMenuItems);
    connect(this, &DocumentController::documentRemoved, this, &AppController::updateMenuItems);
    connect(this, &DocumentController::currentDocumentChanged, this, &AppController::updateMenuItems);

    // Qt would quit on the last close box without the review of unsaved documents, and not at all
    // when File > Close hides the last window: the controller decides instead.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    if (QCoreApplication* application = QCoreApplication::instance())
        application->installEventFilter(this);
    connect(this, &DocumentController::documentRemoved, this, &AppController::scheduleLastWindowCheck);
}

AppController::~AppController()
{
    DocumentWindow::setApplicationMenuInstaller(nullptr);
    PreviewDocumentCommands::setCurrentDocumentProvider({});
    LinkBackServer::retractServerWithName(liveLinkServerName);
}

bool AppController::applicationShouldOpenUntitledFile() const
{
    return UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("OpenEmptyDocument"));
}

void AppController::applicationDidFinishLaunching()
{
    if (m_launchServices.checkForCrash)
        m_launchServices.checkForCrash();

    applicationMenu();
    m_newBarcodeSubmenu.reset(makeNewBarcodeSubmenu());
    if (m_newBarcodeMenuItem)
        m_newBarcodeMenuItem->setMenu(m_newBarcodeSubmenu.get());
    updateMenuItems();

    // When publishing fails the application runs on without the server.
    if (m_launchServices.publishLiveLinkServer)
        m_launchServices.publishLiveLinkServer(*this);

    if (UserDefaults::standardUserDefaults().boolForKey(TRVCheckUpdate::checkAutomaticallyKey) && m_launchServices.checkForUpdate)
        m_launchServices.checkForUpdate();
    m_hasFinishedLaunching = true;
}

bool AppController::applicationShouldTerminateAfterLastWindowClosed() const
{
    // Qt gives a menu bar a platform menu bar only where the desktop shows menus globally.
    static const bool hasGlobalMenuBar = [] {
        const QMenuBar probe;
        return probe.isNativeMenuBar();
    }();
    return !hasGlobalMenuBar;
}

void AppController::terminate()
{
    if (m_isTerminating)
        return;
    // Once the review has its answers, its saves run panels and alerts whose event loops read
    // what the other applications send: a window opened there would be left open by the review
    // and stop the quit. The requests wait for the review's end instead.
    bool hasAnswers = false;
    const QMetaObject::Connection holdingRequests =
        connect(this, &DocumentController::reviewAnswered, this, [&hasAnswers] {
            hasAnswers = true;
            if (LinkBackServer* server = LinkBackServer::serverNamed(liveLinkServerName))
                server->holdRequests();
        });
    const bool hasClosedAll = closeAllDocumentsWithReview();
    disconnect(holdingRequests);
    if (!hasClosedAll) {
        if (hasAnswers) {
            alertQuitStopped();
            // Served after the alert, so that it names only the documents the quit left.
            if (LinkBackServer* server = LinkBackServer::serverNamed(liveLinkServerName))
                server->serveRequests();
        }
        return;
    }
    m_isTerminating = true;
    // Saving and closing the linked documents queued their edits and closes, which would go
    // unwritten with the server's sockets. The requests held during the review, and those the wait
    // reads, are answered with close: no window opens, and the server is gone before the alert's
    // event loop runs.
    bool areLinkMessagesWritten = true;
    if (LinkBackServer* server = LinkBackServer::serverNamed(liveLinkServerName)) {
        server->stopTakingRequests();
        areLinkMessagesWritten = server->waitForQueuedMessagesWritten(linkMessagesWaitMilliseconds);
    }
    LinkBackServer::retractServerWithName(liveLinkServerName);
    if (!areLinkMessagesWritten)
        TRVBeginModalAlert(applicationString(QStringLiteral("ALinkMessagesNotWrittenTitle")),
                           applicationString(QStringLiteral("LSOK")), QString(), QString(), QString(), 0, nullptr,
                           applicationString(QStringLiteral("ALinkMessagesNotWrittenText")));
    if (m_launchServices.quit)
        m_launchServices.quit();
}

void AppController::alertQuitStopped()
{
    QStringList lines{applicationString(QStringLiteral("AQuitStoppedText"))};
    for (const Document* document : documents())
        if (document->isDocumentEdited())
            lines.append(
                stringWithFormat(applicationString(QStringLiteral("QuitStoppedDocument")), {document->displayName()}));
    TRVBeginModalAlert(applicationString(QStringLiteral("AQuitStoppedTitle")),
                       applicationString(QStringLiteral("LSOK")), QString(), QString(), QString(), 0, nullptr,
                       QStringLiteral("%@"), {lines.join(u'\n')});
}

bool AppController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
        scheduleLastWindowCheck();
    return DocumentController::eventFilter(watched, event);
}

void AppController::scheduleLastWindowCheck()
{
    // Windows opened and closed while launching (the crash report offer) do not count, and the
    // check waits until the closing window is hidden and its document gone.
    if (!m_hasFinishedLaunching || m_lastWindowCheckPending)
        return;
    m_lastWindowCheckPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_lastWindowCheckPending = false;
        terminateAfterLastWindowClosed();
    }, Qt::QueuedConnection);
}

void AppController::terminateAfterLastWindowClosed()
{
    if (m_isTerminating || !applicationShouldTerminateAfterLastWindowClosed())
        return;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        // The shared font and colour panels serve whatever window is active; left alone on
        // screen they keep no work of the user's and no reason to stay.
        const bool isSharedPanel = qobject_cast<const QFontDialog*>(window) || qobject_cast<const QColorDialog*>(window);
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog) && !isSharedPanel)
            return;
    }
    terminate();
}

QMenu* AppController::makeNewBarcodeSubmenu()
{
    auto* menu = new QMenu(QStringLiteral("Submenu"));
    for (const QString& className : registeredBarcodeClassNames()) {
        if (className.isEmpty()) {
            menu->addSeparator();
            continue;
        }
        QAction* item = menu->addAction(symbologyName(className));
        item->setObjectName(MyDocument::addNewBarcodeAction);
        item->setData(className);
        connect(item, &QAction::triggered, this, [this, className] {
            // Sent to the key document, as a menu item without a target is.
            if (auto* document = qobject_cast<MyDocument*>(currentDocument()))
                document->addNewBarcode(className);
        });
    }
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
    return menu;
}

QMenu* AppController::applicationMenu()
{
    if (m_applicationMenu)
        return m_applicationMenu.get();
    m_applicationMenu = std::make_unique<QMenu>(Bundle::mainBundle().objectForInfoDictionaryKey(QStringLiteral("CFBundleName")).toString());
    QMenu* menu = m_applicationMenu.get();
    menu->addAction(applicationString(QStringLiteral("MenuAbout")), this, [this] { showAboutBox(this); });
    // Where the desktop has no key of its own for the preferences, the one most programs use.
    QList<QKeySequence> preferencesKeys = QKeySequence::keyBindings(QKeySequence::Preferences);
    if (preferencesKeys.isEmpty())
        preferencesKeys = {QKeySequence(Qt::CTRL | Qt::Key_Comma)};
    QAction* preferences =
        menu->addAction(applicationString(QStringLiteral("MenuPreferences")), this, [this] { showPreferences(this); });
    preferences->setShortcuts(preferencesKeys);
    menu->addAction(applicationString(QStringLiteral("MenuCredits")), this, [this] { showCreditsWindow(this); });
    menu->addAction(applicationString(QStringLiteral("MenuSendFeedback")), this, [this] { showSendFeedbackDialog(this); });
    menu->addSeparator();
    if (!m_newBarcodeMenuItem)
        m_newBarcodeMenuItem = menu->addAction(applicationString(QStringLiteral("MenuNewBarcode")));
    QAction* fromSelection = menu->addAction(applicationString(QStringLiteral("MenuNewDocumentFromSelection")), this,
                                             [this] { newDocumentFromSelection(this); });
    fromSelection->setObjectName(newDocumentFromSelectionAction);
    menu->addSeparator();
    menu->addAction(applicationString(QStringLiteral("MenuQuit")), QKeySequence::Quit, this, [this] { terminate(); });
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { validateMenu(menu); });
    return menu;
}

void AppController::installApplicationMenu(QMenuBar* menuBar)
{
    QMenu* menu = applicationMenu();
    const QList<QAction*> actions = menuBar->actions();
    if (actions.contains(menu->menuAction()))
        return;
    menuBar->insertMenu(actions.isEmpty() ? nullptr : actions.first(), menu);
}

bool AppController::validateMenuItem(QAction* item) const
{
    if (item->objectName() == newDocumentFromSelectionAction) {
        const auto* document = qobject_cast<const MyDocument*>(currentDocument());
        return document && document->hasSelectedEntrys();
    }
    if (item->objectName() == MyDocument::addNewBarcodeAction) {
        const auto* document = qobject_cast<const MyDocument*>(currentDocument());
        return document && document->canAddEntries();
    }
    return true;
}

void AppController::validateMenu(QMenu* menu) const
{
    for (QAction* item : menu->actions()) {
        if (!item->isSeparator() && !item->menu())
            item->setEnabled(validateMenuItem(item));
    }
}

void AppController::updateMenuItems()
{
    if (m_newBarcodeSubmenu)
        validateMenu(m_newBarcodeSubmenu.get());
    if (m_applicationMenu)
        validateMenu(m_applicationMenu.get());
}

void AppController::linkBackClientDidRequestEdit(const std::shared_ptr<LinkBack>& link)
{
    auto* document = qobject_cast<Document*>(link->representedObject());
    if (!document) {
        QString errorMessage;
        std::unique_ptr<MyDocument> made = MyDocument::initWithLinkBack(std::make_shared<LinkBackDocumentLink>(link), &errorMessage);
        if (!made) {
            qWarning("A live-link edit request cannot be opened: %s", qPrintable(errorMessage));
            link->closeLink();
            return;
        }
        document = addDocument(std::move(made));
        document->makeWindowControllers();
    }
    document->showWindows();
    for (QWidget* window : document->windows()) {
        window->raise();
        window->activateWindow();
    }
}

void AppController::linkBackDidClose(const std::shared_ptr<LinkBack>& link)
{
    auto* document = qobject_cast<MyDocument*>(link->representedObject());
    if (!document)
        return;
    // Under a question or panel about the document, its close waits for the answer, and the
    // changes the answer keeps stay with a document that saves as any other.
    document->detachLink();
    document->closeOnceAnswered();
}

void AppController::newDocumentFromSelection(QObject*)
{
    auto* source = qobject_cast<MyDocument*>(currentDocument());
    if (!source)
        return;
    const KWTDataEntryList selected = source->selectedEntrys();
    if (selected.empty())
        return;
    // A selected entry inside a selected group comes along with the group.
    const KWTDataEntryList cover = KWTDataEntry::minimumNodeCoverFromNodesInArray(selected);
    QVariantList entries;
    for (const KWTDataEntryPtr& entry : cover)
        entries.append(keyedObjectVariant(entry));

    // Archiving and reading back gives the new document copies of its own, never the same objects.
    QString errorMessage;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(QVariant(entries), &errorMessage);
    const std::optional<QVariant> copied = archive.isEmpty()
        ? std::nullopt
        : KeyedUnarchiver::unarchivedObject(archive, {QStringLiteral("KWTDataEntry")}, &errorMessage,
                                            QStringLiteral("root"), KeyedUnarchiver::StackRoom::LargeStackWhereNeeded);
    if (!copied) {
        qWarning("The selection cannot be copied into a new document: %s", qPrintable(errorMessage));
        return;
    }
    KWTDataEntryList copies;
    for (const QVariant& value : copied->toList()) {
        if (KWTDataEntryPtr entry = keyedObjectCast<KWTDataEntry>(value)) {
            entry->setParentPointerForSubObjectTree();
            copies.push_back(entry);
        }
    }
    Document* document = addDocument(std::make_unique<MyDocument>(copies));
    document->makeWindowControllers();
    document->showWindows();
}

void AppController::showPreferences(QObject*)
{
    TRVPreferenceWindowController* preferences = TRVPreferenceWindowController::sharedPreferenceWindowController();
    QWidget* window = preferences->window();
    window->show();
    window->raise();
    window->activateWindow();
}

void AppController::showCreditsWindow(QObject*)
{
    if (!m_licenseWindowController)
        m_licenseWindowController = std::make_unique<LicenseWindowController>();
    m_licenseWindowController->centerWindow();
    m_licenseWindowController->showWindow(this);
}

void AppController::showSendFeedbackDialog(QObject*)
{
    TRVFeedbackProvider::showFeedbackProviderDialog();
}

void AppController::showAboutBox(QObject*)
{
    if (!m_aboutBoxWindow)
        m_aboutBoxWindow = std::make_unique<AboutBox>();
    m_aboutBoxWindow->showWindow(m_aboutBoxWindow.get());
}
