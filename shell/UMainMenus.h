#pragma once
// The main window's menus that are built again each time they open: contact
// sheets by request origin, follow-up types and their data, the analysis
// domains with their axes and cube layouts, the dashboards and the
// documentation files. The contacts list and the home page build their own
// menus with the same builders.

#include <QString>

#include <functional>

class QAction;
class QMenu;
class TFMainRUO;
class TMainActions;
class TMainRibbon;

class TMainMenus {
public:
    using ClickHandler = std::function<void(QAction* item)>;

    TMainMenus(TFMainRUO& main, TMainRibbon& ribbon, TMainActions& actions);

    void LoadMenuContact(QMenu* mMenu, bool ShowFiches, const ClickHandler& mOnCLick);
    void CreateContactClick(QAction* Sender);

    void LoadMenuSuivi();
    void LoadMenuAttrib();
    void MenuSuiv_Click(QAction* Sender);
    void MenuDonn_Click(QAction* Sender);

    // With no menu, the ribbon's popAnalyseurs after its fixed items.
    void BuildMenuAnalyseur(QMenu* AOwner);
    void ClickMenuAnalyseurDonnees(QAction* Sender);
    void ClickMenuAnalyseurSchema(QAction* Sender);

    void LoadMenuTableaux();
    void LoadMenuDocuments();

    // Whether the user holds a right (the logged-in user's unless a test says).
    std::function<bool(const QString& mFunction, int mNiveau)> allowAccess;

    static inline const QString ContactItemText = QStringLiteral("Nouvelle fiche de contact \"%1\" ...");
    static constexpr int kAnalyserFixedItems = 3;
    // The disabled entry of a menu that has nothing to list.
    static constexpr const char* kEmptyNoticeName = "acEmptyNotice";
    static inline const QString NoFollowUpTypeText = QStringLiteral("Aucun type de suivi n'est encore défini");
    static inline const QString NoDashboardText =
        QStringLiteral("Aucun tableau de bord : le dossier « Tableaux de bord » est vide");
    // Adds notice, disabled, to a menu left without any entry; removes it again otherwise.
    static void showEmptyNotice(QMenu* menu, const QString& notice);
    static constexpr int kDocumentsFixedItems = 3;

    static const char* const ContactOriginsSql;
    static const char* const DomainsSql;
    static const char* const AxesSql;
    static const char* const SchemasSql;

private:
    void fillFollowUps(const char* menu, const char* namePrefix, int image, const ClickHandler& onClick);
    void buildAnalyser(QMenu* owner);

    TFMainRUO& m_main;
    TMainRibbon& m_ribbon;
    TMainActions& m_actions;
};
