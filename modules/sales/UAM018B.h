#pragma once
// "AM018-B:Publipostage": the tree of folders and mailing lists the user's
// groups hold a right on, and the members of the current list. A static
// list's members are stored; a dynamic list's are what its stored query
// returns, run read-only after the stored select check. Selecting a list
// never loads it: "Charger la liste" does. The tree's menu creates folders
// and lists (which take their parent's rights), deletes them with their
// whole branch and sets the groups' rights; "Diffusion..." mails the loaded
// list or copies its addresses and numbers.

#include "core/framework/UMainLstData.h"
#include "modules/sales/UMailingLists.h"

#include <memory>

class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace db {
class DataSet;
class DataSource;
class Query;
class Transaction;
} // namespace db

namespace ui {
class DataTree;
}

class TFAM018B : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM018B(QWidget* parent = nullptr);
    ~TFAM018B() override;

    void ApplyModules() override;
    void FormShow() override;
    void RefreshData() override;

    // The current tree element, a default one when none.
    sales::mailing::Element currentElement() const;
    int currentNumber() const;
    void TreePubClick();
    void LoadList();
    // Opens the list wizard: 0 new list, 4 edit the query, 2 add by a query,
    // 6 rename. True when it saved a list (the tree is then read again).
    bool OpenListWizard(int mode);
    // Runs on the wizard before it is shown modally (tests drive it there).
    std::function<void(class TFAM018D& wizard)> wizardShown;
    int NumNewPub = -1;
    void ReloadTree(int element, bool load);
    bool isLoaded() const;

    void newFolder();
    void NewList(int kind);
    void deleteCurrent();
    void LoadRightsMenu();
    void MenuDroits_Click(int group, bool granted);
    void addByNumber();
    void addDropped(const QList<sales::mailing::DroppedRow>& rows);
    void removeMember();
    // The outgoing mail record of the list, linked to every member.
    void mailRecord();
    // Invoicing the loaded list: with the sales right at level 2 and a
    // loaded list that has members.
    bool canInvoice() const;
    void invoiceList();
    // Runs on the invoicing dialog instead of showing it modally (tests drive it there).
    std::function<void(class TFAM018E& dialog)> invoicingShown;
    int category() const;
    // The "Type" cell's image of the shared menu images: a company or, for
    // anything else, a person.
    static constexpr int CompanyImage = 7;
    static constexpr int PersonImage = 3;
    static int kindImage(int kind);
    db::DataSet* reportDataSet() const override;

    void SendMailToList(const QString& separator);
    void CopyColumnToClipboard(const QString& field);
    // The loaded members' values of field, in the query's order.
    QStringList memberValues(const QString& field) const;
    // Opens a mailto line; tests replace it.
    std::function<void(const QString& line)> openLine;
    // The default mail client's name; tests replace it.
    std::function<QString()> mailHandler;

    static inline const QString CaptionText = QStringLiteral("AM018-B:Publipostage");
    static inline const QString WelcomeTitle = QStringLiteral("Bienvenue dans votre outil de publipostage");
    static inline const QString CopiedMailsMessage = QStringLiteral(
        "La liste des destinataires est copiée dans le presse papier.\r\n\r\nOuvrer un nouveau message sur votre "
        "client de messagerie et effectuez l'action \"Coller\" dans le champs \"Pour\" de votre message\r\n\r\n"
        "Conseil :\r\nPour vos diffusions clients préférez les \"Copies Cachées\" au champs \"Pour\" \r\nCela évite "
        "de transmettre votre liste de diffusion à vos destinataires");
    static inline const QString TooLongMessage = QStringLiteral(
        "La liste des destinataires est trop longue pour être transmise directement à votre logiciel de messagerie."
        "\r\nCelle ci est cependant copiée dans le presse papier,Tamro va préparer votre message.\r\n\r\nUne fois "
        "celui-ci ouvert effectuez l'action \"Coller\" dans le champs \"Pour\" de votre message\r\n\r\nConseil :\r\n"
        "Pour vos diffusions clients préférez les \"Copies Cachées\" au champs \"Pour\" \r\nCela évite de "
        "transmettre votre liste de diffusion à vos destinataires");
    static inline const QString CopiedColumnMessage = QStringLiteral(
        "Liste copiée dans le presse papier avec succès ! \r\n\r\nUtilisez \"Coller\" pour restituer la liste dans "
        "un autre logiciel.");

    db::Transaction* trPub;
    db::Query* QPub;
    db::DataSource* DSPub;
    ui::DataTree* TreePub;
    QLabel* lbInfo;
    QLabel* memoComment;
    QPushButton* btWizard;
    QPushButton* btLoad;
    QPushButton* btModify;
    QPushButton* btAddQuery;
    QPushButton* btRemove;
    QPushButton* btDiffusion;
    QPushButton* btOutils;
    QLineEdit* edAddNum;
    QLabel* lbAddNum;
    QComboBox* cbCatAdr;
    QMenu* popPub;
    QMenu* mnDroits;
    QMenu* mnNewList;
    QMenu* popDiffusion;
    QAction* acNewFolder;
    QAction* acDelFolder;
    QAction* acWizard;
    QAction* acRename;
    QAction* acDelList;
    QAction* acMailRecord;
    QAction* acInvoice;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setListControls(bool list, bool editable, bool loadable);
    void showInfo(const QString& html);
    std::unique_ptr<sales::mailing::TMailingListStore> m_store;
    int m_loadedList = -1; // the list whose members the member query holds
    bool m_loading = false;
};
