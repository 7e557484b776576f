#pragma once
// "AM023-A:Stat. Tamro": free SQL queries written, saved under the resources'
// Stats/SQL folder and run against the application database, with the
// database's tables and views (and, once a node is clicked, its columns)
// beside the editor to insert their names. The query window runs the text
// read-only, whatever it calls: this window is for reading results.

#include "core/framework/UMainQueryData.h"

class QTreeWidgetItem;

class TFAM023A : public TFMainQueryData {
    Q_OBJECT
public:
    explicit TFAM023A(QWidget* parent = nullptr);

    void SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                  bool DoRefreshData) override;
    // The editor's text becomes QData's statement; with mParam the parameter
    // table gets one empty row per parameter, in order.
    void ReadSQL(bool mParam) override;

    // The database tree: the root, then the tables and the views of the database.
    void BuildTree();
    // A table or view node without children gets "*" and its columns, read once.
    void tvDBClick(QTreeWidgetItem* node);
    void tvDBDblClick(QTreeWidgetItem* node);

    // The saved queries' folder under the resources folder (ends with a separator).
    static QString queriesFolder(const QString& resourcesFolder);
    // The text a double click inserts for a node: the editor's text, the
    // node's name as the statement needs it and whether it is a column.
    static QString insertionText(const QString& editorText, const QString& name, bool column);

    enum NodeKind { RootNode = 1, GroupNode, RelationNode, ColumnNode };
    static constexpr int KindRole = Qt::UserRole + 1;
    static constexpr int kRootImage = 0;
    static constexpr int kTableImage = 73;
    static constexpr int kViewImage = 72;
    static constexpr int kColumnImage = 74;
    static inline const QString RootText = QStringLiteral("Base de données");
    static inline const QString OpenTitle = QStringLiteral("Ouvrir une requête RUO");

protected:
    void FormShow() override;

private:
    QStringList catalogueNames(const QString& sql, const QString& relation = {}) const;
    QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const QString& text, int image, NodeKind kind);
};
