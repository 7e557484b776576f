#pragma once
// "Création des vues attributaires": rebuilds, for the kinds ticked, the
// attribute views of every follow-up type or of the chosen one, or drops
// them, through the views manager, whose steps fill the log as they come.
// The main window's alert timer is held while the dialog is open.

#include "modules/dossiers/UViews.h"

#include <QDialog>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

namespace db {
class Database;
}

class TFAM024J : public QDialog {
    Q_OBJECT
public:
    // Makes the manager the dialog owns while it is open.
    using ManagerFactory = std::function<std::unique_ptr<TViewsManager>()>;

    // On the run's database, the manager under the installation's administrator.
    explicit TFAM024J(QWidget* parent = nullptr);
    TFAM024J(QWidget* parent, db::Database* database, ManagerFactory makeManager);
    ~TFAM024J() override;

    static const QString NoKindWarning;
    static const QString CreateQuestion;

    TViewsManager* manager() const { return FViews.get(); }
    // The error report of the log's error rows.
    void writeErrorReport(const QString& fileName) const;

    QLabel* lbHeader;
    QLabel* lbStatus;
    QCheckBox* cbDEP;
    QCheckBox* cbREG;
    QCheckBox* cbNAT;
    QComboBox* lkSuivi;
    QPushButton* btRecreateView;
    QPushButton* btCreer1;
    QPushButton* BtSuppr1;
    QPushButton* btSupprAttr;
    QPushButton* btErreur;
    QPushButton* btOk;
    QProgressBar* ProgressBar1;
    // The log: RESULT ("Etat") and CODE_SQL ("Code").
    QStandardItemModel* memSQL;
    QTableView* gridSQL;
    QPlainTextEdit* memoSQL;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    void loadTypes();
    QList<TViewsManager::TViewType> tickedKinds() const;
    bool askToCreate();
    void clearLog();
    void appendRow(const QString& result, const QString& code);
    int chosenType() const;

    void onError(const QString& errormsg, const QString& code);
    void onMessage(const QString& msg, const QString& code);
    void onProgress(int pos, int max);

    db::Database* m_database;
    ManagerFactory m_makeManager;
    std::unique_ptr<TViewsManager> FViews;
    bool m_alertTimerHeld = false;
};
