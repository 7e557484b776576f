#pragma once
// The report wizard: the kind of report and the follow-up on its first page,
// the fields and sort fields on its second; "&Terminer" generates a first
// template over the follow-up's attribute view, saves it where the report
// menus find it and opens it in the report designer window.

#include "core/framework/URuoForm.h"
#include "modules/analysis/ReportWizardGenerator.h"

#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

namespace db {
class Transaction;
}

class TFAM001B : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM001B(QWidget* parent = nullptr);

    struct FollowUpChoice {
        int key = 0; // 900000 and above: a follow-up type; below: a table attribute
        QString label;
        QString view; // empty when the codes give no plain view name
        bool isType() const { return key >= 900000; }
    };
    struct Field {
        QString name;
        int order = 0; // the column's place in the view
        bool sort = false;
    };

    static inline const QString CaptionText = QStringLiteral("Assistant création d'état FastReport");
    static inline const QString MissingViewText =
        QStringLiteral("Les vues attributaires pour ce suivi n'existe pas,\r\nveuillez les créer à partir du module "
                       "administration.");
    static inline const QString TypeStepText = QStringLiteral(
        "<B><FONT size=\"12\"><br>ETAPE 1<br></FONT><FONT size=\"10\"><br>Choix du suivi</FONT></B><br><br><br><br>"
        "Choisissez le type d'état à créer, puis le suivi concerné et cliquez sur \"Suivant\".");
    static inline const QString FieldsStepText = QStringLiteral(
        "<B><FONT size=\"12\"><br>ETAPE 2<br></FONT><FONT size=\"10\"><br>Champs à inclure</FONT></B><br><br><br><br>"
        "Utilisez l'assistant pour choisir les champs à inclure à l'état.<br><br>Cliquez sur \"Terminer\" pour créer "
        "l'état.");
    static inline const QString FileFilter = QStringLiteral("Etat FastReport3 (*.fr3)");

    // The file proposed under the resources folder (with its final "/"), or
    // empty when its folder is missing or the label would leave "Etats/Suivi/".
    static QString proposedFile(const QString& resourcesFolder, bool dashboard, const FollowUpChoice& choice);
    // The label cut before " : tableau " (up to two characters before its
    // first ":"); a label without a colon as it stands.
    static QString folderLabel(const FollowUpChoice& choice);

    QRadioButton* rbTableauBord;
    QRadioButton* rbParticulier;
    QGroupBox* gbStatus;
    QRadioButton* rbTous;
    QRadioButton* rbEnCours;
    QRadioButton* rbTermines;
    QComboBox* cbSuivi;
    QStackedWidget* pcWizard;
    QWidget* tsType;
    QWidget* tsChamps;
    QLabel* lbEtape;
    QTableWidget* sgDisponibles;
    QTableWidget* sgUtilises;
    QPushButton* btAjouterTout;
    QPushButton* btAjouter;
    QPushButton* btRetirer;
    QPushButton* btRetirerTout;
    QPushButton* btPrecedent;
    QPushButton* btSuivant;
    QPushButton* btTerminer;
    QPushButton* btAnnuler;

    // The resources folder the proposed file is under; the session's by default.
    QString resourcesFolder;
    // The file to save to, given the proposed one; empty: none chosen.
    std::function<QString(const QString& proposed)> chooseFile;
    // Opens the saved template; the main window's designer window by default.
    std::function<void(const QString& path)> openDesigner;

    const QList<FollowUpChoice>& choices() const { return m_choices; }
    const QList<Field>& availableFields() const { return m_available; }
    const QList<Field>& usedFields() const { return m_used; }
    const QStringList& sortFields() const { return m_sort; }
    int currentChoice() const { return m_current; }

    void loadChoices();
    void chooseFollowUp(int index);
    void next();
    void previous();
    void add(int availableRow);
    void addAll();
    void remove(int usedRow);
    void removeAll();
    void setSort(int usedRow, bool sort);
    analysis::ReportWizardChoices wizardChoices() const;
    // False when nothing was saved (no file chosen, or an error shown).
    bool finish();

private:
    void showPage(int page);
    void fillFields();
    void refreshGrids();
    void kindChanged();
    bool viewExists(const QString& view);
    QString firstNumber(const QString& view);

    db::Transaction* trWizard;
    QList<FollowUpChoice> m_choices;
    QList<Field> m_available;
    QList<Field> m_used;
    QStringList m_sort;
    int m_current = -1;
    bool m_refreshing = false;
};
