#pragma once

#include <QSizeF>
#include <QString>

class QMenu;
class QWidget;

// The standard paper formats: 28 named sizes in points, portrait except the two business cards,
// in a fixed order grouped into series (ISO A and DIN long, ISO B, North American, business cards).
// Menus of the formats carry each size as the item's data and the row as its "tag" property.
class TRVPageFormat
{
public:
    static constexpr int numberOfFormats = 28;
    // The tag of the user-defined item.
    static constexpr int userDefinedTag = numberOfFormats;

    // Where a size was found in a menu.
    enum Direction : qint32 { Exact = 0, Sideways = 1, NotFound = 2 };

    TRVPageFormat() = delete;

    // A new menu of the formats, with a separator after each series; with the entry, a separator
    // and the user-defined item (no data) close it. The caller owns the menu.
    static QMenu* standardPageFormatMenuWithUserDefineEntry(bool withEntry, QWidget* parent = nullptr);
    // The index among the menu's actions (separators counted) of the item whose size equals the given
    // one exactly or turned sideways; else the last item without a size, else -1.
    static int indexOfStandardPageFormatWithSizeInMenuDirection(QSizeF size, const QMenu& menu,
                                                                qint32* direction = nullptr);
    // The size of a row from 0 to 27.
    static QSizeF sizeOfPageStandardFormat(int row);
    // The localized name of the row whose size equals the given one as it stands; "" when none does.
    static QString nameForFormatWithSize(QSizeF size);
};
