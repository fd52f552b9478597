#include "UndoManager/UndoManager.h"

#include "NotificationCenter/NotificationCenter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A tiny document: a list of words whose every change registers its inverse.
struct WordList
{
    UndoManager undoManager;
    std::vector<QString> words;

    void insert(const QString& word, int index)
    {
        undoManager.registerUndo([this, index] { remove(index); });
        words.insert(words.begin() + index, word);
    }
    void remove(int index)
    {
        const QString word = words.at(index);
        undoManager.registerUndo([this, word, index] { insert(word, index); });
        words.erase(words.begin() + index);
    }
};

using Words = std::vector<QString>;

} // namespace

TEST(UndoManager, InverseRegisteredWhileUndoingBecomesTheRedo)
{
    WordList list;
    list.insert("a", 0);
    list.insert("b", 1);
    list.undoManager.setActionName("Add B");
    EXPECT_EQ(list.undoManager.undoActionName(), "Add B");

    list.undoManager.undo();
    EXPECT_EQ(list.words, Words({"a"}));
    ASSERT_TRUE(list.undoManager.canRedo());
    EXPECT_EQ(list.undoManager.redoActionName(), "Add B");

    list.undoManager.redo();
    EXPECT_EQ(list.words, Words({"a", "b"}));
    EXPECT_EQ(list.undoManager.undoActionName(), "Add B");
    EXPECT_FALSE(list.undoManager.canRedo());

    // Undo and redo alternate without limit.
    for (int round = 0; round < 3; ++round) {
        list.undoManager.undo();
        list.undoManager.redo();
    }
    EXPECT_EQ(list.words, Words({"a", "b"}));
    list.undoManager.undo();
    list.undoManager.undo();
    EXPECT_TRUE(list.words.empty());
    EXPECT_FALSE(list.undoManager.canUndo());
}

TEST(UndoManager, GroupUndoesInOneStepLastRegisteredFirst)
{
    WordList list;
    for (const char* word : {"a", "b", "c", "d"})
        list.insert(word, static_cast<int>(list.words.size()));
    list.undoManager.removeAllActions();

    // Removing b and then c (now at index 1 too) must come back as a, b, c, d: only a replay in
    // reverse order restores the original positions.
    list.undoManager.beginUndoGrouping();
    list.remove(1);
    list.remove(1);
    list.undoManager.setActionName("Remove Entries");
    list.undoManager.endUndoGrouping();
    EXPECT_EQ(list.words, Words({"a", "d"}));

    list.undoManager.undo();
    EXPECT_EQ(list.words, Words({"a", "b", "c", "d"}));
    EXPECT_FALSE(list.undoManager.canUndo());
    EXPECT_EQ(list.undoManager.redoActionName(), "Remove Entries");

    list.undoManager.redo();
    EXPECT_EQ(list.words, Words({"a", "d"}));
    list.undoManager.undo();
    EXPECT_EQ(list.words, Words({"a", "b", "c", "d"}));
}

TEST(UndoManager, NewChangeClearsRedoButRedoingDoesNot)
{
    WordList list;
    list.insert("a", 0);
    list.insert("b", 1);
    list.undoManager.undo();
    list.undoManager.undo();
    list.undoManager.redo();
    EXPECT_TRUE(list.undoManager.canRedo()); // the redo registered an undo, the other redo stays
    list.insert("x", 1);
    EXPECT_FALSE(list.undoManager.canRedo());
    list.undoManager.undo();
    list.undoManager.undo();
    EXPECT_TRUE(list.words.empty());
}

TEST(UndoManager, NameAskedForWhileUndoingIsTheUndoneStep)
{
    UndoManager undoManager;
    QString seen;
    undoManager.registerUndo([&] {
        seen = undoManager.undoActionName();
        EXPECT_TRUE(undoManager.isUndoing());
    });
    undoManager.setActionName("Rename");
    undoManager.undo();
    EXPECT_EQ(seen, "Rename");
    EXPECT_FALSE(undoManager.isUndoing());
    // The replayed action registered nothing, so there is nothing to redo.
    EXPECT_FALSE(undoManager.canRedo());
}

TEST(UndoManager, RemovingATargetDropsOnlyItsActionsAndTheStepsLeftWithout)
{
    // Two lists in one history; each change registers its inverse, by index, against its list.
    UndoManager undoManager;
    Words mine;
    Words other;
    std::function<void(Words&, const QString&, int)> insert;
    std::function<void(Words&, int)> remove;
    insert = [&](Words& list, const QString& word, int index) {
        undoManager.registerUndo([&, index] { remove(list, index); }, &list);
        list.insert(list.begin() + index, word);
    };
    remove = [&](Words& list, int index) {
        const QString word = list.at(index);
        undoManager.registerUndo([&, word, index] { insert(list, word, index); }, &list);
        list.erase(list.begin() + index);
    };
    const auto step = [&undoManager](const char* name, const std::function<void()>& change) {
        undoManager.beginUndoGrouping();
        change();
        undoManager.setActionName(QString::fromLatin1(name));
        undoManager.endUndoGrouping();
    };
    other = {"x", "y"};
    step("first", [&] { insert(mine, "a", 0); });
    step("across", [&] { remove(other, 0); insert(mine, "x", 0); });
    step("second", [&] { insert(mine, "b", 2); });
    step("undone", [&] { insert(other, "z", 0); });
    undoManager.undo();
    ASSERT_EQ(other, Words({"y"}));

    int unrelated = 0;
    undoManager.removeAllActionsWithTarget(&unrelated);   // no action reaches into it: all kept
    EXPECT_TRUE(undoManager.canRedo());

    undoManager.removeAllActionsWithTarget(&other);
    EXPECT_FALSE(undoManager.canRedo());   // the undone step acted on the other list alone
    EXPECT_EQ(undoManager.undoActionName(), "second");
    undoManager.undo();
    EXPECT_EQ(undoManager.undoActionName(), "across");
    undoManager.undo();
    EXPECT_EQ(mine, Words({"a"}));
    undoManager.redo();
    EXPECT_EQ(mine, Words({"x", "a"}));
    undoManager.undo();
    undoManager.undo();
    EXPECT_TRUE(mine.empty());
    EXPECT_FALSE(undoManager.canUndo());
    EXPECT_EQ(other, Words({"y"}));
}

TEST(UndoManager, EveryClosedGroupIsAnnouncedWithTheLevelLeftOpen)
{
    UndoManager undoManager;
    std::vector<int> levels;
    const NotificationObserver observer = NotificationCenter::defaultCenter().addObserver(
        UndoManager::didCloseUndoGroupNotification, &undoManager,
        [&](const Notification&) { levels.push_back(undoManager.groupingLevel()); });
    undoManager.beginUndoGrouping();
    undoManager.beginUndoGrouping();
    undoManager.registerUndo([] {});
    undoManager.endUndoGrouping();
    undoManager.endUndoGrouping();
    EXPECT_EQ(levels, (std::vector<int>{1, 0}));

    // An undo replays in a group of its own; dropped open groups are closed too.
    levels.clear();
    undoManager.undo();
    EXPECT_EQ(levels, (std::vector<int>{0}));
    levels.clear();
    undoManager.beginUndoGrouping();
    undoManager.removeAllActions();
    EXPECT_EQ(levels, (std::vector<int>{0}));
}
