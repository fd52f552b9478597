#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class TRVToolbar;

// The dialog in which the user arranges a toolbar: its items in order, the allowed items to add
// (spaces as often as wanted, every other item once), removing and reordering, the default set,
// and how items show (icon and label, icon, label) and at which size. Every change shows in the
// toolbar at once and is kept by it.
class TRVToolbarCustomizationPalette : public QDialog
{
    Q_OBJECT

public:
    TRVToolbarCustomizationPalette(TRVToolbar* toolbar, QWidget* parent = nullptr);

    QListWidget* currentItemsList() const { return m_currentItems; }
    QListWidget* availableItemsList() const { return m_availableItems; }
    // The identifiers the user can add now.
    QStringList availableItemIdentifiers() const;

    void addSelectedItem();
    void removeSelectedItem();
    void moveSelectedItem(int offset);
    void useDefaultSet();

private:
    void reload();
    void updateButtons();
    // The name and image of an identifier, from a throwaway item of the delegate.
    void describe(const QString& identifier, QString* label, QIcon* icon) const;

    QPointer<TRVToolbar> m_toolbar;
    QListWidget* m_currentItems = nullptr;
    QListWidget* m_availableItems = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
    QComboBox* m_displayMode = nullptr;
    QCheckBox* m_smallSize = nullptr;
};
