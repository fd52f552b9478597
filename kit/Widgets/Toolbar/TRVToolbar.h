#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QToolBar>
#include <QVariantMap>

#include <vector>

class QAction;
class TRVToolbarDelegate;
class TRVToolbarItem;
class QVBoxLayout;

// A window's toolbar whose items its delegate makes by identifier. The user chooses which items
// it shows, in what order, with or without labels and at which size; with autosaving on, that
// choice and whether the toolbar shows are kept in the user defaults and read by every new
// toolbar of the same identifier. Items are validated again whenever validateVisibleItems() is
// called and after each change of the toolbar.
class TRVToolbar : public QToolBar
{
    Q_OBJECT

public:
    enum DisplayMode {
        DisplayModeDefault = 0,
        DisplayModeIconAndLabel = 1,
        DisplayModeIconOnly = 2,
        DisplayModeLabelOnly = 3
    };
    enum SizeMode { SizeModeDefault = 0, SizeModeRegular = 1, SizeModeSmall = 2 };

    static inline const QString spaceItemIdentifier = QStringLiteral("NSToolbarSpaceItem");
    static inline const QString flexibleSpaceItemIdentifier = QStringLiteral("NSToolbarFlexibleSpaceItem");
    static inline const QString separatorItemIdentifier = QStringLiteral("NSToolbarSeparatorItem");
    // The keys of a stored configuration.
    static inline const QString itemIdentifiersKey = QStringLiteral("TB Item Identifiers");
    static inline const QString displayModeKey = QStringLiteral("TB Display Mode");
    static inline const QString sizeModeKey = QStringLiteral("TB Size Mode");
    static inline const QString isShownKey = QStringLiteral("TB Is Shown");
    static inline const QString stringTable = QStringLiteral("TRVToolbar");

    explicit TRVToolbar(const QString& identifier, QWidget* parent = nullptr);
    ~TRVToolbar() override;

    QString identifier() const { return objectName(); }
    // The user defaults key of the configuration.
    static QString configurationDefaultsKey(const QString& identifier);
    // Spaces and separators, which the toolbar makes itself and which may stand more than once.
    static bool isStandardItemIdentifier(const QString& identifier);

    TRVToolbarDelegate* delegate() const { return m_delegate; }
    // Not owned. Fills the toolbar with the default set, or with the stored configuration when
    // autosaving is on.
    void setDelegate(TRVToolbarDelegate* delegate);
    bool allowsUserCustomization() const { return m_allowsUserCustomization; }
    void setAllowsUserCustomization(bool allows);
    bool autosavesConfiguration() const { return m_autosavesConfiguration; }
    // Turning it on reads the stored configuration.
    void setAutosavesConfiguration(bool autosaves);
    // Items before this index stay where they are and cannot be removed.
    int firstMoveableItemIndex() const { return m_firstMoveableItemIndex; }
    void setFirstMoveableItemIndex(int index) { m_firstMoveableItemIndex = index; }

    DisplayMode displayMode() const { return m_displayMode; }
    void setDisplayMode(DisplayMode mode);
    SizeMode sizeMode() const { return m_sizeMode; }
    void setSizeMode(SizeMode mode);
    // The side of an item's image in points at the size mode: 32, or 24 when small.
    int imagePoints() const;
    bool isShown() const { return m_isShown; }
    void setShown(bool isShown);

    QStringList itemIdentifiers() const { return m_itemIdentifiers; }
    // Shows these items; identifiers the delegate does not know are skipped.
    void setItemIdentifiers(const QStringList& identifiers);
    const std::vector<TRVToolbarItem*>& items() const { return m_items; }
    TRVToolbarItem* itemWithIdentifier(const QString& identifier) const;
    void insertItemWithItemIdentifierAtIndex(const QString& identifier, int index);
    void removeItemAtIndex(int index);
    void moveItem(int from, int to);
    // The delegate's default set, display mode and size.
    void useDefaultSet();

    // Asks every item again whether it can be used.
    void validateVisibleItems();

    // The customisation dialog, window-modal on the toolbar's window; returns at once.
    void runCustomizationPalette();
    QDialog* customizationPalette() const { return m_palette; }
    // "Customize Toolbar…", for menus; enabled while customisation is allowed.
    QAction* customizeAction() const { return m_customizeAction; }

    QVariantMap configurationDictionary() const;
    void setConfigurationFromDictionary(const QVariantMap& configuration);

Q_SIGNALS:
    void configurationChanged();

private:
    void reloadItems();
    void detachViews();
    void saveConfiguration();
    void restoreConfiguration();
    void showContextMenu(const QPoint& position);
    QWidget* makeItemWidget(TRVToolbarItem* item);
    // A square view in the place of an item's image, and its label, stand where a tool button of
    // this toolbar draws its image and its label.
    void layOutInImagePlace(QWidget* host, QVBoxLayout* layout, QWidget* view, const QString& label) const;

    TRVToolbarDelegate* m_delegate = nullptr;
    bool m_allowsUserCustomization = false;
    bool m_autosavesConfiguration = false;
    int m_firstMoveableItemIndex = 0;
    DisplayMode m_displayMode = DisplayModeDefault;
    SizeMode m_sizeMode = SizeModeDefault;
    bool m_isShown = true;
    QStringList m_itemIdentifiers;
    std::vector<TRVToolbarItem*> m_items;
    // Views the toolbar holds for items: handed back to this widget (hidden) when items leave.
    QPointer<QWidget> m_viewHolder;
    QPointer<QDialog> m_palette;
    QAction* m_customizeAction = nullptr;
};
