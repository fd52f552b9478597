#pragma once

#include <QList>
#include <QVariant>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

// A node of a tree of objects, as tree controllers arrange them: the object it represents, its
// children and its parent. A node is a leaf when it is marked one; unmarked, when it has no
// children. Its index path counts child indexes from the top of its tree (a node without a parent
// has the empty path).
class TreeNode : public std::enable_shared_from_this<TreeNode>
{
public:
    explicit TreeNode(QVariant representedObject = {});

    const QVariant& representedObject() const { return m_representedObject; }
    std::shared_ptr<TreeNode> parentNode() const { return m_parentNode.lock(); }
    const std::vector<std::shared_ptr<TreeNode>>& childNodes() const { return m_childNodes; }
    // Appends the node, which belongs to no other parent, as the last child.
    void appendChildNode(const std::shared_ptr<TreeNode>& child);
    bool isLeaf() const { return m_isLeaf.value_or(m_childNodes.empty()); }
    void setLeaf(bool isLeaf) { m_isLeaf = isLeaf; }
    QList<qsizetype> indexPath() const;
    // The node at the path below this one; null where the path leads nowhere.
    std::shared_ptr<TreeNode> descendantNodeAtIndexPath(const QList<qsizetype>& indexPath) const;

private:
    QVariant m_representedObject;
    std::weak_ptr<TreeNode> m_parentNode;
    std::vector<std::shared_ptr<TreeNode>> m_childNodes;
    std::optional<bool> m_isLeaf;
};
