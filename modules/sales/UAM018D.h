#pragma once
// "Assistant liste de publipostage": creates or changes one mailing list of
// the manager: its kind, name and comment (page "Liste"), the query that
// selects its addresses, written by the condition grid or typed (page
// "Requête"), and the check of the query's result (page "Résultat"). All
// its writes run in one transaction of its own, committed by "&Terminer"
// and rolled back by any other way out, so that an abandoned new list leaves
// no record. A dynamic list keeps its query with the grid's rows in the
// definition block; a static list gets the query's addresses added. The
// query is only ever run read-only, after the stored select check.

#include "modules/dossiers/UConditionSql.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TConditionGrid;
class TFAM018B;

namespace db {
class Database;
class Transaction;
} // namespace db

namespace ui {
class CodeEditor;
class JobProgressDialog;
} // namespace ui

class TFAM018D : public QDialog {
    Q_OBJECT
public:
    explicit TFAM018D(QWidget* parent = nullptr);
    ~TFAM018D() override;

    // Mode 0 (new list: mNumPub -1, an element appended in the wizard's
    // transaction under the manager's current element), rename (page 0 with
    // a list), edit the SQL or add by query (page 1).
    void SetParam2(TFAM018B* mParentForm, int mNumPage, const QString& Caption, int mNumPub);
    // Appends the new list "Ma nouvelle liste de publipostage" under parent
    // in the wizard's transaction; returns its number.
    int appendNewList(int parent, const QString& creator);

    void showPage(int page);
    void LoadSqlPage();
    void EcritSQL();
    void checkResult();
    void finish();
    void cancel();
    bool isDynamic() const;

    TFAM018B* AParentForm = nullptr;
    int ANumPub = -1;
    bool RQReload = true;
    bool MemoChange = false;
    QString BtClique;
    bool renameOnly = false;
    bool sqlOnly = false;

    QStackedWidget* pages;
    QLabel* lbStep;
    QLabel* lbFolder;
    QRadioButton* rbDynamic;
    QRadioButton* rbStatic;
    QLineEdit* edName;
    QPlainTextEdit* memoComment;
    TConditionGrid* conditions;
    ui::CodeEditor* memoSQL;
    QPushButton* btValidate;
    QPushButton* btOpenFile;
    QPushButton* btSaveFile;
    QLabel* lbResult;
    QPushButton* btPrevious;
    QPushButton* btNext;
    QPushButton* btFinish;
    QPushButton* btCancel;
    // The text of the last finished static add (tests read it).
    QString lastAddMessage;
    // Hears the static add's progress with its dialog (tests cancel there).
    std::function<void(ui::JobProgressDialog& dialog, int done, int total)> addProgressed;

    static inline const QString CaptionText = QStringLiteral("Assistant liste de publipostage");

protected:
    void done(int result) override;

private:
    void loadTypes();
    QStringList pickList(const QString& fieldName);
    bool dateLikeRow() const;
    QStringList valuesOf(const QString& statement);
    void readDefinitionIntoGrid(const QString& text);
    void setStepText(int page);
    db::Database* m_database;
    std::unique_ptr<db::Transaction> m_transaction;
    QList<TConditionSql::Type> m_types;
    int m_page = 0;
    int m_kind = 4;
    bool m_writingMemo = false;
};
