#pragma once
// "FAM030-B : Edition élément du planning": the modal editor of one existing
// planning element, opened by the planning window: its adviser, times,
// action or absence, label, contact and dossier, programme bookings, place,
// expenses and flags. It never creates or deletes an element. Everything it
// changes stays in trPlanner until OK commits it; "&Annuler" re-saves the
// element unchanged so that its synchronisation stamp moves.

#include "core/framework/URuoForm.h"
#include "modules/planning/UReservations.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QToolButton;
class TBMDBGrid;
class TDBGColumn;

namespace db {
class DataSource;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace ui {
class DBCheckBox;
class DBEdit;
class DBLookupComboBox;
class DBMemo;
class TreeLookupCombo;
} // namespace ui

class TFAM030B : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM030B(QWidget* parent = nullptr);
    ~TFAM030B() override;

    // Opens the element and every list of the window (the caller's
    // pNUM_PLAN), in the order the window needs them.
    void OpenElement(int numPlan);

    bool AllowLibelleChange = true;
    int FlagNivPrg = 1;
    bool FlagFiltre = false;
    bool SortInvitDesc = false;
    // Set by OK: the element's action is works (920006).
    bool Trav = false;

    // Makes the editor read-only: no dataset of the window can be modified.
    void LockData();
    bool locked() const { return m_locked; }
    QString heldLock() const { return m_heldLock; }

    db::Transaction* trPlanner;
    db::Query* QPlan;
    db::UpdateSQL* upPlanner;
    db::DataSource* DSPlan;
    db::Query* QRefAction;
    db::DataSource* DSRefAction;
    db::Query* QRefAbsence;
    db::DataSource* DSRefAbsence;
    db::Query* QRefIndiv;
    db::DataSource* DSRefIndiv;
    db::Transaction* trSuivi;
    db::Query* QRefSuivi;
    db::DataSource* DSRefSuivi;
    db::Query* QTypSuivi;
    db::Query* QRefSuiviTPS;
    db::Query* QRefSuiviPRG;
    db::DataSource* DSRefSuiviPRG;
    db::Query* QRefSuiviPRG2;
    db::DataSource* DSRefSuiviPRG2;
    db::Query* QRefCons;
    db::DataSource* DSRefCons;
    db::Query* QFrais;
    db::UpdateSQL* upFrais;
    db::DataSource* DSFrais;
    db::Query* QRefTypFrais;
    db::DataSource* DSRefTypFrais;
    db::Query* QRefCharge;
    db::DataSource* DSRefCharge;
    db::Query* QRefCoefFrais;
    db::Query* QAuthFrais;
    db::Query* StoredProc;
    db::Query* QRefPrgFav;
    db::Query* QRefPrgFav2;
    db::Query* QRefSuivFav;
    db::Query* QRefIndivFav;
    QMenu* popProgFav;
    QMenu* popProgFav2;
    QMenu* popIndivFav;

    ui::DBEdit* edNumPlan;
    ui::DBLookupComboBox* cbCons;
    ui::DBEdit* edDebut;
    ui::DBEdit* edFin;
    QTabWidget* pgElement;
    ui::DBLookupComboBox* cbAction;
    QLabel* lbAbsence;
    ui::DBLookupComboBox* cbAbsence;
    ui::DBEdit* edLibelle;
    ui::DBMemo* edObs;
    QGroupBox* gbProgrammes;
    QLabel* lbPrg1;
    QLabel* lbPrg2;
    ui::TreeLookupCombo* cbPrg1;
    ui::TreeLookupCombo* cbPrg2;
    QToolButton* btFavPrg1;
    QToolButton* btFavPrg2;
    QToolButton* btClearPrg1;
    QToolButton* btClearPrg2;
    QLabel* imgPrg1;
    QLabel* imgPrg2;
    ui::DBLookupComboBox* cbIndiv;
    ui::DBLookupComboBox* cbSuivi;
    QToolButton* btFavIndiv;
    ui::DBCheckBox* cbExt;
    ui::DBEdit* edLieu;
    ui::DBCheckBox* cbVeh;
    ui::DBLookupComboBox* cbVehicule;
    TBMDBGrid* gridFrais;
    ui::DBCheckBox* cbPrive;
    ui::DBCheckBox* cbVerrou;
    ui::DBCheckBox* cbAlerte;
    QComboBox* cbTimeAlerte;
    // " Modification de l'élément ": created, modified and by whom, read only.
    QGroupBox* gbModif;
    ui::DBEdit* edDateCre;
    ui::DBEdit* edDateModif;
    ui::DBEdit* edModifPar;

    // "Invitations": the message to the invited, a group to invite, the
    // invitations of the element (applied at once in trPlanner, committed by
    // OK). An element made from an invitation shows its own row read-only.
    db::Query* QInvit;
    db::UpdateSQL* upInvit;
    db::DataSource* DSInvit;
    db::Query* QRefConsInvit;
    db::DataSource* DSRefConsInvit;
    db::Query* QGroup;
    QGroupBox* gbInvit;
    QLabel* lbMsgInvit;
    ui::DBMemo* memoInvit;
    QLabel* lbAgentsInvit;
    QComboBox* lkGroup;
    QPushButton* btAjouter;
    TBMDBGrid* dbgInvit;
    QLabel* lbHintInvit;
    QLabel* lbIssueInvit;
    static inline const QString NoGroupText = QStringLiteral("(Aucune sélection )");
    static inline const QString FromInvitationText =
        QStringLiteral("Cet élément est issue d'une invitation.\r\n\r\nVous ne pouvez pas inviter d'autres agents. ");
    // Entering the page: its state by NUM_INVIT_PLAN, the lists reopened.
    void enterInvitations();
    // "Ajouter": the chosen group's members not yet invited (nothing without a group).
    void btAjouterClick();
    // A title click: sorted by that column, the direction flag inverted.
    void invitTitleClick(TDBGColumn* column);
    // Whether the element was made from an invitation.
    bool fromInvitation() const;

    // "Ressources" and the vehicle buttons of "Déplacement": the choosers
    // over the element's period, the element's reservations, in trResa.
    db::Transaction* trResa;
    db::Query* QRefSite;
    db::Query* QRefTypeRes;
    db::Query* QRefRes;
    db::DataSource* DSRefRes;
    db::Query* QRefVeh;
    db::DataSource* DSRefVeh;
    db::Query* QResa;
    db::DataSource* DSResa;
    db::Query* QConflit;
    QComboBox* lkSite;
    QComboBox* lkTypeRes;
    ui::DBLookupComboBox* lkRes;
    QPushButton* btReserver;
    TBMDBGrid* dbgResa;
    QPushButton* btReserverVeh;
    QPushButton* btCarnet;
    static inline const QString ReserveResourceQuestion =
        QStringLiteral("Souhaitez-vous réserver cette ressource pour ce rendez-vous ?");
    static inline const QString ReserveResourceWarning = QStringLiteral(
        "Attention ! , Cette ressource a déjà des réservations en cours pour cette période, réserver quand même ?");
    static inline const QString ReserveVehicleQuestion =
        QStringLiteral("Souhaitez-vous réserver ce véhicule pour ce rendez-vous ?");
    static inline const QString ReserveVehicleWarning = QStringLiteral(
        "Attention ! , Ce véhicule a déjà des réservations en cours pour cette période, réserver quand même ?");
    static inline const QString LogBookQuestion =
        QStringLiteral("Enregistrer les données et accéder au carnet de bord du \r\nvéhicule ?");
    // The filters changed: the resource chooser rebuilt.
    void resourceFiltersChanged();
    // The choosers reopened over the element's current start and end (each drop-down).
    void reopenResourceChooser();
    void reopenVehicleChooser();
    void reopenReservations();
    void btReserverClick();
    void btReserverVehClick();
    void btCarnetClick();

    QLabel* imgLock;
    QPushButton* btAnnuler;
    QPushButton* btOK;

    // The reactions of the pickers, as the user's choices run them.
    void actionEnter();
    void actionChosen();
    void absenceChosen();
    void contactChosen();
    void dossierChanged();
    void clearProgramme(int level);
    void travelChanged();

    // OK: posts, updates the allocated time and commits; the window closes
    // with OK. A refusal (a text too long, the element changed by another
    // user) raises and keeps the window open with every edit.
    void btOKClick();
    // "&Annuler": the element re-saved unchanged, the window closed.
    void btAnnulerClick();

    // The favourites menus, rebuilt from the element agent's favourites at
    // each popup (FlagNivPrg says which programme level the menu serves).
    void buildProgrammeMenu(int level);
    void buildContactMenu();
    // The follow-up action favourites ("T" items, "S2", "M2") that close
    // each programme menu.
    void addFollowUpFavourites(QMenu* menu);
    // A favourites item, by the first letter of its name: P programme item,
    // I contact, T follow-up action, M "Modifier mes ..." (the user record).
    void FavClick(QObject* Sender);
    static inline const QString OtherAgentFavouritesText =
        QStringLiteral("Vous ne pouvez pas modifier ici les favoris d'un autre agent");
    static inline const QString EditFavouritesQuestion =
        QStringLiteral("Enregistrer, fermer cette fenêtre et modifier mes favoris ?");

    // Whether the expense coefficient may be typed (BLOQUE_FRAIS exactly "NON").
    bool coefficientEditable() const { return m_coefEditable; }

    static inline const QString LockedText =
        QStringLiteral("Cet élément est vérouillé !\r\n\r\nSeul le conseiller concerné peut le modifier");
    static constexpr int kAbsenceAction = 920005;
    static constexpr int kWorksAction = 920006;
    static constexpr int kDefaultCharge = 925001;
    // The alert lead times (days) and their choices.
    static const QList<QPair<QString, double>>& alertChoices();

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    void buildHeader(QWidget* parent, class QGridLayout* layout);
    QWidget* buildActionPage();
    QWidget* buildDetailsPage();
    QWidget* buildTravelPage();
    QWidget* buildExpensesPage();
    QWidget* buildSpecialPage();
    void afterPlanOpen();
    void beforePlanPost();
    void rebuildFollowUpActions();
    void openProgrammes();
    void showProgrammeIcons();
    void showAbsence();
    void reopenDossiers();
    void edit();
    void expenseTypeChanged();
    void expenseValueChanged();
    void showAlertChoice();
    void rollBack();
    void releaseLock();
    void buildInvitationData();
    QWidget* buildInvitationsPage();
    void openInvitations(const QString& order);
    void buildResourceData();
    QWidget* buildResourcesPage();
    void openResources();
    void reserve(int resource, const QString& question, const QString& warning);
    // The reservation editor on a new reservation of the element; whether
    // its OK committed it.
    bool runReservationEditor(const reservations::Booking& booking);
    static ui::DBLookupComboBox* periodLookup(QWidget* parent, std::function<void()> reopen);
    QString m_invitOrder;

    QString m_heldLock; // the record lock this workstation holds
    bool m_locked = false;
    bool m_coefEditable = false;
    bool m_showing = false;
};
