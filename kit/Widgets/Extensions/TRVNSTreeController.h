#pragma once

#include "TreeController/TreeController.h"

// Insertion places, lookups and selection moves on a tree controller's arranged nodes. Lookups
// that find nothing answer null or an empty path; lists skip what has no node.
namespace TRVNSTreeController {

using TreeNodePtr = std::shared_ptr<TreeNode>;
using TreeNodeList = QList<TreeNodePtr>;

// Where a new node goes: after the last of several selected nodes, first into one selected
// group, after one selected leaf with a parent, else after the last top-level node.
QList<qsizetype> indexPathForInsertion(const TreeController& controller);
void selectNone(TreeController& controller);
TreeNodeList rootNodes(const TreeController& controller);
TreeNodePtr nodeAtIndexPath(const TreeController& controller, const QList<qsizetype>& indexPath);
// The content objects, each followed by its "descendants" unless it is a leaf.
QVariantList flattenedContent(const TreeController& controller);
// The root nodes, each followed by its descendants unless it is a leaf.
TreeNodeList flattenedNodes(const TreeController& controller);
// The first node representing that very object (identity).
TreeNodePtr treeNodeForObject(const TreeController& controller, const QVariant& object);
// The parent of the first selected node becomes the only selection (none for a top-level node).
void selectParentFromSelection(TreeController& controller);
TreeNodePtr nextSiblingOfNodeAtIndexPath(const TreeController& controller, const QList<qsizetype>& indexPath);
TreeNodePtr nextSiblingOfNode(const TreeController& controller, const TreeNode& node);
std::optional<QList<qsizetype>> indexPathToObject(const TreeController& controller, const QVariant& object);
QList<QList<qsizetype>> indexPathsToObjects(const TreeController& controller, const QVariantList& objects);

} // namespace TRVNSTreeController
