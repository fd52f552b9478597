/*
 * Works out insertion places, looks up nodes and moves the selection, all on the controller's
 * arranged tree. Object lookups flatten the tree into a pre-order list and return the first match,
 * while sibling lookups go by index path from the arranged root. Nothing is cached between calls,
 * so each answer reflects the tree as it is at that moment.
 */
#include "Extensions/TRVNSTreeController.h"

#include "Extensions/TRVNSTreeNode_Extensions.h"
#include "KeyValueCoding/KeyValueCoding.h"
#include "TRVNSIndexPath_Extensions.h"

namespace TRVNSTreeController {

namespace {

// Without a leaf key path no object counts as a leaf, so the flattening methods ask every object
// for descendants.
bool isLeafObject(const TreeController& controller, const QVariant& object)
{
    return !controller.leafKeyPath().isEmpty() && KeyValue::valueForKeyPath(object, controller.leafKeyPath()).toBool();
}

// The same object: the same key-value coding object, or equal plain values.
bool isSameObject(const QVariant& a, const QVariant& b)
{
    // A pair of one key-value coding object and one plain value has a null on one side only, so it
    // is never the same object.
    const KeyValueCoding* left = kvcObject(a);
    const KeyValueCoding* right = kvcObject(b);
    if (left || right)
        return left == right;
    return a == b;
}

} // namespace

QList<qsizetype> indexPathForInsertion(const TreeController& controller)
{
    // Several selected nodes: only the last one counts. With [0] and [1, 2] selected in that
    // order, the place is [1, 3].
    const TreeNodeList selected = controller.selectedNodes();
    if (selected.size() > 1)
        return TRVNSTreeNode_Extensions::adjacentIndexPath(*selected.last());
    if (selected.size() == 1) {
        const TreeNode& node = *selected.first();
        // A selected group at [1] gives [1, 0], ahead of its existing children; a selected leaf at
        // [1, 2] gives [1, 3].
        if (!node.isLeaf())
            return node.indexPath() << 0;
        // A top-level node's parent is the arranged root.
        if (node.parentNode())
            return TRVNSTreeNode_Extensions::adjacentIndexPath(node);
    }
    // Reached with no selection, or with a single leaf that has no parent. Three root nodes give
    // [3], an empty tree [0].
    return {qsizetype(rootNodes(controller).size())};
}

void selectNone(TreeController& controller)
{
    controller.removeSelectionIndexPaths(controller.selectionIndexPaths());
}

TreeNodeList rootNodes(const TreeController& controller)
{
    const auto& children = controller.arrangedObjects()->childNodes();
    return TreeNodeList(children.begin(), children.end());
}

TreeNodePtr nodeAtIndexPath(const TreeController& controller, const QList<qsizetype>& indexPath)
{
    // An empty path names no node below the root, so it is answered before the lookup.
    if (indexPath.isEmpty())
        return nullptr;
    return controller.arrangedObjects()->descendantNodeAtIndexPath(indexPath);
}

QVariantList flattenedContent(const TreeController& controller)
{
    QVariantList result;
    for (const QVariant& object : controller.content()) {
        result.append(object);
        // Only the top-level objects are tested here; the "descendants" value must already be
        // flat, since it is appended without a further walk.
        if (!isLeafObject(controller, object))
            result.append(KeyValue::valueForKey(object, QStringLiteral("descendants")).toList());
    }
    return result;
}

TreeNodeList flattenedNodes(const TreeController& controller)
{
    TreeNodeList result;
    for (const TreeNodePtr& node : rootNodes(controller)) {
        result.append(node);
        // Whether to go below a root node is decided by its represented object and the leaf key
        // path, not by the node's own isLeaf.
        if (!isLeafObject(controller, node->representedObject()))
            result.append(TRVNSTreeNode_Extensions::descendants(*node));
    }
    return result;
}

TreeNodePtr treeNodeForObject(const TreeController& controller, const QVariant& object)
{
    // Each call flattens the whole tree, so indexPathsToObjects does so once per object. An object
    // that appears twice is found at its first place in pre-order.
    for (const TreeNodePtr& node : flattenedNodes(controller))
        if (isSameObject(node->representedObject(), object))
            return node;
    return nullptr;
}

void selectParentFromSelection(TreeController& controller)
{
    const TreeNodeList selected = controller.selectedNodes();
    if (selected.isEmpty())
        return;
    const TreeNodePtr parent = selected.first()->parentNode();
    // The arranged root is not a selectable node, hence the second test. A first selected node at
    // [2, 1, 0] moves the selection to [2, 1].
    if (parent && parent != controller.arrangedObjects())
        controller.setSelectionIndexPaths({parent->indexPath()});
    else
        selectNone(controller);
}

TreeNodePtr nextSiblingOfNodeAtIndexPath(const TreeController& controller, const QList<qsizetype>& indexPath)
{
    return nodeAtIndexPath(controller, TRVNSIndexPath_Extensions::indexPathByIncrementingLastIndex(indexPath));
}

TreeNodePtr nextSiblingOfNode(const TreeController& controller, const TreeNode& node)
{
    return nextSiblingOfNodeAtIndexPath(controller, node.indexPath());
}

std::optional<QList<qsizetype>> indexPathToObject(const TreeController& controller, const QVariant& object)
{
    if (const TreeNodePtr node = treeNodeForObject(controller, object))
        return node->indexPath();
    return std::nullopt;
}

QList<QList<qsizetype>> indexPathsToObjects(const TreeController& controller, const QVariantList& objects)
{
    QList<QList<qsizetype>> paths;
    // Objects without a node leave no gap, so the result can be shorter than the input and its
    // positions need not match.
    for (const QVariant& object : objects)
        if (const std::optional<QList<qsizetype>> path = indexPathToObject(controller, object))
            paths.append(*path);
    return paths;
}

} // namespace TRVNSTreeController
