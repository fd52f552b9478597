#pragma once

#include "Preferences/TRVPrefPaneIcon.h"
#include "Preferences/TRVPrefPaneProtocol.h"
#include "Preferences/TRVPreferenceWindowControllerDelegate.h"
#include "Toolbar/TRVActionResponder.h"

#include <QMap>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QToolBar;
class QWidget;
class TRVPrefPaneIconView;
class TRVWindow;

// The program's one preference window. Panes are added under identifiers; the window gets a toolbar
// with one item per pane in the order they were added, shows one pane's view at a time and resizes
// to it while its top edge stays put, tells the panes when they are shown and hidden, and keeps its
// position in the user defaults under "NSWindow Frame <autosave name>". It can also show all panes
// as a grid of icons grouped by category.
//
// There is exactly one instance: initWithAutosaveNameWindowStyleMask() makes it, once.
class TRVPreferenceWindowController : public QObject, public TRVActionResponder
{
public:
    using Pane = std::shared_ptr<TRVPrefPaneProtocol>;

    // The platform's window style bits.
    enum StyleMask : unsigned {
        TitledWindowMask = 1,
        ClosableWindowMask = 2,
        MiniaturizableWindowMask = 4,
        ResizableWindowMask = 8,
    };

    static inline const QString toolbarIdentifier = QStringLiteral("TRVPPToolbar");
    static inline const QString showAllItemIdentifier = QStringLiteral("TRVPPToolbarShowAll");
    static inline const QString separatorItemIdentifier = QStringLiteral("NSToolbarSeparatorItem");
    // The named image of the Show-All item.
    static inline const QString showAllImageName = QStringLiteral("NSPreferencesGeneral");
    static inline const QString stringTable = QStringLiteral("TRVPreferenceWindow");
    static constexpr qint64 iconViewColumns = 7;
    static constexpr QSize initialContentSize{200, 100};

    // The shared instance. When none has been made, one is made with its window (no autosave name,
    // titled and closable) and a warning is logged: the program is meant to make it at start-up.
    static TRVPreferenceWindowController* sharedPreferenceWindowController();
    // Make the shared instance, with a titled and closable window or the given style. None, with a
    // warning, when the instance exists already.
    static TRVPreferenceWindowController* initWithAutosaveName(const QString& name);
    static TRVPreferenceWindowController* initWithAutosaveNameWindowStyleMask(const QString& name, unsigned styleMask);
    // Ends the shared instance, its window and its panes (at process end).
    static void releaseSharedPreferenceWindowController();

    ~TRVPreferenceWindowController() override;

    // The first request builds the toolbar, shows the first pane and restores the saved position.
    TRVWindow* window();
    QToolBar* toolbar() const { return m_toolbar; }
    TRVPrefPaneIconView* iconView() const { return m_iconView.get(); }

    Pane prefPaneWithIdentifier(const QString& identifier) const;
    QMap<QString, Pane> prefPanes() const { return m_prefPanes; }
    void setPrefPanes(const QMap<QString, Pane>& panes) { m_prefPanes = panes; }

    TRVPreferenceWindowControllerDelegate* delegate() const { return m_delegate; }
    // Not owned. Whether it answers categories and their display names is read now, once.
    void setDelegate(TRVPreferenceWindowControllerDelegate* delegate);

    // Adds the Show-All item and a separator in front of the panes, and lets the user customise the
    // toolbar (those two stay first); the arrangement is kept under the toolbar's identifier.
    bool usesConfigurationPane() const { return m_usesConfigurationPane; }
    void setUsesConfigurationPane(bool uses) { m_usesConfigurationPane = uses; }
    bool sortByCategory() const;
    void setSortByCategory(bool sortByCategory);
    std::optional<QStringList> categorySortOrder() const;
    void setCategorySortOrder(const std::optional<QStringList>& order);
    // The window title while the grid is shown.
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString autosaveName() const { return m_autosaveName; }
    void setAutosaveName(const QString& name) { m_autosaveName = name; }

    // False when a pane has the identifier already or the delegate refuses it; otherwise the pane
    // gets the next place in the toolbar and an icon in the grid. Plug-in panes come in here too.
    bool addPaneWithIdentifier(const Pane& pane, const QString& identifier);
    // Adds the plug-in pane of every bundle with that extension in the folder.
    void addPluginsOfTypeFromPath(const QString& extension, const QString& folderPath);
    // Adds the pane of the plug-in bundle at the path, unless the bundle is unusable or untrusted
    // (see TRVPlugInPreferencePane), has no identifier, or a pane has its identifier already.
    void addPluginFromPath(const QString& path);
    bool deselectActivePane();
    bool selectPaneWithIdentifier(const QString& identifier);
    bool selectIconViewPane();
    void replyToShouldUnselect(bool shouldUnselect) {}

    QString categoryForIdentifier(const QString& identifier) const;
    QStringList categories() const;
    QString categoryDisplayNameForIdentifier(const QString& identifier) const;

    Pane activePane() const { return m_activePane; }
    void setActivePane(const Pane& pane) { m_activePane = pane; }
    void removeAllPanes() {}

    std::shared_ptr<TRVPrefPaneIcon> iconForPrefPane(const Pane& pane);
    void createIconViewPane();
    // The window frame that holds content of that size with the top edge where it is now.
    QRect frameForContentSize(QSize contentSize) const;
    void changeContentView(QWidget* view);
    // The identifiers of all panes by toolbar order.
    QStringList validPrefPaneIdentifiers() const;

    void toolbarShowAll();
    void toolbarShowPane(const QString& itemIdentifier);
    // A new toolbar item; none for an identifier of no pane.
    QAction* toolbarItemForItemIdentifier(const QString& itemIdentifier);
    QStringList toolbarDefaultItemIdentifiers() const;
    QStringList toolbarAllowedItemIdentifiers() const;
    QStringList toolbarSelectableItemIdentifiers() const;
    QString selectedToolbarItemIdentifier() const;

    // The toolbar items' actions: "toolbarShowAll" and "toolbarShowPane:".
    bool respondsToAction(const QString& action) const override;
    void performAction(const QString& action, QObject* sender) override;

    void windowWillClose();
    void windowDidMove();
    QRect windowWillUseStandardFrameDefaultFrame(const QRect& defaultFrame) const;
    void windowDidBecomeMain();
    void applicationWillTerminate();

    // The defaults key of a saved frame and the saved frame of a window, none when missing or
    // damaged. A window's frame here is its rectangle in desktop coordinates (top-left origin)
    // without the window manager's decoration, which is unknown until the window is shown: saving and
    // restoring the same rectangle keeps the window from creeping by the decoration at each launch.
    static QString frameDefaultsKey(const QString& autosaveName);
    static std::optional<QRect> savedFrame(const QString& autosaveName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TRVPreferenceWindowController(const QString& autosaveName, unsigned styleMask);
    static TRVPreferenceWindowController* create(const QString& autosaveName, unsigned styleMask);

    QRect windowFrame() const;
    void setWindowFrame(const QRect& frame);
    void setSelectedToolbarItemIdentifier(const QString& identifier);
    void applyPaneSizeLimits();
    // Control-Tab and Control-Page Down show the next pane, with Shift or Page Up the previous one,
    // round the toolbar's order as the tabs of a tabbed window; the keyboard goes on in that pane.
    void addPaneSwitchingShortcuts();
    void selectNeighbouringPane(int step);
    void focusFirstControlOfActivePane();

    QMap<QString, Pane> m_prefPanes;
    std::unique_ptr<TRVPrefPaneIconView> m_iconView;
    Pane m_activePane;
    bool m_usesConfigurationPane = false;
    TRVPreferenceWindowControllerDelegate* m_delegate = nullptr;
    QString m_autosaveName;
    QString m_title;
    bool m_pp_delegateRespondsToCategoryForPreferencePane = false;
    bool m_pp_delegateRespondsToDisplayNameForCategory = false;

    std::unique_ptr<TRVWindow> m_window;
    std::unique_ptr<QWidget> m_plainContentView;
    QToolBar* m_toolbar = nullptr;
    QActionGroup* m_selectableItems = nullptr;
    QString m_selectedItemIdentifier;
    // Makes the toolbar's items from the panes, and marks the selectable ones after each rebuild.
    class ToolbarItemSource;
    std::unique_ptr<ToolbarItemSource> m_toolbarItemSource;
    unsigned m_styleMask = 0;
    QSize m_paneMinSize;
    QSize m_paneMaxSize;
};
