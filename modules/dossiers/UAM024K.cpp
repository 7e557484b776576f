/*
 * Shows a parsed follow-up type file as a tree in a dialog. ShowXMLDocument empties the tree and
 * hands the root's children to addNodes, which walks down recursively, makes a node where an
 * element carries a label and asks iconsFor for that node's three indexes. The indexes are stored
 * as item data under the class's roles; no icon is set here.
 */
#include "modules/dossiers/UAM024K.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

TFAM024K::TFAM024K(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FAM024K"));
    setWindowTitle(QStringLiteral("FAM024K"));
    lbHeader = new QLabel(QStringLiteral(" Consultation de fichier de dossiers"), this);
    lbHeader->setObjectName(QStringLiteral("lbHeader"));
    Tree = new QTreeWidget(this);
    Tree->setObjectName(QStringLiteral("Tree"));
    Tree->setHeaderHidden(true);
    btOk = new QPushButton(QStringLiteral("&Ok"), this);
    btOk->setObjectName(QStringLiteral("btOk"));
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbHeader);
    layout->addWidget(Tree, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btOk);
    layout->addLayout(buttons);
    resize(520, 600);
}

void TFAM024K::ShowXMLDocument(const TFollowUpTypeFile::Element& root, const QString& /*from*/)
{
    Tree->clear();
    // The root itself gets no node, even if it has a label; its children start at the top level.
    for (const TFollowUpTypeFile::Element& child : root.children)
        addNodes(child, nullptr);
}

void TFAM024K::addNodes(const TFollowUpTypeFile::Element& element, QTreeWidgetItem* parent)
{
    // An element without libelle adds no node, but its children are still visited: they hang from
    // the nearest labelled ancestor, or at the top level while parent is null.
    QTreeWidgetItem* node = parent;
    if (const auto label = element.attribute(QStringLiteral("libelle"))) {
        node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(Tree);
        node->setText(0, *label);
        const IconIndexes icons = iconsFor(element);
        node->setData(0, ImageRole, icons.image);
        node->setData(0, StateRole, icons.state);
        node->setData(0, SelectedRole, icons.selected);
    }
    for (const TFollowUpTypeFile::Element& child : element.children)
        addNodes(child, node);
}

TFAM024K::IconIndexes TFAM024K::iconsFor(const TFollowUpTypeFile::Element& element)
{
    IconIndexes icons;
    const QString& name = element.name;
    if (name == QStringLiteral("SUIVI"))
        icons = {0, 0, 1};
    if (name == QStringLiteral("ATTRIBUT"))
        icons = {2, 2, 3};
    // Must follow the plain ATTRIBUT test, which has already set {2, 2, 3}: a non-empty
    // NUM_PARENT_MOD_DON turns that into {8, 8, 9}.
    if (name == QStringLiteral("ATTRIBUT") && !element.childText(QStringLiteral("NUM_PARENT_MOD_DON")).isEmpty())
        icons = {8, 8, 9};
    if (name == QStringLiteral("LISTECHOIX"))
        icons = {6, 6, 7};
    if (name == QStringLiteral("PROGRAMME") || name == QStringLiteral("SUIVIA"))
        icons = {2, 2, 3};
    if (name.startsWith(QStringLiteral("ACTION_")))
        icons = {4, 4, 5};
    if (name.startsWith(QStringLiteral("TACHE_")))
        icons = {6, 6, 7};
    return icons;
}
