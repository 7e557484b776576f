#pragma once
// "AM016B": one contact request (GEN_APPEL_TEL), followed from its arrival to
// its closing. "Contact" says when and from whom it came, what it is about,
// which contact and which of his follow-ups it concerns, to whom it is
// assigned and at which step it stands; "Détail" its detail and stamps;
// "Traitement" the comments written while processing it over the history the
// database keeps; "Base de connaissances" the knowledge-base questions it
// raises; "Documents" its files.

#include "core/framework/UMainDetData.h"

#include <QList>
#include <QPointer>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QTimer;
class QToolButton;
class TBMDBGrid;
class TfrmFiles;
struct TDraggedPerson;

namespace db {
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace ui {
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
} // namespace ui

class TFAM016B : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM016B(QWidget* parent = nullptr);
    ~TFAM016B() override;

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;
    void LockData(bool GrantCause) override;

    // The request's number; -1 while it has none.
    int numAppel() const;
    bool readOnly() const { return m_readOnly; }
    bool dataHidden() const { return m_dataHidden; }

    // The rights, checked each time the window is activated.
    void applyRights();
    // "Enregistrer": save and stay, then the page's own step.
    void btEnregDetClick();
    // "Maintenant" beside a date.
    void setNow(const QString& field);
    // The closing fields are shown at the closing step only.
    void showClosingFields();
    bool closingFieldsShown() const;
    // "Interroger la base de connaissances...".
    void btBaseClick();
    // The contact's card.
    void btIndivClick();
    // A drop of the side panel's person on the contact box.
    void dropContact(const TDraggedPerson& person);

    // The comments of "Traitement".
    void btAddAvcClick();
    void btModifAvcClick(int numAvc);
    void btSaveAvcClick();
    void btCancelAvcClick();
    void btDelAvcClick(int numAvc);
    // The history as drawn: its headings, newest first, and the rows whose
    // buttons are shown.
    QStringList drawnHeadings() const;
    QList<int> editableComments() const;
    // Pending while the save following a comment's deletion waits.
    bool saveAfterDeletePending() const;

    static inline const QString DeleteCommentQuestion =
        QStringLiteral("Supprimer définitivement le commentaire concerné ?");
    static inline const QString ContactEmptyText = QStringLiteral("Saisir la première lettre pour charger la liste");
    static constexpr int kClosingStep = 953003;
    static constexpr int kCommentLength = 4096;
    // "Objet : 300 caractères saisis, 255 au plus".
    static QString tooLongMessage(const QString& label, int typed, int limit);

    QTabWidget* pcAppel;
    QWidget* tsContact;
    QWidget* tsDetail;
    QWidget* tsTraitement;
    QWidget* tsBase;
    QWidget* tsDocuments;

    ui::DBEdit* edNumAppel;
    ui::DBEdit* edDateDeb;
    ui::DBEdit* edDateFin;
    QPushButton* btNowDeb;
    QPushButton* btNowFin;
    ui::DBLookupComboBox* cbOrigine;
    ui::DBLookupComboBox* cbInit;
    ui::DBEdit* edMotif;
    ui::DBMemo* memMotifSup;
    ui::DBLookupComboBox* cbIndiv;
    QToolButton* btIndiv;
    ui::DBLookupComboBox* cbSuivi;
    QGroupBox* gbAvancement;
    ui::DBLookupComboBox* cbEtape;
    ui::DBLookupComboBox* cbCons;
    ui::DBCheckBox* chkAlerte;
    QLabel* lbMotifClos;
    ui::DBLookupComboBox* cbMotifClos;
    QLabel* lbMotifSupClos;
    ui::DBMemo* memMotifSupClos;
    QLabel* lbDateClos;
    ui::DBEdit* edDateClos;
    ui::DBEdit* edDateCre;
    ui::DBEdit* edNomCre;
    ui::DBEdit* edDateMod;
    ui::DBEdit* edNomMod;

    QPlainTextEdit* memAVC;
    QPushButton* btAddAvc;
    QPushButton* btSaveAvc;
    QPushButton* btCancelAvc;
    QScrollArea* sbAvc;
    QWidget* panAvc;

    QPushButton* btBase;
    TBMDBGrid* gridLia;
    TfrmFiles* frmFiles;

    db::Query* QRefOrigine;
    db::Query* QRefInit;
    db::Query* QRefEtape;
    db::Query* QRefMotifClos;
    db::Query* QRefCons;
    db::Query* QRefIndiv;
    db::Query* QRefSuiv;
    db::Transaction* trSuiv;
    db::Query* QAvc;
    db::UpdateSQL* upAvc;
    db::Query* QLia;
    db::UpdateSQL* upLia;

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    void buildPages();
    void QDetailAfterOpen();
    void QDetailBeforePost();
    void pageChanged(int index);
    void arriveAt(QWidget* page);
    void openFollowUps();
    void contactChanged();
    void drawHistory();
    void resetCommentButtons();
    bool locateComment(int numAvc);
    void chooseLinkSource();

    QWidget* m_currentPage = nullptr;
    bool m_changingPage = false;
    bool m_readOnly = false;
    bool m_dataHidden = false;
    bool m_linkSourceChosen = false;
    int m_editedComment = -1;
    QTimer* m_saveAfterDelete;
};
