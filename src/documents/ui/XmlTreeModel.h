#pragma once
// TreeView1's model over the parsed document's preorder node vector: no item
// objects are made, so a tree of hundreds of thousands of nodes costs nothing
// until it is expanded.

#include "documents/XmlTree.h"

#include <QAbstractItemModel>
#include <QTreeView>
#include <memory>

namespace kivora {

class XmlTreeModel final : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit XmlTreeModel(QObject* parent = nullptr) : QAbstractItemModel(parent) {}

    // Empties the model and fills it from a tree (FillXMLTree).
    void setTree(std::shared_ptr<const XmlTree> tree);
    const XmlTree* tree() const { return tree_.get(); }

    // Captions longer than this are shown and tooltipped shortened.
    static constexpr int kDisplayLimit = 2000;
    static QString displayCaption(std::string_view caption);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

    std::int32_t nodeOf(const QModelIndex& index) const;

private:
    std::shared_ptr<const XmlTree> tree_;
};

// TreeView1: read-only, lines and expand buttons, selecting an item expands it,
// no highlight without focus, a tooltip for captions wider than the view.
class XmlTreeView final : public QTreeView {
    Q_OBJECT
public:
    explicit XmlTreeView(QWidget* parent = nullptr);
    XmlTreeModel* xmlModel() const { return model_; }

protected:
    bool viewportEvent(QEvent* event) override;

private:
    XmlTreeModel* model_;
};

} // namespace kivora
