#pragma once

#include <QStringList>

class TRVToolbar;
class TRVToolbarItem;

// Whoever makes a toolbar's items: the identifiers the user may add, the default set, and a new
// item for an identifier whenever the toolbar or its customisation dialog asks for one.
class TRVToolbarDelegate
{
public:
    virtual ~TRVToolbarDelegate() = default;

    virtual QStringList toolbarAllowedItemIdentifiers(const TRVToolbar& toolbar) const = 0;
    virtual QStringList toolbarDefaultItemIdentifiers(const TRVToolbar& toolbar) const = 0;
    // A new item the caller owns; null for an identifier the delegate does not know.
    virtual TRVToolbarItem* toolbarItemForItemIdentifier(TRVToolbar& toolbar, const QString& itemIdentifier,
                                                         bool willBeInsertedIntoToolbar) = 0;
    // Whether the item may be used now; items are enabled unless the delegate says otherwise.
    virtual bool validateToolbarItem(const TRVToolbarItem& item) const { return true; }
    // After the toolbar made its items anew (a new configuration, mode or size).
    virtual void toolbarDidReloadItems(TRVToolbar& toolbar) { }
};
