#pragma once
// The viewer of a follow-up type file (and of the programme files of the
// planning settings): the file's labelled elements as a tree, each node's
// icon chosen by its element's name.

#include "modules/dossiers/UFollowUpTypeFile.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFAM024K : public QDialog {
    Q_OBJECT
public:
    // Image, state and selected image of a node, in the viewer's image list.
    struct IconIndexes {
        int image = -1;
        int state = -1;
        int selected = -1;
        bool operator==(const IconIndexes&) const = default;
    };
    // The data roles of a node that hold its three indexes.
    static constexpr int ImageRole = Qt::UserRole;
    static constexpr int StateRole = Qt::UserRole + 1;
    static constexpr int SelectedRole = Qt::UserRole + 2;

    explicit TFAM024K(QWidget* parent = nullptr);

    // from: "30F" from the programme settings; the tree is the same.
    void ShowXMLDocument(const TFollowUpTypeFile::Element& root, const QString& from);
    // Later rules win: SUIVI, ATTRIBUT, nested ATTRIBUT, LISTECHOIX, PROGRAMME/SUIVIA, ACTION_*, TACHE_*.
    static IconIndexes iconsFor(const TFollowUpTypeFile::Element& element);

    QLabel* lbHeader;
    QTreeWidget* Tree;
    QPushButton* btOk;

private:
    void addNodes(const TFollowUpTypeFile::Element& element, QTreeWidgetItem* parent);
};
