#pragma once

#include "TreeController/TreeNode.h"

#include <QString>
#include <QVariantList>

// Arranges content objects (key-value coding objects in QVariants) into a tree of nodes: an
// object's children are its value at the children key path, unless its value at the leaf key path
// says it is a leaf. Keeps the selection as index paths into the arranged tree.
class TreeController
{
public:
    TreeController(QString childrenKeyPath, QString leafKeyPath);

    const QVariantList& content() const { return m_content; }
    // Arranges the tree anew and clears the selection.
    void setContent(const QVariantList& content);
    const QString& childrenKeyPath() const { return m_childrenKeyPath; }
    const QString& leafKeyPath() const { return m_leafKeyPath; }
    // The root of the arranged tree: it represents nothing, its children are the top-level nodes.
    const std::shared_ptr<TreeNode>& arrangedObjects() const { return m_arrangedRoot; }

    const QList<QList<qsizetype>>& selectionIndexPaths() const { return m_selectionIndexPaths; }
    // Paths that lead to no node are dropped.
    void setSelectionIndexPaths(const QList<QList<qsizetype>>& indexPaths);
    void removeSelectionIndexPaths(const QList<QList<qsizetype>>& indexPaths);
    QList<std::shared_ptr<TreeNode>> selectedNodes() const;

private:
    std::shared_ptr<TreeNode> arrange(const QVariant& object, int depth) const;

    QString m_childrenKeyPath;
    QString m_leafKeyPath;
    QVariantList m_content;
    std::shared_ptr<TreeNode> m_arrangedRoot;
    QList<QList<qsizetype>> m_selectionIndexPaths;
};
