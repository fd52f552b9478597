/*
 * Checks how the list of label sheets is kept, edited, offered as a menu and read back from the
 * user defaults. Most tests build an STVLabelManager on defaults in a temporary folder, often
 * filling the storage key with a prepared archive first, and see what the store makes of it.
 * Changes to the list stay in memory until storeLabels writes them, so a second manager on the
 * same defaults shows what was really stored. The menu test works on the shared manager instead,
 * whose list is set aside and restored around it.
 */
#include "Labels/STVLabelManager.h"

#include "TestSupport.h"

#include "Alerts/TRVAlert.h"
#include "Barcodes/DocumentStrings.h"
#include "KeyedArchiver/KeyedArchiver.h"
#include "PageFormat/TRVPageFormat.h"
#include "UserDefaults/UserDefaults.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

std::shared_ptr<STVLabel> named(const char* name)
{
    auto label = STVLabel::label();
    label->setName(QString::fromLatin1(name));
    return label;
}

QStringList names(const QList<std::shared_ptr<STVLabel>>& labels)
{
    QStringList result;
    for (const std::shared_ptr<STVLabel>& label : labels)
        result << label->name();
    return result;
}

// A sheet as a damaged or foreign store holds it: the keys of a sheet with values of any kind.
class ForgedSheet : public KeyedCoding
{
public:
    explicit ForgedSheet(QVariantMap keys)
        : m_keys(std::move(keys))
    {
    }
    // Archiving under the sheet's class name makes the reader take these keys for an STVLabel, so
    // values that a real sheet would not hold reach its decoding.
    QString archiveClassName() const override { return STVLabel::archiveName; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        for (auto it = m_keys.cbegin(); it != m_keys.cend(); ++it)
            coder.encodeObjectForKey(it.value(), it.key());
    }

private:
    QVariantMap m_keys;
};

QByteArray archivedSheets(const QVariantList& sheets)
{
    return KeyedArchiver::archivedDataWithRootObject(QVariant(sheets));
}

// The raw bytes of the defaults file, or an empty array if it cannot be opened. Comparing them
// before and after a read shows whether reading wrote anything.
QByteArray storedFile(const UserDefaults& defaults)
{
    QFile stored(defaults.filePath());
    return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
}

class STVLabelManagerTest : public ::testing::Test
{
protected:
    // Declared before the defaults, which take its path when they are constructed and are
    // destroyed before the folder is removed.
    QTemporaryDir m_folder;
    UserDefaults m_defaults {m_folder.path()};
};

// The shared store's list, emptied for a test and put back after it.
class SharedStoreTest : public ::testing::Test
{
protected:
    // labels() gives access to the manager's own list, so the exchange empties it in place and
    // returns the old content. GoogleTest runs TearDown after a failed assertion too, so the list
    // comes back in that case as well.
    void SetUp() override { m_saved = std::exchange(STVLabelManager::sharedLabelManager().labels(), {}); }
    void TearDown() override { STVLabelManager::sharedLabelManager().labels() = m_saved; }

    QList<std::shared_ptr<STVLabel>> m_saved;
};

} // namespace

TEST_F(STVLabelManagerTest, WithoutTheKeyTheListIsEmptyAndNothingIsWritten)
{
    STVLabelManager store(m_defaults);
    EXPECT_EQ(store.countOfLabels(), 0u);
    store.addLabel(named("A"));
    // Adding a sheet does not touch the defaults; the key appears only with storeLabels, after
    // which a new manager reads the sheet back.
    EXPECT_FALSE(m_defaults.objectForKey(STVLabelManager::storageKey).isValid());
    store.storeLabels();
    EXPECT_EQ(names(STVLabelManager(m_defaults).labels()), QStringList{"A"});
}

TEST_F(SharedStoreTest, MenuOffersNoSheetThenEachSheetByName)
{
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> empty(STVLabelManager::labelMenu());
    ASSERT_EQ(empty->actions().size(), 1);
    EXPECT_EQ(empty->actions()[0]->text(), QStringLiteral("No Label Sheets Defined"));

    STVLabelManager& store = STVLabelManager::sharedLabelManager();
    store.addLabels({named("Address"), named("Shipping")});
    std::unique_ptr<QMenu> menu(STVLabelManager::labelMenu());
    const QList<QAction*> items = menu->actions();
    // Two sheets give four entries: the one for no sheet, a separator and one for each sheet in
    // list order.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("No Label Sheet"));
    // An entry without data stands for no sheet; a sheet's entry carries the label object itself,
    // compared by pointer below.
    EXPECT_FALSE(items[0]->data().isValid());
    EXPECT_TRUE(items[1]->isSeparator());
    EXPECT_EQ(items[2]->text(), QStringLiteral("Address"));
    EXPECT_EQ(keyedObjectCast<STVLabel>(items[3]->data()), store.objectInLabelsAtIndex(1));
}

TEST_F(STVLabelManagerTest, IndexedAccessorsIgnoreIndexesOutsideTheList)
{
    STVLabelManager store(m_defaults);
    const auto a = named("A");
    const auto b = named("B");
    store.addLabels({a, b});
    EXPECT_EQ(store.objectInLabelsAtIndex(1), b);
    EXPECT_EQ(store.objectInLabelsAtIndex(2), nullptr);
    EXPECT_EQ(store.objectInLabelsAtIndex(quint64(TRVNotFound)), nullptr);

    // With two sheets, index 2 is still a valid place to insert, as the append of "C" below shows,
    // while 3 is beyond it. For removing and replacing, 2 is already outside. A null sheet is
    // ignored even at a valid index.
    store.insertObjectInLabelsAtIndex(named("beyond"), 3);
    store.insertObjectInLabelsAtIndex(nullptr, 0);
    store.removeObjectFromLabelsAtIndex(2);
    store.replaceObjectInLabelsAtIndexWithObject(2, named("beyond"));
    EXPECT_EQ(names(store.labels()), (QStringList{"A", "B"}));

    store.insertObjectInLabelsAtIndex(named("C"), 2);
    // The indexes are positions in the finished list: "first" goes to 0, and "third" then to 2 of
    // first, A, B, C, which gives first, A, third, B, C.
    store.insertLabelsAtIndexes({named("first"), named("third")}, {0, 2});
    EXPECT_EQ(names(store.labels()), (QStringList{"first", "A", "third", "B", "C"}));
    // The range is a start and a length: from index 1, two sheets.
    EXPECT_EQ(names(store.getLabelsRange({1, 2})), (QStringList{"A", "third"}));
    store.replaceLabelsAtIndexesWithLabels({0, 4}, {named("1"), named("5")});
    // Both indexes refer to the list before the removal. From 1, A, third, B, 5 they take A and B;
    // removing 1 first and then 3 of the shortened list would take 5 instead of B.
    store.removeLabelsAtIndexes({1, 3});
    EXPECT_EQ(names(store.labels()), (QStringList{"1", "third", "5"}));
}

TEST_F(STVLabelManagerTest, RemovingTakesOnlyTheGivenSheetOfTwoEqualOnes)
{
    STVLabelManager store(m_defaults);
    const auto first = named("Same");
    const auto second = named("Same");
    // One object is listed twice with an equally named one between. Removing it takes both of its
    // entries and leaves the other, so sheets are told apart by identity, not by name.
    store.addLabels({first, second, first});
    store.removeLabel(first);
    ASSERT_EQ(store.countOfLabels(), 1u);
    EXPECT_EQ(store.objectInLabelsAtIndex(0), second);
    store.addLabel(first);
    store.removeLabels({second});
    EXPECT_EQ(store.labels(), QList<std::shared_ptr<STVLabel>>{first});
}

TEST_F(STVLabelManagerTest, DataThatIsNoArrayOfSheetsGivesAnEmptyListAndStaysStored)
{
    struct Row {
        const char* what;
        QVariant stored;
    };
    // Each row fails differently: bytes that are no archive, an archive of something other than an
    // array, a value that is not data, and an array whose only sheet has NaN as its paper width.
    const Row rows[] = {
        {"not a property list", QByteArray("not a property list")},
        {"an archived string", KeyedArchiver::archivedDataWithRootObject(QVariant(QStringLiteral("sheets")))},
        {"a string instead of data", QStringLiteral("sheets")},
        {"a paper width that is no number",
         KeyedArchiver::archivedDataWithRootObject(QVariant(QVariantList{keyedObjectVariant(
             std::make_shared<STVLabel>(QStringLiteral("A"), 1, 1, QRectF(), QSizeF(qQNaN(), 100)))}))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_defaults.setObjectForKey(row.stored, STVLabelManager::storageKey);
        // Taken after the bad value is set, so the comparison at the end concerns only what
        // constructing and asking the store did.
        const QByteArray file = storedFile(m_defaults);
        STVLabelManager store(m_defaults);
        EXPECT_EQ(store.countOfLabels(), 0u);
        EXPECT_TRUE(store.hasUnreportedReadProblems());
        EXPECT_EQ(m_defaults.objectForKey(STVLabelManager::storageKey), row.stored);
        EXPECT_EQ(storedFile(m_defaults), file);
    }
}

// Three sheets with a bad middle one open with two; the stored data stays as it was, bad sheet
// included, until the list is changed and stored.
TEST_F(STVLabelManagerTest, ADamagedSheetCostsNoOtherAndStaysStoredUntilAChange)
{
    const QSizeF a4 = TRVPageFormat::sizeOfPageStandardFormat(4);
    const auto good = [&](const char* name) {
        return keyedObjectVariant(std::make_shared<STVLabel>(QString::fromLatin1(name), 3, 8, QRectF(), a4));
    };
    const auto forged = [](QVariantMap keys) {
        return keyedObjectVariant(std::make_shared<ForgedSheet>(std::move(keys)));
    };
    // The keys of a plain sheet of one label. Most rows below change or add a single one of them,
    // so it is that value the reader has to reject.
    const QVariantMap middleKeys{{QStringLiteral("name"), QStringLiteral("Bad")},
                                 {QStringLiteral("columns"), qint64(1)},
                                 {QStringLiteral("rows"), qint64(1)},
                                 {QStringLiteral("pageFormatWidth"), 595.0},
                                 {QStringLiteral("pageFormatHeight"), 842.0}};
    // Works on a copy, so rows do not affect each other. insert replaces a key that exists and
    // adds one that does not, such as borderRect.
    const auto with = [&](const char* key, const QVariant& value) {
        QVariantMap keys = middleKeys;
        keys.insert(QString::fromLatin1(key), value);
        return forged(keys);
    };
    // leftOut is how the report names the bad sheet: by its own name where that can be read,
    // otherwise by its position counted from 1, so the middle one is "sheet 2". Some values would
    // slip through a careless conversion: 1 shifted left by 40 has only zeros in its low 32 bits,
    // and 1e39 exceeds the largest float, about 3.4e38.
    const struct
    {
        const char* what;
        QVariant middle;
        const char* leftOut;
    } rows[] = {
        {"paper of 1e30 points", with("pageFormatWidth", 1e30), "Bad"},
        {"paper of 20,000 x 30,000 points",
         forged({{QStringLiteral("name"), QStringLiteral("Bad")},
                 {QStringLiteral("columns"), qint64(1)},
                 {QStringLiteral("rows"), qint64(1)},
                 {QStringLiteral("pageFormatWidth"), 20000.0},
                 {QStringLiteral("pageFormatHeight"), 30000.0}}),
         "Bad"},
        {"paper of 1e-30 points", with("pageFormatHeight", 1e-30), "Bad"},
        {"a negative count", with("columns", qint64(-5)), "Bad"},
        {"a count as text", with("rows", QStringLiteral("eight")), "Bad"},
        {"a count beyond 32 bits", with("rows", qint64(1) << 40), "Bad"},
        {"a malformed rectangle", with("borderRect", QStringLiteral("{{1, 2}")), "Bad"},
        {"paper beyond a float", with("pageFormatHeight", 1e39), "Bad"},
        {"a name that is a number", with("name", qint64(7)), "sheet 2"},
        {"a number instead of a sheet", QVariant(qint64(42)), "sheet 2"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray archive = archivedSheets({good("First"), row.middle, good("Third")});
        m_defaults.setObjectForKey(archive, STVLabelManager::storageKey);
        const QByteArray file = storedFile(m_defaults);

        STVLabelManager store(m_defaults);
        EXPECT_EQ(names(store.labels()), (QStringList{"First", "Third"}));
        // Reads the same archive directly, since the names of the sheets left out are part of the
        // read result.
        const std::optional<STVLabelManager::ReadResult> read = STVLabelManager::labelsFromArchive(archive);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->unreadableNames, QStringList{QString::fromLatin1(row.leftOut)});
        EXPECT_TRUE(store.hasUnreportedReadProblems());
        EXPECT_EQ(storedFile(m_defaults), file);

        // Index 1 is "Third" here, as the bad sheet never entered the list. Storing after this
        // change replaces the old data, bad sheet included, so a new manager finds only "First".
        store.removeObjectFromLabelsAtIndex(1);
        store.storeLabels();
        EXPECT_EQ(names(STVLabelManager(m_defaults).labels()), QStringList{"First"});
    }
}

// The user hears once, in one alert, which sheets were left out.
TEST_F(STVLabelManagerTest, LeftOutSheetsAreNamedInOneAlertOnce)
{
    const QSizeF a4 = TRVPageFormat::sizeOfPageStandardFormat(4);
    // "Huge" fails by its paper size and "Empty" by its zero columns; the alert has to list both
    // in stored order and leave out "Good".
    m_defaults.setObjectForKey(
        archivedSheets(
            {keyedObjectVariant(std::make_shared<STVLabel>(QStringLiteral("Good"), 1, 1, QRectF(), a4)),
             keyedObjectVariant(std::make_shared<STVLabel>(QStringLiteral("Huge"), 1, 1, QRectF(), QSizeF(2e4, 3e4))),
             keyedObjectVariant(std::make_shared<STVLabel>(QStringLiteral("Empty"), 0, 1, QRectF(), a4))}),
        STVLabelManager::storageKey);
    STVLabelManager store(m_defaults);
    QWidget window;
    window.show();
    store.reportReadProblems(&window);
    // The second call must stay silent: the first has already reported the problems and cleared
    // them.
    store.reportReadProblems(&window);
    const QList<TRVAlert*> alerts = window.findChildren<TRVAlert*>();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->messageText(), documentString("LabelSheetsUnreadableTitle"));
    EXPECT_TRUE(alerts[0]->informativeText().contains(QStringLiteral("“Huge”, “Empty”")))
        << alerts[0]->informativeText().toStdString();
    EXPECT_FALSE(alerts[0]->informativeText().contains(QStringLiteral("Good")));
    EXPECT_FALSE(store.hasUnreportedReadProblems());

    // A store that reads whole has nothing to tell.
    store.storeLabels();
    // The list stored just before held only "Good", so this read leaves nothing out.
    STVLabelManager whole(m_defaults);
    EXPECT_FALSE(whole.hasUnreportedReadProblems());
}

// A store far beyond any real one reads only the named limit of sheets, and says so.
TEST_F(STVLabelManagerTest, ReadsAtMostTheLimitOfSheets)
{
    QVariantList sheets;
    // Two sheets more than the limit, named so that the result shows which were kept: the last one
    // read must still be "Kept", so reading stops at the limit and takes the sheets from the
    // front.
    for (qsizetype index = 0; index < STVLabelManager::maximumLabelCount + 2; ++index)
        sheets.append(keyedObjectVariant(named(index < STVLabelManager::maximumLabelCount ? "Kept" : "Beyond")));
    const std::optional<STVLabelManager::ReadResult> read = STVLabelManager::labelsFromArchive(archivedSheets(sheets));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->labels.size(), STVLabelManager::maximumLabelCount);
    EXPECT_EQ(read->labels.back()->name(), QStringLiteral("Kept"));
    // Sheets past the limit are only counted; they do not appear among the unreadable names.
    EXPECT_EQ(read->labelsBeyondLimit, 2);
    EXPECT_TRUE(read->unreadableNames.isEmpty());
}
