/*
 * Walks trees of nodes and computes index paths for inserting into them. One recursive collector
 * serves the three descendant lists, and the descendant test searches its full result. The path
 * methods only compute a position: they change no tree, and the place they name may lie one past
 * the last existing child.
 */
#include "Extensions/TRVNSTreeNode_Extensions.h"

#include "TRVNSIndexPath_Extensions.h"

namespace TRVNSTreeNode_Extensions {

namespace {

enum class Kind { All, Groups, Leaves };

void collect(const TreeNode& node, Kind kind, TreeNodeList& into)
{
    for (const TreeNodePtr& child : node.childNodes()) {
        const bool leaf = child->isLeaf();
        if (kind == Kind::All || (kind == Kind::Groups && !leaf) || (kind == Kind::Leaves && leaf))
            into.append(child);
        // Groups are entered whatever the kind, so a search for leaves also finds those inside
        // groups that it leaves out of the result.
        if (!leaf)
            collect(*child, kind, into);
    }
}

} // namespace

TreeNodeList descendants(const TreeNode& node)
{
    TreeNodeList result;
    collect(node, Kind::All, result);
    return result;
}

TreeNodeList groupDescendants(const TreeNode& node)
{
    TreeNodeList result;
    collect(node, Kind::Groups, result);
    return result;
}

TreeNodeList leafDescendants(const TreeNode& node)
{
    TreeNodeList result;
    collect(node, Kind::Leaves, result);
    return result;
}

TreeNodeList siblings(const TreeNode& node)
{
    const TreeNodePtr parent = node.parentNode();
    if (!parent)
        return {};
    return TreeNodeList(parent->childNodes().begin(), parent->childNodes().end());
}

bool isDescendantOfNode(const TreeNode& node, const TreeNode& other)
{
    // Compares addresses, so a node with equal content does not match, and a node is not its own
    // descendant.
    for (const TreeNodePtr& descendant : descendants(other))
        if (descendant.get() == &node)
            return true;
    return false;
}

bool isSiblingOfNode(const TreeNode& node, const TreeNode& other)
{
    return node.parentNode() == other.parentNode();
}

bool isSiblingOfOrDescendantOfNode(const TreeNode& node, const TreeNode& other)
{
    return isSiblingOfNode(node, other) || isDescendantOfNode(node, other);
}

QList<qsizetype> adjacentIndexPath(const TreeNode& node)
{
    return TRVNSIndexPath_Extensions::indexPathByIncrementingLastIndex(node.indexPath());
}

QList<qsizetype> nextSiblingIndexPath(const TreeNode& node)
{
    const TreeNodePtr parent = node.parentNode();
    if (!parent)
        return {};
    QList<qsizetype> path = parent->indexPath();
    // The child count is the index just past the last child: a parent at [1] with three children
    // gives [1, 3].
    path.append(qsizetype(parent->childNodes().size()));
    return path;
}

QList<qsizetype> nextChildIndexPath(const TreeNode& node)
{
    // A leaf takes no children, so the place moves up to its parent's level. An empty group at [2]
    // gives [2, 0].
    if (node.isLeaf())
        return nextSiblingIndexPath(node);
    QList<qsizetype> path = node.indexPath();
    path.append(qsizetype(node.childNodes().size()));
    return path;
}

} // namespace TRVNSTreeNode_Extensions
