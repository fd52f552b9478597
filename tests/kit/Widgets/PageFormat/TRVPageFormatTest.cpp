/*
 * Checks the page format table, the menu built from it, and two lookups that start from a size. A
 * table row becomes a tagged menu action that carries its size as data, so a size can be traced
 * back to a menu index or to a name. Separators take up menu positions too, which makes index and
 * row differ from row 10 on. The lookups have no tolerance for rounded sizes, and only the menu
 * lookup accepts a size turned on its side.
 */
#include "PageFormat/TRVPageFormat.h"

#include "TestSupport.h"

#include <QAction>
#include <QMenu>

#include <memory>

#include <gtest/gtest.h>

namespace {

// The factory hands out a raw pointer; wrapping it here frees the menu and its actions at the end
// of the scope.
std::unique_ptr<QMenu> formatMenu(bool withEntry)
{
    return std::unique_ptr<QMenu>(TRVPageFormat::standardPageFormatMenuWithUserDefineEntry(withEntry));
}

// An action without the property reads as 0, the same as row 0, so a tag alone cannot identify a
// format.
int tagOf(const QAction* item)
{
    return item->property("tag").toInt();
}

// 85 x 54 mm in points at full precision, stood on its short side.
const QSizeF portraitBusinessCard(153.0708661417323, 240.94488188976376);

} // namespace

TEST(TRVPageFormat, MillimetreRowsCarryTheSinglePrecisionOfTheConversion)
{
    // 210 and 297 mm over 0.35277777777777775 mm per point, narrowed to float.
    const QSizeF a4 = TRVPageFormat::sizeOfPageStandardFormat(4);
    // EXPECT_EQ on doubles is exact. 210 / 0.35277777777777775 is about 595.27559, and the nearest
    // float is 595.27557, so a table kept in full double precision would fail here.
    EXPECT_EQ(a4.width(), 595.2755737304688);
    EXPECT_EQ(a4.height(), 841.8897705078125);
    EXPECT_EQ(TRVPageFormat::sizeOfPageStandardFormat(26), QSizeF(240.94488188976376, 153.0708661417323));
    EXPECT_EQ(TRVPageFormat::sizeOfPageStandardFormat(27), QSizeF(252, 144));
    for (int row = 0; row < TRVPageFormat::numberOfFormats; ++row) {
        SCOPED_TRACE(row);
        const QSizeF size = TRVPageFormat::sizeOfPageStandardFormat(row);
        EXPECT_EQ(size.width() > size.height(), row >= 26);
        EXPECT_FALSE(TRVPageFormat::nameForFormatWithSize(size).isEmpty());
    }
}

TEST(TRVPageFormat, MenuHasSeparatorsAfterEachSeriesAndTheUserDefinedItemLast)
{
    struct Row {
        bool withEntry;
        int itemCount;
        int lastTag;
    };
    // Rows 0 to 27 plus three separators make 31 items. The user-defined entry adds a separator of
    // its own and itself, giving 33.
    for (const Row& row : {Row{false, 31, 27}, Row{true, 33, TRVPageFormat::userDefinedTag}}) {
        SCOPED_TRACE(row.withEntry);
        const std::unique_ptr<QMenu> menu = formatMenu(row.withEntry);
        const QList<QAction*> items = menu->actions();
        ASSERT_EQ(items.size(), row.itemCount);
        EXPECT_EQ(tagOf(items.last()), row.lastTag);
        // The user-defined item has no size, so its data stays invalid.
        EXPECT_EQ(items.last()->data().isValid(), !row.withEntry);
        EXPECT_EQ(items[row.itemCount - 2]->isSeparator(), row.withEntry);
        for (int index : {10, 19, 28})
            EXPECT_TRUE(items[index]->isSeparator()) << index;
        EXPECT_EQ(items[11]->text(), QStringLiteral("B0"));
        EXPECT_EQ(tagOf(items[11]), 10);
        EXPECT_EQ(items[11]->data().toSizeF(), TRVPageFormat::sizeOfPageStandardFormat(10));
    }
}

TEST(TRVPageFormat, SizeLookupFindsExactThenSidewaysElseTheUserDefinedItem)
{
    struct Row {
        const char* what;
        QSizeF size;
        bool withEntry;
        int index;
        qint32 direction;
    };
    const QSizeF a4 = TRVPageFormat::sizeOfPageStandardFormat(4);
    // Row 10 is found at index 11 and row 26 at 26 + 3 = 29, after the separators. The rounded A4
    // is only 0.28 points too narrow, yet it matches nothing.
    const Row rows[] = {
        {"A4", a4, false, 4, TRVPageFormat::Exact},
        {"A4 landscape", a4.transposed(), false, 4, TRVPageFormat::Sideways},
        {"B0 after the first separator", TRVPageFormat::sizeOfPageStandardFormat(10), false, 11, TRVPageFormat::Exact},
        {"portrait business card", portraitBusinessCard, false, 29, TRVPageFormat::Sideways},
        {"rounded A4 with the entry", QSizeF(595, 842), true, 32, TRVPageFormat::NotFound},
        {"rounded A4 without it", QSizeF(595, 842), false, -1, TRVPageFormat::NotFound},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::unique_ptr<QMenu> menu = formatMenu(row.withEntry);
        qint32 direction = -1;
        EXPECT_EQ(TRVPageFormat::indexOfStandardPageFormatWithSizeInMenuDirection(row.size, *menu, &direction), row.index);
        EXPECT_EQ(direction, row.direction);
        // The direction pointer may be left out without changing the index.
        EXPECT_EQ(TRVPageFormat::indexOfStandardPageFormatWithSizeInMenuDirection(row.size, *menu), row.index);
    }
}

TEST(TRVPageFormat, NameLookupTakesOnlyTheTableOrientation)
{
    EXPECT_EQ(TRVPageFormat::nameForFormatWithSize(TRVPageFormat::sizeOfPageStandardFormat(4)), QStringLiteral("A4"));
    // Turned on its side, the card would match row 26, but the name lookup does not try that.
    EXPECT_EQ(TRVPageFormat::nameForFormatWithSize(portraitBusinessCard), QStringLiteral(""));
    EXPECT_EQ(TRVPageFormat::nameForFormatWithSize(QSizeF(595, 842)), QStringLiteral(""));
}
