#pragma once
// "Mes interlocuteurs": the user's own list of contacts, his marked ones
// first, with a pane showing the selected contact's addresses, links, dossiers and
// desk and his tasks about it, and a menu of actions on it. Contacts come in
// by the picker's "&Ajouter" or dropped from the side panel's search; a
// contact leaves the list with "&Retirer" (nothing asked: the contact itself
// stays); the star marks or unmarks it.

#include "core/framework/UMainLstData.h"

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class TFrmAdresse;
class TFrmLiaIndiv;
class TFrmSuivi;
class TPersonDrag;
class TfrmTache;

namespace ui {
class DBLookupComboBox;
}

class TFAM009B : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM009B(QWidget* parent = nullptr);
    ~TFAM009B() override;

    void btDetailClick() override;
    void btAjouterClick();
    void btRetirerClick();
    void btFavClick();
    // Adds a contact to the user's list and shows it; a contact already
    // listed is refused by the table's key (the error goes on to the
    // application's handler) and nothing stays pending, so the next add works.
    void addContact(int numIndiv);
    // The side panel's selected persons, in selection order.
    void dropPersons(const TPersonDrag& drag);
    // The pane follows the selected row: its button and its active page.
    void refreshDetail();

    // popOperation's actions on the selected contact.
    void popOperationPopup();
    void mnLocaliserClick();
    void mnMailClick();
    void MenuSuiv_Click(QAction* item);
    void CreateContactClick(QAction* item);
    void mnRdvClick();
    void mnTacheClick();

    ui::DBLookupComboBox* CbIndiv;
    db::Query* QRefIndiv2;
    QToolButton* btAjouter;
    QToolButton* btRetirer;
    QWidget* panContactDetail;
    QToolButton* btOperation;
    QToolButton* btFav;
    QTabWidget* pgContactDetail;
    QWidget* tsAdresse;
    QWidget* tsLiens;
    QWidget* tsSuivis;
    QWidget* tsTaches;
    TFrmAdresse* frmAdresse;
    TFrmLiaIndiv* frmLiaIndiv;
    TFrmSuivi* frmSuivi;
    TfrmTache* frmTache;
    QMenu* popOperation;
    QAction* mnEditer;
    QAction* mnLocaliser;
    QAction* mnSuivi;
    QAction* mnContact;
    QAction* mnRdv;
    QAction* mnMail;
    QAction* mnTache;
    QMenu* popSuivi;
    QMenu* popContact;

    // Opens a "mailto:" address (the shell's mail program unless replaced).
    std::function<bool(const QUrl&)> openUrl;

    static constexpr int kRemoveImage = 175;
    static constexpr int kMarkImage = 94;
    static int kindImage(int kind);
    static inline const QString AppointmentCaption = QStringLiteral("Veuillez fixer un rendez-vous pour ");

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPicker();
    void buildOperations();
    void drawGrid();
    int currentContact() const;
    QString rowText(const char* field) const;
    void runOnRow(const QString& sql);

    bool m_autoRefresh = true;
};
