#include "UndoManager/UndoManager.h"

#include "NotificationCenter/NotificationCenter.h"

#include <algorithm>
#include <atomic>
#include <utility>

const QString UndoManager::didCloseUndoGroupNotification = QStringLiteral("NSUndoManagerDidCloseUndoGroupNotification");
const QString UndoManager::didCloseProcessGroupNotification =
    QStringLiteral("UndoManagerDidCloseProcessGroupNotification");

namespace {

int openGroupsOfProcess = 0;

} // namespace

int UndoManager::processGroupingLevel()
{
    return openGroupsOfProcess;
}

void UndoManager::openProcessGroup()
{
    ++openGroupsOfProcess;
}

void UndoManager::closeProcessGroups(int count)
{
    Q_ASSERT(count >= 0 && openGroupsOfProcess >= count);
    openGroupsOfProcess -= count;
}

void UndoManager::postDidCloseProcessGroupIfLast(int closedGroups)
{
    if (closedGroups > 0 && openGroupsOfProcess == 0)
        NotificationCenter::defaultCenter().postNotification(didCloseProcessGroupNotification, nullptr);
}

UndoManager::ProcessGroup::ProcessGroup()
{
    openProcessGroup();
}

UndoManager::ProcessGroup::~ProcessGroup()
{
    closeProcessGroups(1);
    postDidCloseProcessGroupIfLast(1);
}

UndoManager::~UndoManager()
{
    closeProcessGroups(groupingLevel());
    postDidCloseProcessGroupIfLast(groupingLevel());
}

void UndoManager::postDidCloseUndoGroup()
{
    NotificationCenter::defaultCenter().postNotification(didCloseUndoGroupNotification, this);
}

std::vector<UndoManager::Group>& UndoManager::recordingStack()
{
    return m_state == State::Undoing ? m_redoStack : m_undoStack;
}

void UndoManager::pushRecordedGroup(Group group)
{
    // Shared by every undo manager: a later step has a higher number, whichever history it is in.
    static std::atomic<quint64> lastSequence = 0;
    group.sequence = ++lastSequence;
    recordingStack().push_back(std::move(group));
}

void UndoManager::registerUndo(Action inverse)
{
    if (!inverse)
        return;
    if (!m_openGroups.empty()) {
        m_openGroups.back().actions.push_back(std::move(inverse));
        return;
    }
    // A change made outside an undo or redo invalidates what could be redone.
    if (m_state == State::Idle)
        clearRedoStack();
    Group group;
    group.actions.push_back(std::move(inverse));
    pushRecordedGroup(std::move(group));
}

void UndoManager::beginUndoGrouping()
{
    m_openGroups.emplace_back();
    openProcessGroup();
}

void UndoManager::endUndoGrouping()
{
    Q_ASSERT(!m_openGroups.empty());
    if (m_openGroups.empty())
        return;
    Group group = std::move(m_openGroups.back());
    m_openGroups.pop_back();
    closeProcessGroups(1);
    if (!m_openGroups.empty()) {
        // A nested group becomes part of its parent; replaying the parent backwards replays the
        // nested actions backwards too.
        Group& parent = m_openGroups.back();
        for (Action& action : group.actions)
            parent.actions.push_back(std::move(action));
        if (parent.actionName.isEmpty())
            parent.actionName = group.actionName;
        postDidCloseUndoGroup();
        return;
    }
    if (!group.actions.empty()) {
        if (m_state == State::Idle)
            clearRedoStack();
        pushRecordedGroup(std::move(group));
    }
    postDidCloseUndoGroup();
    postDidCloseProcessGroupIfLast(1);
}

bool UndoManager::canUndo() const
{
    if (!m_undoStack.empty())
        return true;
    for (const Group& group : m_openGroups) {
        if (!group.actions.empty())
            return true;
    }
    return false;
}

void UndoManager::undo()
{
    while (!m_openGroups.empty())
        endUndoGrouping();
    replay(m_undoStack, State::Undoing);
}

void UndoManager::redo()
{
    Q_ASSERT(m_openGroups.empty());
    while (!m_openGroups.empty())
        endUndoGrouping();
    replay(m_redoStack, State::Redoing);
}

void UndoManager::clearRedoStack()
{
    // Each step that goes and that the file holds takes the saved point down by one; those are the
    // steps between the current depth and the saved point, so it falls to the current depth.
    m_savedDepth -= redoStepsToSavedPoint();
    m_redoStack.clear();
}

void UndoManager::undoStepsAfterSavedPoints(const std::vector<UndoManager*>& histories)
{
    // A group still open is the latest step of its history.
    for (UndoManager* history : histories)
        while (!history->m_openGroups.empty())
            history->endUndoGrouping();
    for (;;) {
        UndoManager* latest = nullptr;
        for (UndoManager* history : histories)
            if (history->m_state == State::Idle && history->undoDepth() > history->m_savedDepth
                && (!latest || history->latestStepSequence() > latest->latestStepSequence()))
                latest = history;
        if (!latest)
            return;
        // Each undo takes one step off the undo stack, whatever it registers.
        latest->undo();
    }
}

void UndoManager::replay(std::vector<Group>& from, State state)
{
    if (m_state != State::Idle || from.empty())
        return;
    // Where the step stood, counted as an undo depth: its own for an undo, the next for a redo.
    const qsizetype stepDepth = state == State::Undoing ? undoDepth() : undoDepth() + 1;
    const qsizetype inverseDepthBefore = state == State::Undoing ? redoDepth() : undoDepth();
    Group group = std::move(from.back());
    from.pop_back();

    m_state = state;
    m_replayedActionName = group.actionName;
    // Everything the replayed actions register is the inverse step, under the same name.
    beginUndoGrouping();
    m_openGroups.back().actionName = group.actionName;
    for (auto action = group.actions.rbegin(); action != group.actions.rend(); ++action)
        (*action)();
    endUndoGrouping();
    m_replayedActionName.clear();
    // A step that did nothing registered no inverse and has left the history; if the file held it,
    // the file now holds one step fewer.
    const qsizetype inverseDepthAfter = state == State::Undoing ? redoDepth() : undoDepth();
    if (inverseDepthAfter == inverseDepthBefore && stepDepth <= m_savedDepth)
        --m_savedDepth;
    m_state = State::Idle;
}

void UndoManager::setActionName(const QString& name)
{
    if (!m_openGroups.empty()) {
        m_openGroups.back().actionName = name;
        return;
    }
    std::vector<Group>& stack = recordingStack();
    if (!stack.empty())
        stack.back().actionName = name;
}

QString UndoManager::undoActionName() const
{
    if (m_state == State::Undoing)
        return m_replayedActionName;
    return m_undoStack.empty() ? QString() : m_undoStack.back().actionName;
}

QString UndoManager::redoActionName() const
{
    if (m_state == State::Redoing)
        return m_replayedActionName;
    return m_redoStack.empty() ? QString() : m_redoStack.back().actionName;
}

void UndoManager::removeAllActions()
{
    m_undoStack.clear();
    m_redoStack.clear();
    m_savedDepth = 0;
    const int openGroups = groupingLevel();
    m_openGroups.clear();
    closeProcessGroups(openGroups);
    for (int group = 0; group < openGroups; ++group)
        postDidCloseUndoGroup();
    postDidCloseProcessGroupIfLast(openGroups);
}
