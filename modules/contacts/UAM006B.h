#pragma once
// "AM006-B": one letter of the mail register (GEN_COURRIER): its direction,
// date, register, numbers, title, agent, cost and sender on the first page,
// the contacts it concerns (each optionally tied to one of their dossiers in
// progress) on the second, its rich-text body on the third. A new letter
// takes its type and register from the opener; a mailing list turns a new
// letter into a mailing to every address of the list.

#include "core/framework/UMailRecordRole.h"
#include "core/framework/UMainDetData.h"

#include <QSet>

#include <functional>

class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class TBMDBGrid;
class TFrmRTF;
struct TDraggedPerson;

namespace db {
class Query;
class Transaction;
} // namespace db

namespace ui {
class DBDateEdit;
class DBEdit;
class DBLookupComboBox;
class DBRadioGroup;
} // namespace ui

class TFAM006B : public TFMainDetData, public TMailRecordRole {
    Q_OBJECT
public:
    explicit TFAM006B(QWidget* parent = nullptr);
    ~TFAM006B() override;

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;
    bool ChangePage() override;
    // Read-only (held elsewhere or without the right): the link buttons and drops go too.
    void LockData(bool GrantCause) override;

    void setTYPE_COURRIER(const QString& mTypeCourrier) override { TYPE_COURRIER = mTypeCourrier; }
    void setNUM_CARNET(int mNumCarnet) override { NUM_CARNET = mNumCarnet; }
    void SetTypCou() override;

    // The letter's number; -1 while it has none.
    int numCou() const;

    // "&Ajouter" for the contact chosen (groups expanded into their members);
    // contact is the box's key and kind its SOCIETE_ADR.
    void btAddIndivClick();
    void addContact(int contact, int kind);
    void addContact(int contact, int kind, const QVariant& followUp);
    // The follow-up box's value, or null when none is chosen or follow-ups are off.
    QVariant chosenFollowUp() const;
    // "&Retirer": every link of the selected contact to this letter.
    void btDelIndivClick();
    // The contacts the letter is linked to, in the list's order.
    QList<int> linkedContacts() const;

    // A drop of the side panel's person on the sender box or on the contact box.
    void dropSender(const TDraggedPerson& person);
    void dropContact(const TDraggedPerson& person);
    void btExpediteurClick();

    // Fills this new letter from a mailing list (its title, then a link per
    // address, each committed at once); nothing for 0. Returns the links made.
    int SetNewFromPub(int NUM_PUB);
    // The links SetNewFromPub made before its cancel, -1 when it ran through.
    int lastCancelledLinks() const { return m_cancelledLinks; }

    QString TYPE_COURRIER;
    int NUM_CARNET = 960001;

    QTabWidget* pcCourrier;
    QWidget* tsCourrier;
    QWidget* tsInterlocuteur;
    QWidget* tsDetail;
    ui::DBEdit* edNumCou;
    ui::DBRadioGroup* rgTypeCou;
    ui::DBDateEdit* edDateCou;
    ui::DBLookupComboBox* CbCarnet;
    ui::DBEdit* edNumAdm;
    ui::DBEdit* edLibelle;
    ui::DBEdit* edObservation;
    ui::DBLookupComboBox* CbCons;
    ui::DBEdit* edCout;
    ui::DBLookupComboBox* CbExpediteur;
    QToolButton* btExpediteur;
    ui::DBLookupComboBox* CbIndiv;
    QLabel* lbSuivi;
    ui::DBLookupComboBox* CbSuivi;
    QPushButton* btAddIndiv;
    QPushButton* btDelIndiv;
    TBMDBGrid* gridIndiv;
    ui::DBEdit* edDateCre;
    ui::DBEdit* edDateMod;
    ui::DBEdit* edModifPar;
    TFrmRTF* frmRTFCou;

    db::Query* QIndiv;
    db::Query* QRefCons;
    db::Query* QRefCarnet;
    db::Query* QRefIndiv;
    db::Query* QRefIndiv2;
    db::Query* QRefSuiv;
    db::Query* QIns;

    // The lengths of the columns the user types in, with the label the
    // refusal names.
    struct TextLimit {
        const char* field;
        const char* label;
        int length;
    };
    static const TextLimit kTextLimits[3];
    static QString tooLongMessage(const QString& label, int length);
    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static inline const QString PubSuccess = QStringLiteral("Le nouveau courrier a été créé avec succès.");
    static QString cancelledMessage(int links);

    // Tests stop the mailing after this many links, as the user's cancel does.
    std::function<bool(int linksMade)> cancelAfter;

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
    void openContactsList();
    void openFollowUps();
    void linkContact(int contact, const QVariant& followUp);
    void expandGroup(int group, const QVariant& followUp, QSet<int>& expanded);

    QWidget* m_currentPage = nullptr;
    bool m_changingPage = false;
    QVariant m_followUpsOf;
    bool m_readOnly = false;
    int m_cancelledLinks = -1;
};
