/*
 * Checks what a label sheet holds, how it survives being stored, when it counts as usable and how
 * its thumbnail is drawn. Several drawing tests compare whole thumbnails: a sheet with values to
 * be ignored must look exactly like one without them, and a sheet whose values apply must look
 * different. The storage test writes through one manager, looks into the raw archive, then reads
 * through a second manager on the same settings.
 */
#include "Labels/STVLabel.h"
#include "Labels/STVLabelManager.h"

#include "TestSupport.h"

#include "Barcodes/DocumentStrings.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "PageFormat/TRVPageFormat.h"
#include "PropertyList/PropertyList.h"
#include "UserDefaults/UserDefaults.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One fixed 32-bit format with alpha lets two thumbnails be compared as images and lets
// transparent pixels be told from white ones.
QImage thumbnail(const std::shared_ptr<STVLabel>& label)
{
    return label->image().pixmap(STVLabel::imageSide, STVLabel::imageSide).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Without further arguments the sheet is A4 with no margins, so a test states only the values it
// is about.
std::shared_ptr<STVLabel> labelTestSheet(quint64 columns, quint64 rows, const QRectF& borderRect = {},
                                QSizeF pageFormat = TRVPageFormat::sizeOfPageStandardFormat(4))
{
    return std::make_shared<STVLabel>(QStringLiteral("Sheet"), columns, rows, borderRect, pageFormat);
}

// The objects of the archive a store wrote: class descriptions and sheets by their keys.
QVariantList archivedObjects(const UserDefaults& defaults)
{
    // A keyed archive keeps its objects in one flat list under $objects, and they refer to each
    // other by their index in it. Without a readable archive the list is empty.
    const std::optional<QVariant> archive = readBinaryPropertyList(defaults.dataForKey(STVLabelManager::storageKey));
    return archive ? archive->toMap().value(QStringLiteral("$objects")).toList() : QVariantList();
}

} // namespace

TEST(STVLabel, StartsAsOneCellOnA4WithoutMargins)
{
    STVLabel label;
    EXPECT_EQ(label.name(), QStringLiteral(""));
    EXPECT_EQ(label.columns(), 1u);
    EXPECT_EQ(label.rows(), 1u);
    EXPECT_EQ(label.borderRect(), QRectF());
    // 210 x 297 mm are 595.27559 x 841.88976 pt; the numbers here are those rounded to a 32-bit
    // float.
    EXPECT_EQ(label.pageFormat(), QSizeF(595.2755737304688, 841.8897705078125));
}

TEST(STVLabel, ArchivesCountsAsIntegersAndThePaperInSinglePrecision)
{
    QTemporaryDir folder;
    UserDefaults defaults(folder.path());
    STVLabelManager store(defaults);
    store.addLabel(std::make_shared<STVLabel>(QStringLiteral("Address 3 x 8"), 3, 8, QRectF(10, 20, 30, 40),
                                              TRVPageFormat::sizeOfPageStandardFormat(26)));
    store.storeLabels();

    QVariantMap sheetKeys;
    QVariantList classes;
    const QVariantList objects = archivedObjects(defaults);
    // Sheets and class descriptions stand mixed in the list, so each is recognised by a key of its
    // own. An entry that is no map gives an empty one and is passed over.
    for (const QVariant& object : objects) {
        const QVariantMap map = object.toMap();
        if (map.contains(QStringLiteral("pageFormatWidth")))
            sheetKeys = map;
        if (map.value(QStringLiteral("$classname")) == QStringLiteral("STVLabel"))
            classes = map.value(QStringLiteral("$classes")).toList();
    }
    EXPECT_EQ(classes, (QVariantList{QStringLiteral("STVLabel"), QStringLiteral("NSObject")}));
    EXPECT_EQ(sheetKeys.value(QStringLiteral("columns")), QVariant(qint64(3)));
    EXPECT_EQ(sheetKeys.value(QStringLiteral("rows")), QVariant(qint64(8)));
    // The margins are stored as a reference: the number in it is the index in $objects where the
    // rectangle stands as text.
    const PlistUID rect = PropertyList::toPlistUID(sheetKeys.value(QStringLiteral("borderRect")));
    EXPECT_EQ(objects.value(rect.value), QVariant(QStringLiteral("{{10, 20}, {30, 40}}")));
    EXPECT_EQ(sheetKeys.value(QStringLiteral("pageFormatWidth")).typeId(), QMetaType::Float);

    // Read back, the business card keeps only single precision and no longer matches its row.
    STVLabelManager reread(defaults);
    ASSERT_EQ(reread.countOfLabels(), 1u);
    const std::shared_ptr<STVLabel> label = reread.objectInLabelsAtIndex(0);
    EXPECT_EQ(label->name(), QStringLiteral("Address 3 x 8"));
    EXPECT_EQ(label->columns(), 3u);
    EXPECT_EQ(label->rows(), 8u);
    EXPECT_EQ(label->borderRect(), QRectF(10, 20, 30, 40));
    // 85 mm are 240.94488189 pt, but the nearest 32-bit float is 240.94488525. That small
    // difference is enough for the lookup by size to find no name.
    EXPECT_EQ(label->pageFormat(), QSizeF(240.94488525390625, 153.07086181640625));
    EXPECT_EQ(TRVPageFormat::nameForFormatWithSize(label->pageFormat()), QStringLiteral(""));
}

// Stored counts are 32-bit and sign-extended: a negative one would read as 18446744073709551611.
// Such a sheet reads as damaged and never reaches the list; a sheet made with such a count in
// memory draws no grid.
TEST(STVLabel, NegativeArchivedCountsReadAsDamaged)
{
    auto damaged = labelTestSheet(quint64(qint64(-5)), 2);
    QString error;
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(QVariant(QVariantList{keyedObjectVariant(damaged)}), &error);
    const auto read = STVLabelManager::labelsFromArchive(archive, &error);
    // The archive as a whole still reads: the damaged sheet is left out and its name is handed
    // back.
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_TRUE(read->labels.isEmpty());
    EXPECT_EQ(read->unreadableNames, QStringList{QStringLiteral("Sheet")});
    EXPECT_EQ(thumbnail(damaged), thumbnail(labelTestSheet(1, 1)));
}

// Paper from 3 to 14,400 pt a side (PDF 1.7, Annex C: the smallest and the largest page), 1 to
// 999 cells each way, and margins that leave the cells some room.
TEST(STVLabel, IsUsableOnlyWithPrintablePaperAndCellsOfSomeSize)
{
    const QSizeF a4 = TRVPageFormat::sizeOfPageStandardFormat(4);
    const double infinity = std::numeric_limits<double>::infinity();
    // The border is no rectangle but four margins: x and width belong to the horizontal direction,
    // y and height to the vertical one. In the last row 60 + 40 = 100 pt use up paper that is 100
    // pt wide.
    const struct
    {
        const char* what;
        QSizeF paper;
        QRectF border;
        quint64 columns;
        quint64 rows;
        const char* reason;   // the key of the reason; none when usable
    } rows[] = {
        {"A4, 3 x 8", a4, QRectF(10, 10, 10, 10), 3, 8, nullptr},
        {"the largest page", QSizeF(14400, 14400), QRectF(), 999, 999, nullptr},
        {"the smallest page", QSizeF(3, 3), QRectF(), 1, 1, nullptr},
        {"1e30 points", QSizeF(1e30, 1e30), QRectF(), 1, 1, "LabelSheetPaperTooLarge"},
        {"3.4e38 points", QSizeF(3.4e38, 841), QRectF(), 1, 1, "LabelSheetPaperTooLarge"},
        {"20,000 x 30,000 points", QSizeF(20000, 30000), QRectF(), 1, 1, "LabelSheetPaperTooLarge"},
        {"just beyond the largest page", QSizeF(595, 14400.01), QRectF(), 1, 1, "LabelSheetPaperTooLarge"},
        {"1e-30 points", QSizeF(1e-30, 1e-30), QRectF(), 1, 1, "LabelSheetPaperTooSmall"},
        {"just below the smallest page", QSizeF(2.99, 595), QRectF(), 1, 1, "LabelSheetPaperTooSmall"},
        {"no paper", QSizeF(0, 0), QRectF(), 1, 1, "LabelSheetPaperTooSmall"},
        {"negative paper", QSizeF(-595, 842), QRectF(), 1, 1, "LabelSheetPaperTooSmall"},
        {"paper that is no number", QSizeF(qQNaN(), 842), QRectF(), 1, 1, "LabelSheetPaperNotANumber"},
        {"infinite paper", QSizeF(595, infinity), QRectF(), 1, 1, "LabelSheetPaperNotANumber"},
        {"no columns", a4, QRectF(), 0, 8, "LabelSheetCountsOutOfRange"},
        {"1000 rows", a4, QRectF(), 3, 1000, "LabelSheetCountsOutOfRange"},
        {"margins that fill the width", QSizeF(100, 100), QRectF(60, 0, 40, 0), 1, 1, "LabelSheetNoRoomForCells"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const STVLabel label(QStringLiteral("Sheet"), row.columns, row.rows, row.border, row.paper);
        EXPECT_EQ(label.unusableReason(), row.reason ? documentString(row.reason) : QString());
        EXPECT_EQ(label.isUsable(), row.reason == nullptr);
    }
}

TEST(STVLabel, ThumbnailOfANewSheetIsAWhitePageWithABlackOutline)
{
    const QImage image = thumbnail(STVLabel::label());
    ASSERT_EQ(image.size(), QSize(STVLabel::imageSide, STVLabel::imageSide));
    // The page (14, 6, 35, 51) counted from the bottom: columns 14 to 49, rows 6 to 57 from the top.
    for (const QPoint& point : {QPoint(14, 30), QPoint(49, 30), QPoint(30, 6), QPoint(30, 57)})
        EXPECT_EQ(image.pixel(point), qRgb(0, 0, 0)) << point.x() << "," << point.y();
    // (15, 7) and (48, 56) lie one pixel inside two corners of the outline, which runs at 14 and
    // 49 across and at 6 and 57 down, so the line must not spread inwards.
    for (const QPoint& point : {QPoint(15, 7), QPoint(48, 56), QPoint(31, 31)})
        EXPECT_EQ(image.pixel(point), qRgb(255, 255, 255)) << point.x() << "," << point.y();
    // Outside the page the thumbnail is transparent, not white.
    EXPECT_EQ(qAlpha(image.pixel(30, 0)), 0);
    EXPECT_EQ(qAlpha(image.pixel(2, 30)), 0);
}

TEST(STVLabel, ThumbnailIsDrawnFromTheCurrentFields)
{
    const std::shared_ptr<STVLabel> label = labelTestSheet(1, 1);
    const QImage single = thumbnail(label);
    label->setRows(2);
    const QImage split = thumbnail(label);
    EXPECT_NE(split, single);
    // The middle of the page, from the bottom: 6 + 51 / 2 = 31.5, row 31 from the top.
    EXPECT_NE(split.pixel(30, 31), qRgb(255, 255, 255));
    // An empty icon set from outside changes nothing, as the thumbnail comes from the sheet's own
    // values.
    label->setImage(QIcon());
    EXPECT_EQ(thumbnail(label), split);
}

TEST(STVLabel, MarginsWiderThanThePaperCountAsNone)
{
    const QSizeF a4 = TRVPageFormat::sizeOfPageStandardFormat(4);
    const QImage withoutMargins = thumbnail(labelTestSheet(3, 4));
    // A4 is 595.28 x 841.89 pt: 200 + 700 = 900 is more than the height and 300 + 300 = 600 more
    // than the width, so these margins are dropped, while 100 + 700 = 800 fits and changes the
    // drawing.
    EXPECT_EQ(thumbnail(labelTestSheet(3, 4, QRectF(0, 200, 0, 700))), withoutMargins);
    EXPECT_EQ(thumbnail(labelTestSheet(3, 4, QRectF(300, 0, 300, 0))), withoutMargins);
    EXPECT_NE(thumbnail(labelTestSheet(3, 4, QRectF(0, 100, 0, 700))), withoutMargins);
    EXPECT_EQ(STVLabel::effectiveBorderRect(QRectF(300, 200, 300, 700), a4), QRectF());
    EXPECT_EQ(STVLabel::effectiveBorderRect(QRectF(10, 200, 20, 600), a4), QRectF(10, 200, 20, 600));
}

// A negative margin would widen the content past the paper, and the grid and the barcodes with
// it: it counts as 0, while its opposite margin still applies.
TEST(STVLabel, NegativeMarginsCountAsNone)
{
    const QSizeF a4 = TRVPageFormat::sizeOfPageStandardFormat(4);
    EXPECT_EQ(STVLabel::effectiveBorderRect(QRectF(-5, 10, -20, 30), a4), QRectF(0, 10, 0, 30));
    // The negative side has to become 0 before the pair is added up: -1e30 + 1e30 would be 0 and
    // seem to fit, whereas 0 + 1e30 is wider than the paper and drops the pair. The vertical pair
    // is judged on its own and keeps its 1.
    EXPECT_EQ(STVLabel::effectiveBorderRect(QRectF(-1e30, -1, 1e30, 1), a4), QRectF(0, 0, 0, 1));
    EXPECT_EQ(thumbnail(labelTestSheet(3, 4, QRectF(-100, 0, 0, -100))), thumbnail(labelTestSheet(3, 4)));
}

TEST(STVLabel, ThumbnailOfNoPaperIsEmptyAndCountsOutsideTheRangeDrawNoGrid)
{
    const QImage empty = thumbnail(labelTestSheet(2, 2, {}, QSizeF(0, 0)));
    for (int y = 0; y < empty.height(); ++y) {
        for (int x = 0; x < empty.width(); ++x)
            ASSERT_EQ(qAlpha(empty.pixel(x, y)), 0) << x << "," << y;
    }
    const QImage page = thumbnail(labelTestSheet(1, 1));
    // One count outside 1 to 999 removes the whole grid, the lines of the valid count included, so
    // the sheet looks like a single cell.
    EXPECT_EQ(thumbnail(labelTestSheet(0, 3)), page);
    EXPECT_EQ(thumbnail(labelTestSheet(3, 1000)), page);
    EXPECT_NE(thumbnail(labelTestSheet(3, 999)), page);
    // 2^31 is one more than a signed 32-bit number holds; the path stays empty instead of
    // following a wrapped count.
    EXPECT_EQ(STVLabel::cellGridPath(QRectF(0, 0, 10, 10), quint64(1) << 31, 1).elementCount(), 0);
}
