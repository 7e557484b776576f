#pragma once
// The document chooser: the lines of the models (or of every other document)
// grouped by document, filtered as the user types; the document chosen is
// copied into the document window. Its number is -1 when none was chosen.

#include "core/framework/UDocumentChooserRole.h"
#include "core/framework/URuoForm.h"

#include <QStringList>

class QLineEdit;
class QPushButton;
class QTimer;

namespace db {
class DataSource;
class Query;
class Transaction;
} // namespace db

namespace ui {
class GroupedList;
}

class TFAM002E : public TRUOForm, public TDocumentChooserRole {
    Q_OBJECT
public:
    explicit TFAM002E(QWidget* parent = nullptr);
    ~TFAM002E() override;

    void SetType(const QString& mType) override;
    int NUM_SELECT_COM() const override { return m_selected; }

    // The search on the typed text: an operator from the fixed list
    // (">=", "<=", "<>", ">", "<", else LIKE around the text), "/" read as
    // ".", the value bound once for the four columns.
    void search(const QString& typed);
    // The where line the search gave, its value in boundValue().
    QString whereLine() const { return m_whereLine; }
    QVariant boundValue() const;

    // "&OK" and the double-click: the selected row's number, or the text
    // after the first " - " of a group's caption; -1 otherwise.
    void btOKClick();
    void btAnnulerClick();
    static int numberFromText(const QString& text);

    db::Transaction* trFact;
    db::Query* QDetFact;
    db::DataSource* dsDetFact;
    ui::GroupedList* GridFact;
    QLineEdit* edRecherche;
    QTimer* tmSearch;
    QPushButton* btOK;
    QPushButton* btAnnuler;
    bool btOKCLicked = false;
    QString WhereClause;

protected:
    // Opened without a type (as a plain dialog): the other documents.
    void FormShow() override;

private:
    void reopen();

    int m_selected = -1;
    QString m_whereLine;
};
