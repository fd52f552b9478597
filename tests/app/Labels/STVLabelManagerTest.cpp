#include "Labels/STVLabelManager.h"

#include "TestSupport.h"

#include "KeyedArchiver/KeyedArchiver.h"
#include "UserDefaults/UserDefaults.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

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

class STVLabelManagerTest : public ::testing::Test
{
protected:
    QTemporaryDir m_folder;
    UserDefaults m_defaults {m_folder.path()};
};

// The shared store's list, emptied for a test and put back after it.
class SharedStoreTest : public ::testing::Test
{
protected:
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
    EXPECT_FALSE(m_defaults.objectForKey(STVLabelManager::storageKey).isValid());
    store.storeLabels();
    EXPECT_EQ(names(STVLabelManager(m_defaults).labels()), QStringList{"A"});
}

TEST_F(SharedStoreTest, MenuOffersNoSheetThenEachSheetByName)
{
    std::unique_ptr<QMenu> empty(STVLabelManager::labelMenu());
    ASSERT_EQ(empty->actions().size(), 1);
    EXPECT_EQ(empty->actions()[0]->text(), QStringLiteral("No Label Sheets Defined"));

    STVLabelManager& store = STVLabelManager::sharedLabelManager();
    store.addLabels({named("Address"), named("Shipping")});
    std::unique_ptr<QMenu> menu(STVLabelManager::labelMenu());
    const QList<QAction*> items = menu->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text(), QStringLiteral("No Label Sheet"));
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

    store.insertObjectInLabelsAtIndex(named("beyond"), 3);
    store.insertObjectInLabelsAtIndex(nullptr, 0);
    store.removeObjectFromLabelsAtIndex(2);
    store.replaceObjectInLabelsAtIndexWithObject(2, named("beyond"));
    EXPECT_EQ(names(store.labels()), (QStringList{"A", "B"}));

    store.insertObjectInLabelsAtIndex(named("C"), 2);
    store.insertLabelsAtIndexes({named("first"), named("third")}, {0, 2});
    EXPECT_EQ(names(store.labels()), (QStringList{"first", "A", "third", "B", "C"}));
    EXPECT_EQ(names(store.getLabelsRange({1, 2})), (QStringList{"A", "third"}));
    store.replaceLabelsAtIndexesWithLabels({0, 4}, {named("1"), named("5")});
    store.removeLabelsAtIndexes({1, 3});
    EXPECT_EQ(names(store.labels()), (QStringList{"1", "third", "5"}));
}

TEST_F(STVLabelManagerTest, RemovingTakesOnlyTheGivenSheetOfTwoEqualOnes)
{
    STVLabelManager store(m_defaults);
    const auto first = named("Same");
    const auto second = named("Same");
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
    const Row rows[] = {
        {"not a property list", QByteArray("not a property list")},
        {"an archived string", KeyedArchiver::archivedDataWithRootObject(QVariant(QStringLiteral("sheets")))},
        {"an array holding a number", KeyedArchiver::archivedDataWithRootObject(
                                          QVariant(QVariantList{keyedObjectVariant(named("A")), 42}))},
        {"a string instead of data", QStringLiteral("sheets")},
        {"a paper width that is no number", KeyedArchiver::archivedDataWithRootObject(QVariant(QVariantList{
                                                keyedObjectVariant(std::make_shared<STVLabel>(
                                                    QStringLiteral("A"), 1, 1, QRectF(), QSizeF(qQNaN(), 100)))}))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        m_defaults.setObjectForKey(row.stored, STVLabelManager::storageKey);
        const QByteArray file = [&] {
            QFile stored(m_defaults.filePath());
            return stored.open(QIODevice::ReadOnly) ? stored.readAll() : QByteArray();
        }();
        STVLabelManager store(m_defaults);
        EXPECT_EQ(store.countOfLabels(), 0u);
        EXPECT_EQ(m_defaults.objectForKey(STVLabelManager::storageKey), row.stored);
        QFile stored(m_defaults.filePath());
        ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
        EXPECT_EQ(stored.readAll(), file);
    }
}
