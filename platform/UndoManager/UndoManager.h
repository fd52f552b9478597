#pragma once

#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

// Records the inverse of every change so that it can be undone, and the inverse of every undo so
// that it can be redone. Semantics follow the desktop platform's undo manager:
// - an inverse registered while undoing goes to the redo stack, one registered while redoing to the
//   undo stack, and one registered otherwise to the undo stack, clearing the redo stack;
// - a user action is one group: everything registered between beginUndoGrouping() and the matching
//   endUndoGrouping() is undone in one step, last registered first. A registration made while no
//   group is open forms a group of its own;
// - each group carries an action name for the Undo/Redo menu items;
// - it keeps how many of its oldest steps the document's file holds (the saved point), so that a
//   document throwing its changes away can undo exactly those it did not save;
// - one step of the user may reach into several documents (a move between them, its undo, a
//   discard that gives entries back), each in a group of one history: the open groups of every
//   undo manager count together (processGroupingLevel), so that what reacts to changes can wait
//   until the whole step is over.
// Main thread only, like the document it belongs to.
class UndoManager
{
public:
    using Action = std::function<void()>;

    static const QString didCloseUndoGroupNotification;
    // Posted, with no object, when the last group open in the process closes: processGroupingLevel()
    // has fallen to 0.
    static const QString didCloseProcessGroupNotification;

    // Groups what runs while it lives, in whichever histories, as one step: it counts in
    // processGroupingLevel() like an open undo group, and registers nothing. For a step that runs
    // several groups one after the other (giving up several documents' changes together).
    class ProcessGroup
    {
    public:
        ProcessGroup();
        ~ProcessGroup();
        ProcessGroup(const ProcessGroup&) = delete;
        ProcessGroup& operator=(const ProcessGroup&) = delete;
    };
    // The groups open now in all undo managers together, with the living ProcessGroups; 0 when none.
    static int processGroupingLevel();

    UndoManager() = default;
    ~UndoManager();
    UndoManager(const UndoManager&) = delete;
    UndoManager& operator=(const UndoManager&) = delete;

    // Records an inverse on the stack that is being recorded (see the class comment).
    void registerUndo(Action inverse);

    void beginUndoGrouping();
    void endUndoGrouping();
    // 0 when no group is open.
    int groupingLevel() const { return static_cast<int>(m_openGroups.size()); }

    bool canUndo() const;
    bool canRedo() const { return !m_redoStack.empty(); }
    // Undoes the latest group (closing groups still open first) and records its inverse for redo.
    void undo();
    void redo();
    bool isUndoing() const { return m_state == State::Undoing; }
    bool isRedoing() const { return m_state == State::Redoing; }

    // Names the group being recorded: the open group, else the latest group of the stack that is
    // being recorded (the redo stack while undoing, else the undo stack).
    void setActionName(const QString& name);
    // While an undo or redo runs, these answer the name of the group being undone or redone.
    QString undoActionName() const;
    QString redoActionName() const;

    // How many steps Undo can go back.
    qsizetype undoDepth() const { return qsizetype(m_undoStack.size()); }
    qsizetype redoDepth() const { return qsizetype(m_redoStack.size()); }
    // The document's file now holds every step that Undo can go back (it was saved or read).
    void noteSavedPoint() { m_savedDepth = undoDepth(); }
    // How many of the oldest steps the file holds. It falls by one for each step the file holds that
    // leaves the history: an undo or redo that could do nothing, or a redo step a new step clears
    // away (so that then it falls to the current depth). It is never beyond what Undo and Redo can
    // reach.
    qsizetype savedDepth() const { return m_savedDepth; }
    // Undoes, last first, the steps taken since the saved point (closing groups still open first).
    void undoStepsAfterSavedPoint() { undoStepsAfterSavedPoints({this}); }
    // The same for several histories together, newest step first across them, so that a change
    // carried on through several of them is undone in the order it was made.
    static void undoStepsAfterSavedPoints(const std::vector<UndoManager*>& histories);

    // Open groups are dropped too, each announced as closed; the file then holds what is left.
    void removeAllActions();

private:
    struct Group
    {
        std::vector<Action> actions;
        QString actionName;
        quint64 sequence = 0;
    };
    enum class State { Idle, Undoing, Redoing };

    std::vector<Group>& recordingStack();
    // Puts a finished group on the stack being recorded.
    void pushRecordedGroup(Group group);
    void postDidCloseUndoGroup();
    // The process grouping level moves with every group opened or closed, in any undo manager;
    // its fall to 0 is announced once the closed groups have been announced.
    static void openProcessGroup();
    static void closeProcessGroups(int count);
    static void postDidCloseProcessGroupIfLast(int closedGroups);
    void replay(std::vector<Group>& from, State state);
    // How many steps of the redo stack Redo takes to reach the saved point.
    qsizetype redoStepsToSavedPoint() const { return std::clamp(m_savedDepth - undoDepth(), qsizetype(0), redoDepth()); }
    // A change outside an undo or redo: what could be redone goes.
    void clearRedoStack();
    // When the step Undo would undo next was done (its recording ended), as a number that grows
    // across all undo managers, so that several histories can be undone newest first together;
    // 0 when Undo has nothing (open groups aside).
    quint64 latestStepSequence() const { return m_undoStack.empty() ? 0 : m_undoStack.back().sequence; }

    std::vector<Group> m_undoStack;
    std::vector<Group> m_redoStack;
    std::vector<Group> m_openGroups;
    State m_state = State::Idle;
    qsizetype m_savedDepth = 0;
    // The name of the group that undo() or redo() is replaying, for the *ActionName() getters.
    QString m_replayedActionName;
};
