/*
 * Turns content objects into a tree of nodes by reading each object's children and leaf flag
 * through key paths, and keeps the selection as index paths into that tree. setContent() builds a
 * fresh tree and drops the selection, and selectedNodes() looks the paths up again at each call.
 */
#include "TreeController/TreeController.h"

#include "KeyValueCoding/KeyValueCoding.h"

namespace {

// Content deeper than this is taken for a cycle and not arranged further.
constexpr int maximumDepth = 1000;

} // namespace

TreeController::TreeController(QString childrenKeyPath, QString leafKeyPath)
    : m_childrenKeyPath(std::move(childrenKeyPath))
    , m_leafKeyPath(std::move(leafKeyPath))
    , m_arrangedRoot(std::make_shared<TreeNode>())
{
}

void TreeController::setContent(const QVariantList& content)
{
    m_content = content;
    m_arrangedRoot = std::make_shared<TreeNode>();
    for (const QVariant& object : content)
        m_arrangedRoot->appendChildNode(arrange(object, 0));
    // The old paths would now lead to whatever nodes sit at the same indexes in the new tree.
    m_selectionIndexPaths.clear();
}

std::shared_ptr<TreeNode> TreeController::arrange(const QVariant& object, int depth) const
{
    auto node = std::make_shared<TreeNode>(object);
    const bool isLeaf = !m_leafKeyPath.isEmpty() && KeyValue::valueForKeyPath(object, m_leafKeyPath).toBool();
    node->setLeaf(isLeaf);
    // A leaf's children are not even read. Top-level objects have depth 0, so a node at depth 1000
    // is kept but gets no children, which ends the recursion on cyclic content.
    if (isLeaf || depth >= maximumDepth)
        return node;
    for (const QVariant& child : KeyValue::valueForKeyPath(object, m_childrenKeyPath).toList())
        node->appendChildNode(arrange(child, depth + 1));
    return node;
}

void TreeController::setSelectionIndexPaths(const QList<QList<qsizetype>>& indexPaths)
{
    m_selectionIndexPaths.clear();
    // The empty path finds no node either, so the root cannot be selected. A repeated path is kept
    // once, at its first position.
    for (const QList<qsizetype>& path : indexPaths)
        if (m_arrangedRoot->descendantNodeAtIndexPath(path) && !m_selectionIndexPaths.contains(path))
            m_selectionIndexPaths.append(path);
}

void TreeController::removeSelectionIndexPaths(const QList<QList<qsizetype>>& indexPaths)
{
    for (const QList<qsizetype>& path : indexPaths)
        m_selectionIndexPaths.removeAll(path);
}

QList<std::shared_ptr<TreeNode>> TreeController::selectedNodes() const
{
    QList<std::shared_ptr<TreeNode>> nodes;
    for (const QList<qsizetype>& path : m_selectionIndexPaths)
        if (std::shared_ptr<TreeNode> node = m_arrangedRoot->descendantNodeAtIndexPath(path))
            nodes.append(node);
    return nodes;
}
