#pragma once

#include "DocumentController/DocumentController.h"
#include "LiveLink/LinkBackServerDelegate.h"
#include "NotificationCenter/NotificationCenter.h"

#include <QAction>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class AboutBox;
class LicenseWindowController;
class QMenu;
class QMenuBar;

// The application's controller and its document controller: it registers the ruler units, builds
// the preference window with its five panes, answers whether an untitled document opens at launch,
// builds the New Barcode menu from the barcode classes, publishes the live-link server, starts the
// update check, opens documents for live-link edit requests, makes a new document from the
// selection of the current one, and opens the preference, credits, feedback and about windows.
// Where no global menu bar keeps the application within reach, it quits when its last window
// closes. One instance for the whole run; main thread only.
class AppController : public DocumentController, public LinkBackServerDelegate
{
    Q_OBJECT

public:
    static inline const QString liveLinkServerName = QStringLiteral("Stavelo");
    static inline const QString preferenceWindowAutosaveName = QStringLiteral("StaveloPreferenceWindowController");
    // The selector names the menu items carry as their object names.
    static inline const QString newDocumentFromSelectionAction = QStringLiteral("newDocumentFromSelection:");

    // What launching reaches outside the process with, and how the process ends; tests replace these.
    struct LaunchServices
    {
        std::function<void()> checkForCrash;
        std::function<bool(AppController&)> publishLiveLinkServer;
        std::function<void()> checkForUpdate;
        std::function<void()> quit;
    };

    // The class initializer: registers the five ruler units once.
    static void initialize();
    // The barcode classes of every barcode-type menu, "" between groups.
    static const QStringList& registeredBarcodeClassNames();

    // Runs the class initializer, observes "PrefsChanged", makes the shared preference window
    // controller and adds the five panes in order (which registers their defaults).
    explicit AppController(QObject* parent = nullptr);
    ~AppController() override;

    void setLaunchServices(LaunchServices services) { m_launchServices = std::move(services); }

    // The stored "OpenEmptyDocument".
    bool applicationShouldOpenUntitledFile() const;
    // Crash check, New Barcode submenu, live-link server, update check (when switched on).
    void applicationDidFinishLaunching();
    // True unless the desktop shows the application's menus in a global menu bar, which keeps the
    // application within reach without a window.
    bool applicationShouldTerminateAfterLastWindowClosed() const;
    // Quit: asks about each unsaved document, then retracts the live-link server and ends the run.
    // Nothing happens when the user cancels a question. Once the answers are in, live-link edit
    // requests wait and are answered with close when the run ends. Where a cancelled save panel,
    // a failed save or an edited document nobody was asked about keeps the run going, an alert
    // names the documents left with unsaved changes, and then the waiting requests are served.
    void terminate();

    // The menu item whose submenu becomes the New Barcode submenu.
    QAction* newBarcodeMenuItem() const { return m_newBarcodeMenuItem; }
    void setNewBarcodeMenuItem(QAction* item) { m_newBarcodeMenuItem = item; }
    // The application menu (about, preferences, credits, feedback, New Barcode, new document from
    // the selection, quit), made on first request; it holds the New Barcode item. Windows add it
    // to their menu bars.
    QMenu* applicationMenu();
    void installApplicationMenu(QMenuBar* menuBar);

    void linkBackClientDidRequestEdit(const std::shared_ptr<LinkBack>& link) override;
    void linkBackDidClose(const std::shared_ptr<LinkBack>& link) override;

    void newDocumentFromSelection(QObject* sender = nullptr);
    // Whether the item can be chosen now: the new-document-from-selection item only with a
    // selection in the current document, the New Barcode items only with a document.
    bool validateMenuItem(QAction* item) const;
    // Runs validateMenuItem over the items of a menu.
    void validateMenu(QMenu* menu) const;

    void showPreferences(QObject* sender = nullptr);
    void showCreditsWindow(QObject* sender = nullptr);
    void showSendFeedbackDialog(QObject* sender = nullptr);
    void showAboutBox(QObject* sender = nullptr);
    void handlePrefsChange() {}

    LicenseWindowController* licenseWindowController() const { return m_licenseWindowController.get(); }
    AboutBox* aboutBoxWindow() const { return m_aboutBoxWindow.get(); }

protected:
    // Watches windows closing, for quitting after the last one.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void alertQuitStopped();
    void scheduleLastWindowCheck();
    void terminateAfterLastWindowClosed();
    QMenu* makeNewBarcodeSubmenu();
    void updateMenuItems();

    LaunchServices m_launchServices;
    bool m_hasFinishedLaunching = false;
    bool m_isTerminating = false;
    bool m_lastWindowCheckPending = false;
    NotificationObserver m_prefsChangedObserver;
    QPointer<QAction> m_newBarcodeMenuItem;
    std::unique_ptr<QMenu> m_applicationMenu;
    std::unique_ptr<QMenu> m_newBarcodeSubmenu;
    std::unique_ptr<LicenseWindowController> m_licenseWindowController;
    std::unique_ptr<AboutBox> m_aboutBoxWindow;
};
