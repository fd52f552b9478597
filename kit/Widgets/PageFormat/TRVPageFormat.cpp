/*
 * Keeps the table of paper formats, builds a menu from it and finds sizes again in a menu or in
 * the table. Sizes come from pageSizes(), which converts the metric rows to points once; the menu
 * and the name lookup both use these converted values, which is what lets sizes be compared
 * exactly. A row number serves as table index, as the argument for a size and as the menu item's
 * tag.
 */
#include "PageFormat/TRVPageFormat.h"

#include "Bundle/Bundle.h"
#include "TRVUnitConversion.h"

#include <QAction>
#include <QMenu>

#include <array>

namespace {

struct PageFormatRow {
    bool separatorAfter;
    double width;
    double height;
    const char* nameKey;
};

// Rows 0 to 17 are given in millimetres and converted to points on first use; the rest are points.
constexpr int firstRowInPoints = 18;

// The position of a row is its public number and menu tag, so a row put in the middle renumbers
// those after it; a new metric row also has to stand before firstRowInPoints and move that bound.
// A list shorter than numberOfFormats still compiles and leaves rows with a null name and a zero
// size.
constexpr std::array<PageFormatRow, TRVPageFormat::numberOfFormats> pageFormatStructure = {{
    {false, 841, 1189, "TRVPageFormatA0Name"},
    {false, 594, 841, "TRVPageFormatA1Name"},
    {false, 420, 594, "TRVPageFormatA2Name"},
    {false, 297, 420, "TRVPageFormatA3Name"},
    {false, 210, 297, "TRVPageFormatA4Name"},
    {false, 148, 210, "TRVPageFormatA5Name"},
    {false, 105, 148, "TRVPageFormatA6Name"},
    {false, 74, 105, "TRVPageFormatA7Name"},
    {false, 99, 210, "TRVPageFormatDINLongName"},
    {true, 110, 220, "TRVPageFormatDINLongEnvelopeName"},
    {false, 1000, 1414, "TRVPageFormatB0Name"},
    {false, 707, 1000, "TRVPageFormatB1Name"},
    {false, 500, 707, "TRVPageFormatB2Name"},
    {false, 353, 500, "TRVPageFormatB3Name"},
    {false, 250, 353, "TRVPageFormatB4Name"},
    {false, 176, 250, "TRVPageFormatB5Name"},
    {false, 125, 176, "TRVPageFormatB6Name"},
    {true, 88, 125, "TRVPageFormatB7Name"},
    {false, 396, 612, "TRVPageFormatInvoiceName"},
    {false, 522, 756, "TRVPageFormatExecutiveName"},
    {false, 612, 792, "TRVPageFormatLetterName"},
    {false, 612, 1008, "TRVPageFormatLegalName"},
    {false, 792, 1224, "TRVPageFormatLedgerName"},
    {false, 1224, 1584, "TRVPageFormatBroadsheetCName"},
    {false, 1584, 2448, "TRVPageFormatBroadsheetDName"},
    {true, 2448, 3168, "TRVPageFormatBroadsheetEName"},
    // 85 x 54 mm, kept at full precision.
    {false, 240.94488188976376, 153.0708661417323, "TRVPageFormatBusinessCardEuropeName"},
    {false, 252, 144, "TRVPageFormatBusinessCardAmericaName"},
}};

// The rows with every length in points; the millimetre rows carry the single precision of the
// unit conversion, so sizes read back from archives match them.
const std::array<QSizeF, TRVPageFormat::numberOfFormats>& pageSizes()
{
    static const std::array<QSizeF, TRVPageFormat::numberOfFormats> sizes = [] {
        std::array<QSizeF, TRVPageFormat::numberOfFormats> result;
        for (int row = 0; row < TRVPageFormat::numberOfFormats; ++row) {
            // Row 4, 210 x 297 mm, becomes about 595.28 x 841.89 points; row 20, 612 x 792, is
            // taken as it stands.
            const PageFormatRow& format = pageFormatStructure[std::size_t(row)];
            result[std::size_t(row)] = row < firstRowInPoints
                ? QSizeF(TRVConvertFloatUnit(TRVMillimeterUnit, TRVPointUnit, format.width),
                         TRVConvertFloatUnit(TRVMillimeterUnit, TRVPointUnit, format.height))
                : QSizeF(format.width, format.height);
        }
        return result;
    }();
    return sizes;
}

QString pageFormatString(const char* key)
{
    const QString text = Bundle::mainBundle().localizedString(QString::fromLatin1(key), QStringLiteral("TRVPageFormat"));
    // The bundle answers a missing key with the key itself; a format without a name shows empty.
    return text == QLatin1String(key) ? QString() : text;
}

// Sizes compare exactly, as the table's single-precision values are meant to.
bool equalSizes(QSizeF a, QSizeF b)
{
    // QSizeF's own == allows a small tolerance, so the sides are compared as plain numbers.
    return a.width() == b.width() && a.height() == b.height();
}

} // namespace

QMenu* TRVPageFormat::standardPageFormatMenuWithUserDefineEntry(bool withEntry, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    for (int row = 0; row < numberOfFormats; ++row) {
        const PageFormatRow& format = pageFormatStructure[std::size_t(row)];
        QAction* item = menu->addAction(pageFormatString(format.nameKey));
        item->setData(sizeOfPageStandardFormat(row));
        item->setProperty("tag", row);
        if (format.separatorAfter)
            menu->addSeparator();
    }
    // The last row sets no separatorAfter, so this separator does not double one.
    if (withEntry) {
        menu->addSeparator();
        QAction* item = menu->addAction(pageFormatString("TRVPageFormatUserDefined"));
        item->setProperty("tag", userDefinedTag);
    }
    return menu;
}

// In the standard menu 792 x 612 finds Letter turned: row 20 sits at index 22 because two
// separators come before it, and direction becomes Sideways. The first item that fits either way
// ends the search.
int TRVPageFormat::indexOfStandardPageFormatWithSizeInMenuDirection(QSizeF size, const QMenu& menu, qint32* direction)
{
    if (direction)
        *direction = NotFound;
    int fallbackIndex = -1;
    const QList<QAction*> items = menu.actions();
    for (int index = 0; index < items.size(); ++index) {
        const QAction* item = items[index];
        if (item->isSeparator())
            continue;
        // An item without a size is only remembered, since a later item may still fit; when it is
        // returned, direction stays NotFound.
        if (!item->data().isValid()) {
            fallbackIndex = index;
            continue;
        }
        const QSizeF itemSize = item->data().toSizeF();
        if (equalSizes(itemSize, size)) {
            if (direction)
                *direction = Exact;
            return index;
        }
        if (equalSizes(itemSize.transposed(), size)) {
            if (direction)
                *direction = Sideways;
            return index;
        }
    }
    return fallbackIndex;
}

QSizeF TRVPageFormat::sizeOfPageStandardFormat(int row)
{
    // The range is checked in debug builds alone; callers have to keep to it.
    Q_ASSERT(row >= 0 && row < numberOfFormats);
    return pageSizes()[std::size_t(row)];
}

QString TRVPageFormat::nameForFormatWithSize(QSizeF size)
{
    // A turned size finds nothing here: 612 x 792 gives Letter's name, 792 x 612 gives an empty
    // string.
    for (int row = 0; row < numberOfFormats; ++row) {
        if (equalSizes(pageSizes()[std::size_t(row)], size))
            return pageFormatString(pageFormatStructure[std::size_t(row)].nameKey);
    }
    return QStringLiteral("");
}
