#pragma once
// The documents attached to one owner record (a contact, a contact request
// or a dossier). Their contents never enter the database: each row names
// one packed, enciphered file of the store, under the owner kind's folder of
// the resources folder's Files/ tree or, when FTP_ACTIF is "OUI", only on the
// organisation's FTP server. Rows are applied at once in the host's
// transaction, which the host commits when it saves.

#include "modules/contacts/UAM009CFrames.h"

#include <QFrame>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTemporaryDir;
class TBMDBGrid;

namespace db {
class DataSet;
class DataSource;
class Database;
class Query;
class Transaction;
class UpdateSQL;
} // namespace db

namespace job {
class Job;
}

namespace ui {
class DocumentPreview;
}

class TfrmFiles : public QFrame, public TContactDocumentsFrame {
    Q_OBJECT
public:
    explicit TfrmFiles(QWidget* parent = nullptr);
    ~TfrmFiles() override;

    // The card's form: a number of 0 or less is a record not saved yet.
    void InitDocPanel(const QString& mFolder, const QString& mOwnerField, int mNumber,
                      db::Transaction& mTransaction) override;
    void InitDocPanel(const QString& mFilePath, const QString& mFieldName, const QString& mFieldValue,
                      db::Transaction& mTransac);

    // The stored file of a document: "F0000042.bz2.crypt" in the owner's folder.
    static QString storedName(qint64 number);
    QString storedPath(qint64 number) const;
    // Kilobytes of a stored file as the size column shows them; -1 bytes (missing) gives 0.
    static int sizeInKilobytes(qint64 bytes);

    void btAddDocClick();
    void btSupprDocClick();
    void btExtDocClick();
    void btDownloadClick();
    void CBVisuClick();

    // The dialogs, replaced by tests: the files to add (none: cancelled),
    // the destination folder (empty: cancelled).
    std::function<QStringList()> chooseFiles;
    std::function<QString()> chooseFolder;

    // Told of each job packing or extracting a document, as it starts (tests cancel it there).
    std::function<void(job::Job&)> onJobStarted;

    // The private folder the preview extracted into; empty when the preview is off.
    QString previewFolder() const;

    QString mFilePath;
    QString mFieldName;
    QString mFieldValue;

    QPushButton* btAddDoc;
    QPushButton* btSupprDoc;
    QPushButton* btExtDoc;
    QPushButton* btDownload;
    QPushButton* CBVisu;
    QLabel* imgServer;
    QLabel* imgUpload;
    QLabel* imgDownload;
    QLabel* lbInfo;
    TBMDBGrid* DBGDoc;
    ui::DocumentPreview* Browser;
    db::Query* QDoc;
    db::UpdateSQL* upDoc;
    db::DataSource* DSDoc;

    static inline const QString NoPathText = QStringLiteral("Chemin de destination des fichiers non défini");
    static inline const QString NoFolderText =
        QStringLiteral("Dossier de destination inexistant !\r\n\r\nVeuillez sélectionner un dossier correct.");
    static inline const QString DoneText = QStringLiteral("Opération effectuée avec succès");
    static inline const QString InfoText =
        QStringLiteral("Les fichiers sont compressés et stockés sur le serveur.\r\nVous pouvez donc effacer les "
                       "originaux après leur enregistrement dans le logiciel.");
    // %1: LIBELLE_DOC
    static inline const QString DeleteText = QStringLiteral("Supprimer le document \"%1\" ?");
    static inline const QString MissingText = QStringLiteral("Le fichier \"%1\" est manquant !");
    // %1: the added file's name
    static inline const QString PackingText = QStringLiteral("Compression et chiffrement de \"%1\"...");
    static inline const QString ExtractingText = QStringLiteral("Extraction du document...");

protected:
    void hideEvent(QHideEvent* event) override;

private:
    enum class Transfer { None, Upload, Download };
    class Busy;

    bool ftpMode() const;
    bool checkPath() const;
    QString param(const QString& name) const;
    void showTransfer(Transfer transfer);
    // Runs the work as a job on a thread of its own, followed by a progress
    // window; false when it was cancelled, its failure raised.
    bool runStoreJob(const QString& text, const std::function<void()>& work);
    bool storedFileMissing() const;
    // Extracts the current row's document into the folder (a download first in FTP mode).
    void extractCurrent(const QString& folder);
    void downloadOrExtract(bool tellSuccess);
    QString askFolder();
    void addOne(const QString& fileName);
    void previewOff();
    void previewCurrent();
    void beforePost(db::DataSet& rows);
    void afterOpen(db::DataSet& rows);
    void calcFields(db::DataSet& rows);
    void ownerFolderForDownload() const;

    std::unique_ptr<QTemporaryDir> m_preview;
    bool m_previewing = false;
    bool m_listFtp = false;
};
