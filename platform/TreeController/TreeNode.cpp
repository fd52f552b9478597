/*
 * Links nodes into a tree whose parents own their children while children refer back weakly, and
 * converts between a node and its index path.
 */
#include "TreeController/TreeNode.h"

#include <algorithm>

TreeNode::TreeNode(QVariant representedObject)
    : m_representedObject(std::move(representedObject))
{
}

void TreeNode::appendChildNode(const std::shared_ptr<TreeNode>& child)
{
    Q_ASSERT(child && !child->parentNode());
    // weak_from_this() gives a usable parent only if a shared_ptr already owns this node.
    child->m_parentNode = weak_from_this();
    m_childNodes.push_back(child);
}

QList<qsizetype> TreeNode::indexPath() const
{
    QList<qsizetype> path;
    const TreeNode* node = this;
    // Climbs to the top, putting each child index in front: the third child of the first top-level
    // node gives {0, 2}.
    for (std::shared_ptr<TreeNode> parent = parentNode(); parent; parent = parent->parentNode()) {
        const auto& siblings = parent->m_childNodes;
        const auto found = std::find_if(siblings.begin(), siblings.end(), [node](const auto& child) { return child.get() == node; });
        path.prepend(found - siblings.begin());
        node = parent.get();
    }
    return path;
}

std::shared_ptr<TreeNode> TreeNode::descendantNodeAtIndexPath(const QList<qsizetype>& indexPath) const
{
    const TreeNode* node = this;
    // Stays null for an empty path, so a node does not find itself.
    std::shared_ptr<TreeNode> found;
    for (const qsizetype index : indexPath) {
        if (index < 0 || index >= qsizetype(node->m_childNodes.size()))
            return nullptr;
        found = node->m_childNodes.at(size_t(index));
        node = found.get();
    }
    return found;
}
