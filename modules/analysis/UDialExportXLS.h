#pragma once
// The Excel export of a list (modal): the list's columns picked, ordered and
// grouped, a few sheet options, then one new workbook in the resources'
// TMP folder, opened with the desktop's spreadsheet program. The chosen
// order and visibility stay on the list's dataset. The rows are read on the
// list's thread into plain values (the dataset's controls disabled), then a
// job on a thread of its own writes the workbook while a progress bar and a
// cancel show; a cancelled export leaves no file and opens nothing.

#include "core/framework/URuoForm.h"
#include "core/framework/UExportXlsRole.h"

#include <QPointer>
#include <QUrl>

#include <functional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;

namespace db {
class DataSet;
class Field;
} // namespace db

class TFDialExportXLS : public TRUOForm, public TExportXlsRole {
    Q_OBJECT
public:
    explicit TFDialExportXLS(QWidget* parent = nullptr);

    void SetDataSet(db::DataSet* mDataSet, const QString& mName) override;

    void btMonterClick();
    void btDescendreClick();
    // Rebuilds the group list when the ticks changed since it was last built.
    void tsRegroupementShow();
    // The five steps; true when the workbook was written and handed to the desktop.
    bool btExporterClick();

    bool selectionChanged() const { return m_selectionChanged; }
    QString lastFile() const { return m_lastFile; }
    // The entries' texts, and those ticked, of a list of the dialog.
    static QStringList entries(const QListWidget* list);
    static QStringList tickedEntries(const QListWidget* list);

    // Opens the written workbook; true when the desktop took it. Tests put their own.
    using Opener = std::function<bool(const QUrl&)>;
    static Opener& opener();
    // The folder the workbooks go to: the resources' TMP folder. Tests put their own.
    static QString& outputFolderOverride();
    static QString outputFolder();
    // "<sheet name>_<yyyyMMdd_hhmmss>.xlsx", made unique in the folder.
    static QString workbookPath(const QString& folder, const QString& sheetName, const QDateTime& moment);

    static inline const QString Caption = QStringLiteral("Exporter les données vers Excel");
    static inline const QString TopText =
        QStringLiteral("Sélectionnez les différents critères d'exportation, puis cliquez sur \"Exporter\"");
    static inline const QString GroupNoteText = QStringLiteral(
        "Attention ! pour effectuer un regroupement ordonné\nvous devez avoir préalablement trié la liste sur les\n"
        "champs concernés");
    static inline const QString TooManyRowsText =
        QStringLiteral("La liste dépasse le nombre de lignes d'une feuille de calcul.");
    static inline const QString ProgressTitle = QStringLiteral("Exportation vers Excel");
    static inline const QString ReadingText = QStringLiteral("Lecture de la liste...");
    static inline const QString WritingText = QStringLiteral("Ecriture du classeur...");
    static inline const QString WriteFailedText = QStringLiteral("Le classeur %1 n'a pas pu être écrit : %2");
    static inline const QString OpenFailedText =
        QStringLiteral("Le classeur %1 a été écrit, mais aucun programme n'a pu l'ouvrir.");

    QLabel* lbTop;
    QTabWidget* pcPages;
    QWidget* tsColonnes;
    QListWidget* clbColonnes;
    QGroupBox* gbOrdre;
    QPushButton* btMonter;
    QPushButton* btDescendre;
    QGroupBox* gbSelection;
    QPushButton* btAucune;
    QPushButton* btToutes;
    QWidget* tsRegroupement;
    QLabel* lbNote;
    QListWidget* clbGroupes;
    QPushButton* btAucuneGroupe;
    QPushButton* btToutesGroupe;
    QWidget* tsOptions;
    QLineEdit* edNomFeuille;
    QCheckBox* cbTailleAuto;
    QCheckBox* cbFiltreAuto;
    QCheckBox* cbTitreGrise;
    QPushButton* btExporter;
    QPushButton* btAnnuler;

private:
    QWidget* buildColumnsPage();
    QWidget* buildGroupsPage();
    QWidget* buildOptionsPage();
    static void tickAll(QListWidget* list, bool ticked);
    db::Field* firstFieldLabelled(const QString& label) const;
    void applyColumns();
    QList<const db::Field*> groupFields() const;

    QPointer<db::DataSet> m_dataSet;
    bool m_selectionChanged = false;
    QString m_lastFile;
};
