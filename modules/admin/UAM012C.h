#pragma once
// "AM012-C": a user's record: identity and accounts, planning settings and
// authorisations, expense coefficients, favourite contacts, alert forwarding
// and groups. The four passwords are typed in masked boxes that the dataset
// never holds in clear: each post enciphers what the boxes hold, so a stored
// password is always one encipherment of what was typed. The page components
// keep their names (pgCons, tsContact, TsPlan, pgPlan, pgFavTPS): the
// planning element form brings its pages to the front by them.

#include "core/framework/UMainDetData.h"

#include <QSet>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class TBMDBGrid;

namespace db {
class DataSource;
class Query;
class UpdateSQL;
} // namespace db

namespace ui {
class DBEdit;
class DBDateEdit;
class DBImage;
class DBLookupComboBox;
} // namespace ui

class TFAM012C : public TFMainDetData {
    Q_OBJECT
public:
    explicit TFAM012C(QWidget* parent = nullptr);
    ~TFAM012C() override;

    using TFMainDetData::SetData;
    void SetData(TRUODataMode mMode, const TRecordKey& mKey, TFMainLstData* mParentForm) override;

    // "Enregistrer": the base save, then the user's server account brought in step (errors not reported).
    void btEnregClick();
    void QDetailBeforePost();
    void btCreateFromIndivClick();
    // A row dropped from the side panel's person search on the linked-person field.
    bool LinkedPersonDrop(QObject* source, int numAdr, int societeAdr);
    // Opens the linked person's contact card.
    void btNumIndivClick();
    void btPhotoClearClick();
    void btAjouterIndivClick(int numAdr);
    // fromButton: the question is asked only when the button itself calls.
    void btRetirerIndivClick(bool fromButton);
    void btLeverExceptionClick();

    // The masked box of a password column.
    QLineEdit* passwordBox(const QString& column) const;
    // The picture a user without a photo is given (PNG).
    static QByteArray defaultPhoto();
    // The longest clear password whose cipher fits the column.
    static int longestPassword(const QString& column);

    // The commune list by postal code; a plain list of the communes until
    // the contacts' postal-code lookup is shared.
    std::function<void(db::Query& communes, const QString& postalCode)> loadCommunes;
    // Brings the user's server account in step after "Enregistrer".
    std::function<void(int user)> synchroniseAccount;

    static inline const QString NotFoundText = QStringLiteral("Il n'existe pas d'individu ayant le numéro ");
    static inline const QString CompanyDropText = QStringLiteral("Ne peut lier une société ou un groupe à un agent ! ");
    static inline const QString CreatedText = QStringLiteral("Agent créé avec succès");
    static inline const QString RemoveQuestion = QStringLiteral("Retirer de la liste ?");
    static inline const QString LinkHint =
        QStringLiteral("Cliquez sur enregistrer pour valider\r\nla modification de ce numéro");
    static inline const QStringList PasswordColumns = {QStringLiteral("PASS_CONS"), QStringLiteral("PASS_RODUV_CONS"),
                                                       QStringLiteral("PASS_EXTRANET_CONS"),
                                                       QStringLiteral("PASS_INTERNET_CONS")};

    QTabWidget* pgCons;
    QWidget* tsAgent;
    QTabWidget* pgAgent;
    QWidget* tsComptes;
    QWidget* TsPlan;
    QTabWidget* pgPlan;
    QTabWidget* pgFavTPS;
    QWidget* tsContact;
    QWidget* tsAlertes;
    QWidget* tsMembres;
    QPushButton* btCreateFromIndiv;
    ui::DBEdit* edNumIndiv;
    QLabel* lbNumIndiv;
    QPushButton* btNumIndiv;
    QLabel* lbLinkHint;
    ui::DBImage* imgPhoto;
    QPushButton* btPhotoOpen;
    QPushButton* btPhotoClear;
    ui::DBDateEdit* edDateLockCons;
    QLineEdit* edDateLockParam;
    QPushButton* btLeverException;
    QPushButton* btAjouterIndiv;
    QPushButton* btRetirerIndiv;
    ui::DBLookupComboBox* cbCommune;
    ui::DBLookupComboBox* lkIndivFav;
    db::Query* QPickIndiv;
    db::Query* QResponsable;
    db::Query* QAntenne;
    db::Query* QCivilite;
    // The vehicles a user may take as his favourite ("Véhicule favoris :").
    db::Query* QVehicule;
    db::Query* QCommune;
    db::Query* QConsPlan;
    db::Query* QPlan;
    db::UpdateSQL* UpdPlan;
    db::Query* QConsEch;
    db::Query* QEch;
    db::UpdateSQL* UpdEch;
    db::Query* QFrais;
    db::UpdateSQL* UpdFrais;
    db::Query* QIndivFav;
    db::Query* QGroupes;
    // Favourite programme items (levels I and II) and follow-up actions.
    db::Query* QPrgFav1;
    db::Query* QPrgFav2;
    db::Query* QSuivFav;
    db::Query* QRefPrg1;
    db::Query* QRefPrg2;
    db::Query* QRefSuiv;
    TBMDBGrid* dbgPrgFav1;
    TBMDBGrid* dbgPrgFav2;
    TBMDBGrid* dbgSuivFav;
    TBMDBGrid* dbgPlan;
    TBMDBGrid* dbgEch;
    TBMDBGrid* dbgFrais;
    ui::DBLookupComboBox* lkVehiculeFav;
    TBMDBGrid* dbgIndivFav;
    TBMDBGrid* dbgGroupes;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildData();
    void buildLinkData();
    void buildAgentPage();
    void buildAccountsPage();
    void buildPlanningPage();
    void buildContactsPage();
    void buildAlertsPage();
    void buildMembersPage();
    QWidget* fieldEdit(QWidget* parent, const QString& column, bool masked = false);
    int userNumber() const;
    void showClearPasswords();
    void encipherPasswords();
    void rebuildUserLookups();
    void showLinkedPerson();
    void giveDefaultPhoto();
    void applyAdminRights();
    void followRecordLock();
    db::DataSource* sourceOf(db::Query* query);

    // Stored passwords this installation could not decipher: kept unless retyped.
    QSet<QString> mUnreadPasswords;
};
