#pragma once
// What each action of the main window's list does when triggered: open its
// list window or its dialog through the form factory, or run the main
// window's service behind it. The file choosers, the browser and the start of
// other programs go through replaceable functions, so that tests choose the
// files and see what would be opened or started.

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QAction;
class TFMainRUO;
class TMainActions;

class TMainActionEffects {
public:
    using FileChooser = std::function<QString(const QString& folder, const QString& filter)>;

    TMainActionEffects(TFMainRUO& main, TMainActions& actions);

    // The file a report is printed from (acDoc) and the prepared report opened (acOpenEtat3).
    FileChooser chooseTemplate;
    FileChooser choosePreparedReport;
    std::function<bool(const QUrl& url)> openUrl;
    std::function<void(const QString& program, const QStringList& arguments)> startProgram;

    static inline const QString TemplateFilter =
        QStringLiteral("Modèle FastReport 3 (*.fr3);;Modèle FastReport 2 (*.frf)");
    static inline const QString PreparedReportFilter =
        QStringLiteral("Fichier FastReport 3 (*.fp3);;Fichier FastReport 2 (*.frp)");
    static inline const QString NotAReportText = QStringLiteral("La fiche active n'est pas un état FastReport 3 !");
    static inline const QString NoHelpPageText =
        QStringLiteral("Aucune page d'aide en ligne n'est définie pour cette installation.\n\n"
                       "L'administrateur la renseigne dans le fichier d'installation (adresse d'une page web).");
    static inline const QString HelpPageNotWebText =
        QStringLiteral("L'aide en ligne n'est pas ouverte : son adresse « %1 » n'est pas celle d'une page web "
                       "(http ou https).");
    static inline const QString ConsoleMissingText = QStringLiteral("Console de base de données introuvable : ");

    // The database console: the installation's own, else the one beside the resources.
    static QString databaseConsole();

private:
    void connectListWindows();
    void connectDialogs();
    void connectOwnBehaviour();
    void on(const char* action, std::function<void()> effect);

    void openModal(const QString& action);
    void acConsExecute();
    void AcEditFR3ECExecute();
    void acDocExecute();
    void acOpenEtat3Execute();
    void acIBOConsoleExecute();
    void acAideExecute();

    TFMainRUO& m_main;
    TMainActions& m_actions;
};
