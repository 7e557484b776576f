#pragma once
// "FAM030J : Edition d'élément tâche": the modal editor of a task shown on
// the planning. It edits one existing task (never inserts or deletes one);
// its changes are committed by OK only.

#include "core/framework/URuoForm.h"

class QComboBox;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace ui {
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TFAM030J : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM030J(QWidget* parent = nullptr);
    ~TFAM030J() override;

    // Opens the task and its lists (the planning window's pNUM_TAC).
    void OpenTask(int numTac);

    db::Transaction* trTache;
    db::Query* QTache;
    db::UpdateSQL* upTache;
    db::DataSource* DSTache;
    db::Query* QCons;
    db::DataSource* DSCons;
    db::Query* QConsDem;
    db::DataSource* DSConsDem;
    db::Query* QIndiv;
    db::DataSource* DSIndiv;
    db::Transaction* trSuivi;
    db::Query* QSuivi;
    db::DataSource* DSSuivi;

    QTabWidget* pgTache;
    ui::DBEdit* edNum;
    ui::DBLookupComboBox* cbCons;
    ui::DBDateEdit* edDateDeb;
    ui::DBDateEdit* edDateFin;
    ui::DBEdit* edLibelle;
    ui::DBDateEdit* edDateEch;
    QComboBox* edPriorite;
    QSpinBox* edCompletion;
    QComboBox* edStatut;
    ui::DBEdit* edProjet;
    ui::DBMemo* edNotes;
    ui::DBLookupComboBox* cbIndiv;
    ui::DBLookupComboBox* cbSuivi;
    ui::DBLookupComboBox* cbConsDem;
    QPushButton* btAnnuler;
    QPushButton* btOK;

    // The status chosen: "Terminé" completes the task.
    void edStatutChange(int status);
    // Another contact: its live dossiers are offered, the dossier emptied.
    void contactChanged();
    void reopenDossiers();
    // Posts, commits and closes with OK.
    void btOKClick();

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    QWidget* buildTaskPage();
    QWidget* buildDetailsPage();
    void showChoices();
    void writeChoice(const QString& field, const QVariant& value);
    void beforePost();

    bool m_showing = false;
};
