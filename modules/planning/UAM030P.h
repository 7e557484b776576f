#pragma once
// A task ("AM030-P:Tâche N°..."): what, for whom, by when, how far, and
// optionally about which contact and dossier. Saved with the record
// framework's buttons.

#include "core/framework/UMainDetData.h"

#include "platform/ui/field_data_link.h"

class QComboBox;
class QSpinBox;
class QTabWidget;

namespace ui {
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TFAM030P : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM030P(QWidget* parent = nullptr);
    ~TFAM030P() override;

    db::Query* QCons;
    db::DataSource* DSCons;
    db::Query* QConsDem;
    db::DataSource* DSConsDem;
    db::Query* QIndiv;
    db::DataSource* DSIndiv;
    db::Transaction* trSuivi;
    db::Query* QSuivi;
    db::DataSource* DSSuivi;
    db::Query* QProjet;

    QTabWidget* pgTache;
    ui::DBEdit* edNum;
    ui::DBDateEdit* edDateDeb;
    ui::DBDateEdit* edDateFin;
    ui::DBLookupComboBox* cbCons;
    ui::DBEdit* edLibelle;
    ui::DBDateEdit* edDateEch;
    QComboBox* edPriorite;
    QComboBox* edStatut;
    QSpinBox* edCompletion;
    ui::DBLookupComboBox* cbConsDem;
    QComboBox* cbProjet;
    ui::DBLookupComboBox* cbIndiv;
    ui::DBLookupComboBox* cbSuivi;
    ui::DBMemo* edNotes;

    // The status chosen (as the box does): "Terminé" completes the task.
    void edStatutChange(int status);
    // Another contact: its live dossiers are offered, the dossier emptied.
    void contactChanged();
    // Reads the contact's dossiers in their own transaction.
    void reopenDossiers();

    using TFMainDetData::SetData;
    // Every reading of the task reads the contact's dossiers again.
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;
    // The lock a saved new task holds ("AM030P" and its number), empty otherwise.
    QString savedTaskLock() const { return savedRecordLock(); }

    static constexpr int kTaskImage = 60;

protected:
    void FormShow() override;
    // A letter typed in the contact picker loads the names it starts.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    QWidget* buildTaskPage();
    void beforePost();
    void showChoices();
    void writeChoice(const QString& field, const QVariant& value);
    void reloadProjects();

    ui::FieldDataLink m_choices;
    bool m_showing = false;
};
