#pragma once
// "Export des données": the export dialog every list window opens from
// "Exporter la liste...". The user picks a format and whether to save a file
// or only look at it (a file in the run's private temporary folder, opened
// with the desktop's program for it); the rows are then read and written as
// a job, with "En cours..." and its cancel. The clipboard takes the rows as
// tab-separated text.

#include "core/framework/UListExportFormat.h"

#include <QDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace db {
class DataSet;
}

class TFListExport : public QDialog {
    Q_OBJECT
public:
    // The file to save to, or empty when the user gives up.
    using FileChooser = std::function<QString(QWidget* parent, const QString& filter, const QString& proposed)>;
    // Opens a file with the desktop's program for it.
    using Opener = std::function<bool(const QUrl& file)>;

    TFListExport(db::DataSet& rows, const QString& caption, QWidget* parent = nullptr);

    QLabel* lbFormats;
    QListWidget* lstFormats;
    QRadioButton* rbSave;
    QRadioButton* rbView;
    QPushButton* btExporter;
    QPushButton* btAnnuler;

    TListExportFormat format() const;
    void setFormat(TListExportFormat format);

    // Reads and writes the rows as a job; true when written. A cancel ends
    // quietly; a failure is raised to the application's handler.
    bool Export();
    QString lastFile() const { return m_lastFile; }

    // The start-up's list exporter: the dialog over the list's rows.
    static void Show(db::DataSet& rows, const QString& caption, QWidget* parent);
    // Makes the dialog the exporter of every list window.
    static void offerInLists();

    // Replaceable by tests: the save dialog and the desktop's opener.
    static FileChooser& fileChooser();
    static Opener& opener();
    // The run's private folder for "Voir uniquement"; removed when the run ends.
    static QString viewFolder();

    static inline const QString Caption = QStringLiteral("Export des données");
    static inline const QString CopiedText = QStringLiteral("Les données sont copiées dans le presse papier");
    static inline const QString NoViewerText =
        QStringLiteral("Aucun programme de ce poste n'ouvre les fichiers « .%1 » : la liste est exportée dans le "
                       "fichier %2.");
    static inline const QString SaveTitle = QStringLiteral("Enregistrer le document");
    static inline const QString ProgressText = QStringLiteral("En cours...");

private:
    void updateDestination();
    QString targetFile();
    void writeFile(const QString& path);

    db::DataSet& m_rows;
    QString m_caption;
    QString m_lastFile;
};
