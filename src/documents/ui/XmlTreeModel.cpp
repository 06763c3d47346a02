/*
 * Presents an XmlTree in a tree view without copying its nodes. Each model index carries a node
 * number as its internal id, and the model answers Qt's questions about rows, parents and captions
 * by looking that number up in the shared tree, whose root is node 0. Replacing the tree happens
 * inside a model reset, which makes Qt drop the old indexes. The view expands a node when it is
 * clicked or becomes current.
 */
#include "documents/ui/XmlTreeModel.h"

#include "base/Utf8.h"
#include "base/ui/Controls.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QToolTip>

namespace kivora {

void XmlTreeModel::setTree(std::shared_ptr<const XmlTree> tree) {
    beginResetModel();
    tree_ = std::move(tree);
    endResetModel();
}

QString XmlTreeModel::displayCaption(std::string_view caption) {
    if (caption.size() <= static_cast<std::size_t>(kDisplayLimit)) return fromUtf8(caption);
    // A cut inside a character would decode to a replacement mark, so it backs up to that
    // character's first byte: if the limit falls between the two bytes of é, the whole é is left
    // out.
    std::size_t cut = kDisplayLimit;
    while (cut > 0 && utf8::isContinuation(caption[cut])) --cut;  // UTF-8 boundary
    return QString::fromUtf8(caption.data(), static_cast<qsizetype>(cut)) +
           QStringLiteral(" \u2026 (%1 bytes)").arg(caption.size());
}

std::int32_t XmlTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<std::int32_t>(index.internalId()) : -1;
}

QModelIndex XmlTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (!tree_ || tree_->empty() || column != 0 || row < 0) return {};
    // Qt's invisible top level has exactly one child, the root node, so any row but 0 is refused
    // there.
    if (!parent.isValid()) return row == 0 ? createIndex(0, 0, quintptr(0)) : QModelIndex();
    const auto p = nodeOf(parent);
    if (row >= tree_->childCount(p)) return {};
    return createIndex(row, 0, quintptr(tree_->child(p, row)));
}

QModelIndex XmlTreeModel::parent(const QModelIndex& child) const {
    if (!tree_ || !child.isValid()) return {};
    const auto p = tree_->parent(nodeOf(child));
    // The root node has no parent in the tree, which Qt expects as an invalid index.
    if (p < 0) return {};
    return createIndex(tree_->row(p), 0, quintptr(p));
}

int XmlTreeModel::rowCount(const QModelIndex& parent) const {
    if (!tree_ || tree_->empty()) return 0;
    if (!parent.isValid()) return 1;
    return tree_->childCount(nodeOf(parent));
}

int XmlTreeModel::columnCount(const QModelIndex&) const { return 1; }

bool XmlTreeModel::hasChildren(const QModelIndex& parent) const { return rowCount(parent) > 0; }

QVariant XmlTreeModel::data(const QModelIndex& index, int role) const {
    if (!tree_ || !index.isValid()) return {};
    if (role == Qt::DisplayRole)
        return displayCaption(tree_->caption(nodeOf(index)));
    return {};
}

XmlTreeView::XmlTreeView(QWidget* parent) : QTreeView(parent), model_(new XmlTreeModel(this)) {
    setObjectName(QStringLiteral("TreeView1"));
    setModel(model_);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(true);
    setItemsExpandable(true);
    // Lets Qt measure one row instead of each, which matters in a tree with very many nodes.
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // No selection highlight while the view lacks focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Inactive, QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Inactive, QPalette::Text));
    setPalette(pal);
    // A click also reopens a node that is already current but was collapsed; currentChanged covers
    // the keyboard.
    connect(this, &QTreeView::clicked, this, [this](const QModelIndex& i) { expand(i); });
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& i) { expand(i); });
}

bool XmlTreeView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex i = indexAt(help->pos());
        // Only a row that runs past the right edge gets a tooltip, and it shows the caption as
        // data() returns it, shortened when over the limit.
        if (i.isValid() && visualRect(i).right() > viewport()->width())
            QToolTip::showText(help->globalPos(), plainToolTip(model_->data(i, Qt::DisplayRole).toString()),
                               viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTreeView::viewportEvent(event);
}

} // namespace kivora
