#pragma once

#include "TreeController/TreeNode.h"

// Navigation and insertion places in trees of nodes.
namespace TRVNSTreeNode_Extensions {

using TreeNodePtr = std::shared_ptr<TreeNode>;
using TreeNodeList = QList<TreeNodePtr>;

// Every node below, depth first in pre-order; the group descendants (non-leaves) and the leaf
// descendants in the same order.
TreeNodeList descendants(const TreeNode& node);
TreeNodeList groupDescendants(const TreeNode& node);
TreeNodeList leafDescendants(const TreeNode& node);
// The parent's children, the node included; none without a parent.
TreeNodeList siblings(const TreeNode& node);
bool isDescendantOfNode(const TreeNode& node, const TreeNode& other);
// The very same parent: a node is its own sibling, and two nodes without parent are siblings.
bool isSiblingOfNode(const TreeNode& node, const TreeNode& other);
bool isSiblingOfOrDescendantOfNode(const TreeNode& node, const TreeNode& other);
// Right after the node; after its last sibling; after its last child (a leaf: after its last sibling).
QList<qsizetype> adjacentIndexPath(const TreeNode& node);
QList<qsizetype> nextSiblingIndexPath(const TreeNode& node);
QList<qsizetype> nextChildIndexPath(const TreeNode& node);

} // namespace TRVNSTreeNode_Extensions
