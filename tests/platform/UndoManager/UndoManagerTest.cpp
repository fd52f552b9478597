#include "UndoManager/UndoManager.h"

#include "NotificationCenter/NotificationCenter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// One step of the user may reach into several histories: the groups open in every undo manager
// count together, with a process group around several of them, and only the close of the last one
// is announced, once.
TEST(UndoManager, OnlyTheCloseOfTheLastGroupOpenInTheProcessIsAnnounced)
{
    UndoManager first;
    UndoManager second;
    std::vector<int> levels; // the process's level at each announcement
    const NotificationObserver observer = NotificationCenter::defaultCenter().addObserver(
        UndoManager::didCloseProcessGroupNotification, nullptr,
        [&](const Notification&) { levels.push_back(UndoManager::processGroupingLevel()); });
    EXPECT_EQ(UndoManager::processGroupingLevel(), 0);

    // A step of the second history that reaches into the first.
    second.beginUndoGrouping();
    first.beginUndoGrouping();
    first.registerUndo([] {});
    EXPECT_EQ(UndoManager::processGroupingLevel(), 2);
    first.endUndoGrouping();
    second.registerUndo([] {});
    EXPECT_TRUE(levels.empty());
    second.endUndoGrouping();
    EXPECT_EQ(levels, (std::vector<int>{0}));

    // Both undone within one process group: the undos' own groups close within it.
    levels.clear();
    {
        const UndoManager::ProcessGroup step;
        first.undo();
        second.undo();
        EXPECT_EQ(UndoManager::processGroupingLevel(), 1);
        EXPECT_TRUE(levels.empty());
    }
    EXPECT_EQ(levels, (std::vector<int>{0}));

    // Groups dropped open, or left open by an undo manager that goes, close too.
    levels.clear();
    first.beginUndoGrouping();
    first.beginUndoGrouping();
    first.removeAllActions();
    EXPECT_EQ(levels, (std::vector<int>{0}));
    levels.clear();
    {
        UndoManager gone;
        gone.beginUndoGrouping();
    }
    EXPECT_EQ(levels, (std::vector<int>{0}));
    first.removeAllActions();
    EXPECT_EQ(levels, (std::vector<int>{0}));
}

namespace {

// A history of named steps for the saved point. A step may find nothing to act on when it is
// undone, or when it is redone, and then registers no inverse, as a document's step does whose
// entries have gone elsewhere.
class ScriptedHistory
{
public:
    UndoManager undoManager;
    QStringList replayed;   // "undo a", "redo a", in the order they ran
    QStringList* log = &replayed; // where they are noted: several histories may share one

    // Runs a script of space-separated words: "+a" a step a, "-a" a step a whose undo finds
    // nothing, "~a" a step a whose redo finds nothing, "save", "undo", "redo", "clear" (all
    // actions go), "open" (a group opens and stays open).
    void run(const QString& script)
    {
        for (const QString& word : script.split(u' ', Qt::SkipEmptyParts)) {
            if (word == u"save")
                undoManager.noteSavedPoint();
            else if (word == u"undo")
                undoManager.undo();
            else if (word == u"redo")
                undoManager.redo();
            else if (word == u"clear")
                undoManager.removeAllActions();
            else if (word == u"open")
                undoManager.beginUndoGrouping();
            else
                registerUndo(word.at(1), kindOf(word.at(0)));
        }
    }

private:
    enum class Kind { Plain, FindsNothingOnUndo, FindsNothingOnRedo };

    static Kind kindOf(QChar sign)
    {
        Q_ASSERT(sign == u'+' || sign == u'-' || sign == u'~');
        return sign == u'-' ? Kind::FindsNothingOnUndo : sign == u'~' ? Kind::FindsNothingOnRedo : Kind::Plain;
    }

    void registerUndo(QChar step, Kind kind)
    {
        undoManager.registerUndo([this, step, kind] {
            log->append(QStringLiteral("undo ") + step);
            if (kind != Kind::FindsNothingOnUndo)
                registerRedo(step, kind);
        });
    }
    void registerRedo(QChar step, Kind kind)
    {
        undoManager.registerUndo([this, step, kind] {
            log->append(QStringLiteral("redo ") + step);
            if (kind != Kind::FindsNothingOnRedo)
                registerUndo(step, kind);
        });
    }
};

} // namespace

TEST(UndoManager, SavedPointFallsOnlyWhenAStepItHoldsLeavesTheHistory)
{
    struct Row {
        const char* script;
        qsizetype savedDepth;   // how many of the oldest steps lead to what the file holds
    };
    const Row rows[] = {
        {"+a +b save +c", 2},
        {"+a +b save undo undo redo", 2},
        // A new step drops the redo stack: a state the file held is no longer reachable.
        {"+a +b save undo undo +c", 0},
        {"+a +b save undo undo redo +c", 1},
        {"+a +b save +c undo +d", 2},
        // An undo that finds nothing registers no redo: the step is gone from the history.
        {"+a -b save undo", 1},
        {"-a +b save undo undo", 1},
        {"+a +b save -c undo", 2},
        // The saved point falls by the one step that left, wherever it lay.
        {"+a -b +c save undo undo redo", 2},
        // The same for a redo that finds nothing.
        {"+a ~b save undo redo", 1},
        {"~a +b save undo undo redo", 1},
        {"+a +b save ~c undo redo", 2},
        {"+a ~b +c save undo undo undo redo redo redo", 2},
        {"+a +b save +c clear", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.script);
        ScriptedHistory history;
        history.run(QString::fromLatin1(row.script));
        EXPECT_EQ(history.undoManager.savedDepth(), row.savedDepth);
    }
}

TEST(UndoManager, UndoingToTheSavedPointUndoesTheLaterStepsLastFirst)
{
    ScriptedHistory history;
    // The last step is still in its open group; d finds nothing to undo but is a step all the same.
    history.run(QStringLiteral("+a +b save +c -d +e open +f"));
    history.undoManager.undoStepsAfterSavedPoint();
    EXPECT_EQ(history.replayed, QStringList({"undo f", "undo e", "undo d", "undo c"}));
    EXPECT_EQ(history.undoManager.undoDepth(), 2);
    EXPECT_EQ(history.undoManager.savedDepth(), 2);
    EXPECT_EQ(history.undoManager.groupingLevel(), 0);

    // Where nothing followed the saved point, nothing is undone.
    history.replayed.clear();
    history.undoManager.undoStepsAfterSavedPoint();
    EXPECT_TRUE(history.replayed.isEmpty());
    history.undoManager.undo();
    EXPECT_EQ(history.replayed, QStringList({"undo b"}));
}

// Several documents thrown away together: their steps after each one's saved point are undone newest
// first across them, a group still open counting as its history's newest step, and none of a
// history whose saved point lies among its redo steps.
TEST(UndoManager, SeveralHistoriesUndoTheirStepsAfterTheirSavedPointsNewestFirstAcrossThem)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<int, const char*>> scripts; // run in turn, each by its history
        QStringList undone;
    };
    const Row rows[] = {
        {"interleaved steps",
         {{0, "+a save"}, {1, "+b"}, {0, "+c"}, {2, "+d"}, {1, "save +e"}, {0, "-f"}, {2, "+g"}},
         {"undo g", "undo f", "undo e", "undo d", "undo c"}},
        {"a group still open", {{0, "+a"}, {1, "+b open +c"}, {0, "+d"}}, {"undo c", "undo d", "undo b", "undo a"}},
        {"a history back before its saved point",
         {{0, "+a +b save undo undo"}, {1, "+c"}, {0, "redo"}, {1, "+d"}},
         {"undo d", "undo c"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::array<ScriptedHistory, 3> histories;
        QStringList log;
        for (ScriptedHistory& history : histories)
            history.log = &log;
        for (const auto& [history, script] : row.scripts)
            histories[size_t(history)].run(QString::fromLatin1(script));
        std::array<qsizetype, 3> expectedDepths{};
        for (size_t history = 0; history < histories.size(); ++history)
            expectedDepths[history] =
                std::min(histories[history].undoManager.undoDepth(), histories[history].undoManager.savedDepth());
        log.clear();
        UndoManager::undoStepsAfterSavedPoints(
            {&histories[0].undoManager, &histories[1].undoManager, &histories[2].undoManager});
        EXPECT_EQ(log, row.undone);
        for (size_t history = 0; history < histories.size(); ++history) {
            EXPECT_EQ(histories[history].undoManager.undoDepth(), expectedDepths[history]) << history;
            EXPECT_EQ(histories[history].undoManager.groupingLevel(), 0);
        }
    }
}
