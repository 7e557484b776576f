/*
 * Lists the documents attached to one owner and moves their files between the user's folders, the
 * enciphered store and, when FTP is on, a server. InitDocPanel must come first: it sets the store
 * folder and the owner, then opens QDoc. Each row's NUM_DOC gives its stored file its name, so a
 * row is posted before its file is written. Adding and extracting go through runStoreJob inside a
 * Busy scope. The preview extracts the current document into a temporary folder held by m_preview,
 * and previewOff drops it before the list closes, a row is posted or the page is hidden.
 */
#include "modules/contacts/UfrmFiles.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/crypto/crypto_error.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/job/thread_job.h"
#include "platform/text/text_error.h"
#include "platform/ui/document_preview.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Names the calculated field of QDoc; the last row of kColumns repeats the same text and must
// change with it, or the size column loses its field.
const QString kSize = QStringLiteral("calc_SIZE");
// Counted in characters of the text, not in encoded bytes; beforePost enforces it.
constexpr int kObsLimit = 500;

struct DocColumn {
    const char* field;
    const char* title;
    int width;
    bool readOnly;
};

// The grid shows the columns in this order. The observation is the one column the user can edit.
constexpr DocColumn kColumns[] = {
    {"EXT_DOC", "Type", 30, true},          {"DATE_DOC", "Date", 90, true},    {"LIBELLE_DOC", "Nom", 147, true},
    {"OBS_DOC", "Observation", 264, false}, {"calc_SIZE", "Taille", 94, true},
};

QLabel* serverIcon(QWidget* parent, const char* name, QStyle::StandardPixmap pixmap)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setPixmap(parent->style()->standardIcon(pixmap).pixmap(16, 16));
    return label;
}

} // namespace

// Shows a transfer's icon and the hourglass for the time of one operation,
// the buttons disabled meanwhile; the idle state comes back however it ends.
class TfrmFiles::Busy {
public:
    // The events are processed here because the work that follows may hold the event loop: without
    // it the icon and the disabled look might not be drawn in time. User input is excluded so that
    // no click starts a second operation.
    Busy(TfrmFiles& frame, Transfer transfer) : m_frame(frame)
    {
        m_frame.showTransfer(transfer);
        m_frame.setEnabled(false);
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_frame.repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~Busy()
    {
        QApplication::restoreOverrideCursor();
        m_frame.setEnabled(true);
        m_frame.showTransfer(Transfer::None);
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    TfrmFiles& m_frame;
};

// The two choosers at the end are replaceable functions, so a caller can supply files or a folder
// without a dialog; an unset one counts as a cancelled choice.
TfrmFiles::TfrmFiles(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("frmFiles"));

    QDoc = new db::Query(this);
    QDoc->setObjectName(QStringLiteral("QDoc"));
    // This statement has no owner filter; InitDocPanel replaces it before it opens the query.
    QDoc->setSql(QStringList{QStringLiteral("select * from GEN_SUIVI_DOC"), QStringLiteral("order by DATE_DOC DESC")});
    upDoc = new db::UpdateSQL(this);
    upDoc->setObjectName(QStringLiteral("upDoc"));
    upDoc->setInsertSQL(QStringLiteral(
        "insert into GEN_SUIVI_DOC (NUM_DOC, NUM_SUIVI_DOC, NUM_INDIV_DOC, SEQ_INDIV_DOC, NUM_APPEL_DOC, LIBELLE_DOC, "
        "EXT_DOC, DATE_DOC, OBS_DOC) values (:NUM_DOC, :NUM_SUIVI_DOC, :NUM_INDIV_DOC, :SEQ_INDIV_DOC, "
        ":NUM_APPEL_DOC, :LIBELLE_DOC, :EXT_DOC, :DATE_DOC, :OBS_DOC)"));
    // OLD_NUM_DOC is the key before the change, so the row is still found if NUM_DOC itself is
    // edited.
    upDoc->setModifySQL(QStringLiteral(
        "update GEN_SUIVI_DOC set NUM_DOC = :NUM_DOC, NUM_SUIVI_DOC = :NUM_SUIVI_DOC, NUM_INDIV_DOC = :NUM_INDIV_DOC, "
        "SEQ_INDIV_DOC = :SEQ_INDIV_DOC, NUM_APPEL_DOC = :NUM_APPEL_DOC, LIBELLE_DOC = :LIBELLE_DOC, "
        "EXT_DOC = :EXT_DOC, DATE_DOC = :DATE_DOC, OBS_DOC = :OBS_DOC where NUM_DOC = :OLD_NUM_DOC"));
    upDoc->setDeleteSQL(QStringLiteral("delete from GEN_SUIVI_DOC where NUM_DOC = :OLD_NUM_DOC"));
    upDoc->setRefreshSQL(QStringLiteral("select * from GEN_SUIVI_DOC where NUM_DOC = :NUM_DOC"));
    QDoc->setUpdateObject(upDoc);
    QDoc->setCachedUpdates(true);
    // Applied at once: the host's save commits them, its cancel rolls them back.
    QDoc->setApplyEachChange(true);
    // The number comes from the generator, and addOne relies on having it after the post to name
    // the file.
    QDoc->setGenerator(QStringLiteral("NUM_DOC"), QStringLiteral("INC_NUM_DOC"));
    QDoc->addField(kSize, db::FieldType::Integer, 0, db::FieldKind::Calculated)
        ->setDisplayFormat(QStringLiteral("# ### ### Ko"));
    QDoc->events.onCalcFields = [this](db::DataSet& rows) { calcFields(rows); };
    QDoc->events.beforePost = [this](db::DataSet& rows) { beforePost(rows); };
    // The mode of the size column is read once per opening, not once per row.
    QDoc->events.beforeOpen = [this](db::DataSet&) { m_listFtp = ftpMode(); };
    QDoc->events.afterOpen = [this](db::DataSet& rows) { afterOpen(rows); };
    // Closing also happens when another owner is loaded, so the deciphered copy of the former
    // owner's document goes at that moment.
    QDoc->events.beforeClose = [this](db::DataSet&) { previewOff(); };
    // While the preview is on, it follows the user from row to row.
    QDoc->events.afterScroll = [this](db::DataSet&) {
        if (m_previewing)
            previewCurrent();
    };
    DSDoc = new db::DataSource(QDoc, this);
    DSDoc->setObjectName(QStringLiteral("DSDoc"));

    btAddDoc = new QPushButton(QStringLiteral("Ajouter"), this);
    btAddDoc->setObjectName(QStringLiteral("btAddDoc"));
    btSupprDoc = new QPushButton(QStringLiteral("Supprimer"), this);
    btSupprDoc->setObjectName(QStringLiteral("btSupprDoc"));
    btExtDoc = new QPushButton(QStringLiteral("Extraire et ouvrir..."), this);
    btExtDoc->setObjectName(QStringLiteral("btExtDoc"));
    btDownload = new QPushButton(QStringLiteral("Télécharger"), this);
    btDownload->setObjectName(QStringLiteral("btDownload"));
    imgServer = serverIcon(this, "imgServer", QStyle::SP_DriveNetIcon);
    imgUpload = serverIcon(this, "imgUpload", QStyle::SP_ArrowUp);
    imgDownload = serverIcon(this, "imgDownload", QStyle::SP_ArrowDown);
    imgUpload->hide();
    imgDownload->hide();
    CBVisu = new QPushButton(QStringLiteral("Visualiser"), this);
    CBVisu->setObjectName(QStringLiteral("CBVisu"));
    CBVisu->setCheckable(true);
    lbInfo = new QLabel(InfoText, this);
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    lbInfo->setWordWrap(true);

    DBGDoc = new TBMDBGrid(this);
    DBGDoc->setObjectName(QStringLiteral("DBGDoc"));
    const QColor buttonFace = palette().color(QPalette::Button);
    for (const DocColumn& column : kColumns) {
        TDBGColumn* added = DBGDoc->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        added->SetWidth(column.width);
        added->SetReadOnly(column.readOnly);
        // Grey marks the columns that cannot be edited. EXT_DOC keeps its own colour because its
        // cell is painted by the handler below.
        if (column.readOnly && qstrcmp(column.field, "EXT_DOC") != 0)
            added->setColor(buttonFace);
    }
    DBGDoc->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                      TCustomMDBGrid::DrawState) {
        if (column->FieldName().compare(QLatin1String("EXT_DOC"), Qt::CaseInsensitive) != 0)
            return;
        // Covers the cell first, so the extension's text does not show behind the icon; without an
        // extension or a main window the cell stays blank.
        canvas.fillRect(rect, column->Color());
        const QString extension = QDoc->fieldByName(QStringLiteral("EXT_DOC"))->asString();
        TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
        if (extension.isEmpty() || !main)
            return;
        QString typeName;
        const QIcon icon = main->systemIcon(main->GetIconIndex(extension, 0, typeName));
        // The icon is centred across the cell and shrinks with a low row: in a cell 30 wide and 20
        // high it is 16 wide and starts 7 from the left, and at a height of 12 it is 12 wide and
        // starts at 9.
        const int side = qMin(16, rect.height());
        icon.paint(&canvas, QRect(rect.left() + (rect.width() - side) / 2, rect.top(), side, side));
    };
    DBGDoc->SetDataSource(DSDoc);

    Browser = new ui::DocumentPreview(this);

    connect(btAddDoc, &QPushButton::clicked, this, [this] { btAddDocClick(); });
    connect(btSupprDoc, &QPushButton::clicked, this, [this] { btSupprDocClick(); });
    connect(btExtDoc, &QPushButton::clicked, this, [this] { btExtDocClick(); });
    connect(btDownload, &QPushButton::clicked, this, [this] { btDownloadClick(); });
    connect(CBVisu, &QPushButton::clicked, this, [this] { CBVisuClick(); });

    auto* buttons = new QHBoxLayout;
    for (QWidget* widget : {static_cast<QWidget*>(btAddDoc), static_cast<QWidget*>(btSupprDoc),
                            static_cast<QWidget*>(btExtDoc), static_cast<QWidget*>(btDownload)})
        buttons->addWidget(widget);
    buttons->addStretch(1);
    buttons->addWidget(imgServer);
    buttons->addWidget(imgUpload);
    buttons->addWidget(imgDownload);
    auto* listPart = new QWidget(this);
    auto* listLayout = new QVBoxLayout(listPart);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addLayout(buttons);
    listLayout->addWidget(DBGDoc, 1);
    listLayout->addWidget(lbInfo);
    auto* toggleRow = new QHBoxLayout;
    toggleRow->addWidget(CBVisu);
    toggleRow->addStretch(1);
    listLayout->addLayout(toggleRow);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(listPart);
    splitter->addWidget(Browser);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    chooseFiles = [this] {
        return QFileDialog::getOpenFileNames(
            this, QStringLiteral("Charger le document en base de données"), QString(),
            QStringLiteral("Tous fichiers (*.*);;documents Word (*.doc);;documents Excel (*.xls)"));
    };
    chooseFolder = [this] {
        QFileDialog dialog(this, QStringLiteral("Extraction..."));
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        dialog.setLabelText(QFileDialog::LookIn, QStringLiteral("Indiquez le dossier ou RUO doit extraire le fichier"));
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
}

// QDoc is a child object, destroyed after this class's own members. Its handlers capture this, so
// they are removed first; otherwise its closing would call previewOff on members already gone.
TfrmFiles::~TfrmFiles()
{
    QDoc->events = {};
}

QString TfrmFiles::storedName(qint64 number)
{
    return TGlobalFunction::FileFormat(number) + QStringLiteral(".crypt");
}

QString TfrmFiles::storedPath(qint64 number) const
{
    return mFilePath + storedName(number);
}

// Rounds to the nearest kilobyte with halves to even: 1536 bytes are 1.5 and give 2, 2560 bytes
// are 2.5 and also give 2, and 512 bytes give 0. A negative size stands for a missing file and
// gives 0.
int TfrmFiles::sizeInKilobytes(qint64 bytes)
{
    if (bytes < 0)
        return 0;
    return int(std::nearbyint(double(bytes) / 1024.0)); // the default rounding takes halves to even
}

// Zero or a negative number becomes an empty value, for which the other overload opens no list.
void TfrmFiles::InitDocPanel(const QString& mFolder, const QString& mOwnerField, int mNumber,
                             db::Transaction& mTransaction)
{
    InitDocPanel(mFolder, mOwnerField, mNumber > 0 ? QString::number(mNumber) : QString(), mTransaction);
}

void TfrmFiles::InitDocPanel(const QString& path, const QString& fieldName, const QString& fieldValue,
                             db::Transaction& transaction)
{
    // The owner column goes into the statement: only the store's own three are taken.
    static const QStringList owners = {QStringLiteral("NUM_INDIV_DOC"), QStringLiteral("NUM_APPEL_DOC"),
                                       QStringLiteral("NUM_SUIVI_DOC")};
    // The test comes before any member is set, so a refused column leaves the panel on its former
    // owner. Case is ignored.
    if (!owners.contains(fieldName, Qt::CaseInsensitive))
        throw text::TextError(QStringLiteral("Colonne propriétaire de documents inconnue : %1").arg(fieldName));
    mFilePath = path;
    mFieldName = fieldName;
    mFieldValue = fieldValue;
    if (mFieldValue.isEmpty())
        return;
    if (QDoc->isEditing())
        QDoc->post();
    // The query is closed before its database, transaction and statement change.
    QDoc->close();
    QDoc->setDatabase(transaction.database());
    QDoc->setTransaction(&transaction);
    // The value is bound.
    QDoc->setSql(QStringList{QStringLiteral("select * from GEN_SUIVI_DOC"),
                             QStringLiteral("where ") + mFieldName + QStringLiteral("=:PVALUE"),
                             QStringLiteral("order by DATE_DOC DESC")});
    // Text that is not a number is bound as 0.
    QDoc->setParam(QStringLiteral("PVALUE"), mFieldValue.toLongLong());
    QDoc->open();
}

// Without GlobalFunction every parameter reads as empty, so ftpMode answers false.
QString TfrmFiles::param(const QString& name) const
{
    return GlobalFunction ? GlobalFunction->GetParam(name) : QString();
}

// Read again at each call, whereas m_listFtp keeps the answer from the last opening for the rows
// of the list. Spaces and case do not count: " oui " turns FTP on.
bool TfrmFiles::ftpMode() const
{
    return param(QStringLiteral("FTP_ACTIF")).trimmed().toUpper() == QLatin1String("OUI");
}

// Reports the missing folder itself, so a caller has just to return on false.
bool TfrmFiles::checkPath() const
{
    if (!mFilePath.isEmpty())
        return true;
    ui::messages().error(NoPathText);
    return false;
}

// One of the three icons is visible at a time; the plain server icon stands for idle.
void TfrmFiles::showTransfer(Transfer transfer)
{
    imgServer->setVisible(transfer == Transfer::None);
    imgUpload->setVisible(transfer == Transfer::Upload);
    imgDownload->setVisible(transfer == Transfer::Download);
}

QString TfrmFiles::previewFolder() const
{
    return m_preview ? m_preview->path() : QString();
}

// In FTP mode the file is expected on the server, so the local folder proves nothing and the
// answer is false. Otherwise either name will do, enciphered or plain, since a file may still be
// waiting to be enciphered. The warning is given here, not by the caller.
bool TfrmFiles::storedFileMissing() const
{
    if (ftpMode())
        return false;
    const qint64 number = QDoc->fieldByName(QStringLiteral("NUM_DOC"))->asLargeInt();
    const QString plain = mFilePath + TGlobalFunction::FileFormat(number);
    if (QFile::exists(plain + QStringLiteral(".crypt")) || QFile::exists(plain))
        return false;
    ui::messages().warning(MissingText.arg(QDoc->fieldByName(QStringLiteral("LIBELLE_DOC"))->asString()));
    return true;
}

void TfrmFiles::ownerFolderForDownload() const
{
    // A workstation that never stored a document of this owner kind has no folder to receive it.
    QDir().mkpath(mFilePath);
}

// Returns true when the work finished and nobody asked to cancel, false after a cancel, and
// rethrows the work's own error. It returns once the job has ended, so the work may refer to the
// caller's local variables.
bool TfrmFiles::runStoreJob(const QString& text, const std::function<void()>& work)
{
    job::ThreadJob storing([work](job::Progress&) { work(); });
    storing.setText(text);
    auto* dialog = ui::JobProgressDialog::follow(&storing, text, this);
    dialog->setObjectName(QStringLiteral("storeProgress"));
    if (onJobStarted)
        onJobStarted(storing);
    if (!storing.exec()) {
        if (storing.status() == job::Job::Status::Cancelled)
            return false;
        storing.rethrowError();
    }
    // The work is given no progress object and cannot notice a cancel by itself. A request made
    // while it ran is therefore seen here, even though the work went to its end.
    return !storing.cancelRequested();
}

// The number, folder and store are copied before the job starts, so the work touches neither QDoc
// nor a widget. In FTP mode the enciphered file is first brought into the store under its usual
// name, where ExtractFile looks for it.
void TfrmFiles::extractCurrent(const QString& folder)
{
    const qint64 number = QDoc->fieldByName(QStringLiteral("NUM_DOC"))->asLargeInt();
    TGlobalFunction* functions = GlobalFunction;
    const QString store = mFilePath;
    const auto extract = [functions, folder, store, number] { functions->ExtractFile(folder, store, number); };
    if (!ftpMode()) {
        runStoreJob(ExtractingText, extract);
        return;
    }
    ownerFolderForDownload();
    const QString local = storedPath(number);
    GlobalFunction->DownloadFtpFile(local, param(QStringLiteral("FTP_HOST")), param(QStringLiteral("FTP_BASE")),
                                    param(QStringLiteral("FTP_USER")), param(QStringLiteral("FTP_PASS")));
    try {
        runStoreJob(ExtractingText, extract);
    } catch (...) {
        // The downloaded file was needed for this extraction alone, so it is removed on failure
        // here and on success below.
        QFile::remove(local);
        throw;
    }
    QFile::remove(local);
}

// Gives an empty text both for a cancelled choice and for a path that is not an existing folder;
// the second also gets a warning.
QString TfrmFiles::askFolder()
{
    const QString folder = chooseFolder ? chooseFolder() : QString();
    if (folder.isEmpty())
        return {};
    if (!QFileInfo(folder).isDir()) {
        ui::messages().warning(NoFolderText);
        return {};
    }
    return folder;
}

// Shared by the two buttons, which differ in the closing message. Conditions that make the
// operation pointless are tested before the user is asked for a folder.
void TfrmFiles::downloadOrExtract(bool tellSuccess)
{
    if (!checkPath() || !QDoc->active() || QDoc->isEmpty())
        return;
    const QString folder = askFolder();
    if (folder.isEmpty() || storedFileMissing())
        return;
    {
        // The inner scope ends before the message, so the cursor and the buttons are back to
        // normal while it shows.
        Busy busy(*this, Transfer::Download);
        extractCurrent(folder);
    }
    if (tellSuccess)
        ui::messages().information(DoneText);
}

void TfrmFiles::btDownloadClick()
{
    downloadOrExtract(true);
}

void TfrmFiles::btExtDocClick()
{
    downloadOrExtract(false);
}

// The files are added one by one. An error on one stops the loop: those before it stay, those
// after it are not tried.
void TfrmFiles::btAddDocClick()
{
    if (!checkPath() || !QDoc->active())
        return;
    const QStringList files = chooseFiles ? chooseFiles() : QStringList();
    for (const QString& file : files)
        addOne(file);
}

// The row is posted first because its number names the file; then the file is packed, its
// encipherment checked and, in FTP mode, the result uploaded. A later failure therefore has to
// undo a row that already exists.
void TfrmFiles::addOne(const QString& fileName)
{
    previewOff();
    const QFileInfo info(fileName);
    QDoc->append();
    QDoc->fieldByName(QStringLiteral("LIBELLE_DOC"))->setValue(info.fileName());
    // Keeps the last suffix with its dot: "plan.tar.gz" gives ".gz", and a name without a suffix
    // gives an empty text.
    QDoc->fieldByName(QStringLiteral("EXT_DOC"))
        ->setValue(info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix());
    QDoc->fieldByName(QStringLiteral("DATE_DOC"))->setValue(QDateTime::currentDateTime());
    QDoc->post();
    // Taken now, as the clean-up below needs the number even if the list has moved to another row.
    const qint64 number = QDoc->fieldByName(QStringLiteral("NUM_DOC"))->asLargeInt();
    const bool ftp = ftpMode();
    Busy busy(*this, Transfer::Upload);
    // In FTP mode the server holds the only copy: a document that does not
    // reach it enciphered leaves neither its row nor a local file behind.
    // Locally a plain archive stays, enciphered the next time the list opens.
    const auto dropInFtpMode = [&] {
        if (!ftp)
            return;
        // The failure may come before or after the encipherment, so both possible names are
        // removed.
        QFile::remove(mFilePath + TGlobalFunction::FileFormat(number));
        QFile::remove(storedPath(number));
        if (QDoc->locate(QStringLiteral("NUM_DOC"), number))
            QDoc->remove();
    };
    QString stored;
    TGlobalFunction* functions = GlobalFunction;
    const QString store = mFilePath;
    bool packed = false;
    try {
        // stored is captured by reference so the work can hand back the name LoadFile gives; this
        // holds because runStoreJob waits for the end of the job.
        packed = runStoreJob(PackingText.arg(info.fileName()), [functions, fileName, store, number, &stored] {
            stored = functions->LoadFile(fileName, store, number);
        });
    } catch (...) {
        dropInFtpMode();
        throw;
    }
    if (!packed) {
        // Cancelled: the document goes as if it had never been added.
        QFile::remove(mFilePath + TGlobalFunction::FileFormat(number));
        QFile::remove(storedPath(number));
        if (QDoc->locate(QStringLiteral("NUM_DOC"), number))
            QDoc->remove();
        return;
    }
    // The ending of the returned name is the sign that the file was enciphered. Without it nothing
    // is uploaded and the user gets an error; in local mode the row and its plain file remain.
    if (!stored.endsWith(QLatin1String(".crypt"))) {
        dropInFtpMode();
        throw crypto::CryptoError(QStringLiteral("Le document \"%1\" n'a pas pu être chiffré (fichier \"%2\").")
                                      .arg(info.fileName(), QFileInfo(stored).fileName()));
    }
    if (!ftp)
        return;
    try {
        GlobalFunction->UploadFtpFile(stored, param(QStringLiteral("FTP_HOST")), param(QStringLiteral("FTP_BASE")),
                                      param(QStringLiteral("FTP_USER")), param(QStringLiteral("FTP_PASS")));
    } catch (...) {
        // The row goes too, since it would otherwise list a document that the server does not
        // have. The error is passed on after the clean-up.
        dropInFtpMode();
        throw;
    }
}

// The file is dealt with before the row, as its name is built from the current record's number. An
// exception from the server call leaves the row in the list.
void TfrmFiles::btSupprDocClick()
{
    if (!checkPath() || !QDoc->active() || QDoc->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteText.arg(QDoc->fieldByName(QStringLiteral("LIBELLE_DOC"))->asString())))
        return;
    previewOff();
    const QString stored = storedPath(QDoc->fieldByName(QStringLiteral("NUM_DOC"))->asLargeInt());
    if (ftpMode())
        GlobalFunction->DeleteFtpFile(stored, param(QStringLiteral("FTP_HOST")), param(QStringLiteral("FTP_BASE")),
                                      param(QStringLiteral("FTP_USER")), param(QStringLiteral("FTP_PASS")));
    else
        QFile::remove(stored);
    QDoc->remove();
}

// The button has already switched when this runs. If there is nothing to show it is released
// again, which starts no second call because setChecked does not emit clicked.
void TfrmFiles::CBVisuClick()
{
    if (!CBVisu->isChecked()) {
        previewOff();
        return;
    }
    if (!checkPath() || !QDoc->active() || QDoc->isEmpty()) {
        CBVisu->setChecked(false);
        return;
    }
    m_previewing = true;
    previewCurrent();
}

// The browser lets go of the file before the reset deletes the folder holding it. Calling this
// with no preview open changes nothing, so the other methods call it without a test.
void TfrmFiles::previewOff()
{
    m_previewing = false;
    CBVisu->setChecked(false);
    Browser->clear();
    m_preview.reset();
}

// Rebuilds the preview from nothing for the current row. When it returns early m_previewing stays
// on, so the next row reached is tried again.
void TfrmFiles::previewCurrent()
{
    Browser->clear();
    m_preview.reset();
    // A record being added or edited is skipped; during an append, for instance, its file does not
    // exist yet.
    if (!QDoc->active() || QDoc->isEmpty() || QDoc->isEditing())
        return;
    if (storedFileMissing())
        return;
    // A private folder (owner only) that goes with the preview: the
    // deciphered copy never stays in the shared temporary folder.
    auto folder = std::make_unique<QTemporaryDir>();
    // Tested before anything is extracted, as an invalid temporary folder has no usable path for
    // the deciphered copy.
    if (!folder->isValid())
        throw text::TextError(
            QStringLiteral("Dossier temporaire de visualisation impossible à créer : %1").arg(folder->errorString()));
    QFile::setPermissions(folder->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    {
        // While this runs, the folder belongs to the local pointer: if the extraction throws, the
        // folder and whatever was written in it are deleted.
        Busy busy(*this, Transfer::Download);
        extractCurrent(folder->path());
    }
    // The folder was created empty, so what it holds now came from the extraction, and its first
    // file is the document to show.
    const QStringList written = QDir(folder->path()).entryList(QDir::Files | QDir::NoDotAndDotDot);
    // m_preview takes the folder before the file is shown, so the file lives as long as the
    // preview does.
    m_preview = std::move(folder);
    if (!written.isEmpty())
        Browser->showFile(QDir(m_preview->path()).filePath(written.first()));
}

// Runs for a new document as well as for an edited observation. An exception here prevents the
// post: 500 characters pass, 501 are refused with both counts in the message.
void TfrmFiles::beforePost(db::DataSet& rows)
{
    previewOff();
    const QString observation = rows.fieldByName(QStringLiteral("OBS_DOC"))->asString();
    if (observation.size() > kObsLimit)
        throw text::TextError(
            QStringLiteral("Observation : %1 caractères saisis, %2 au plus").arg(observation.size()).arg(kObsLimit));
    // The owner is written here, which is why addOne does not set it.
    if (!mFieldName.isEmpty())
        rows.fieldByName(mFieldName)->setValue(mFieldValue.toLongLong());
    // A document tied to a person also needs the second part of the key, set to 0; for the other
    // owners it is left alone.
    if (!rows.fieldByName(QStringLiteral("NUM_INDIV_DOC"))->isNull())
        rows.fieldByName(QStringLiteral("SEQ_INDIV_DOC"))->setValue(0);
}

// Enciphers the plain files still in the store, such as one whose encipherment failed when it was
// added. Skipped in FTP mode, without a folder or without GlobalFunction.
void TfrmFiles::afterOpen(db::DataSet& rows)
{
    if (m_listFtp || mFilePath.isEmpty() || !GlobalFunction)
        return;
    // Keeps the grid from following the walk through the rows; the list is then put back on its
    // first row before the display resumes.
    rows.disableControls();
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString plain =
            mFilePath + TGlobalFunction::FileFormat(rows.fieldByName(QStringLiteral("NUM_DOC"))->asLargeInt());
        // The plain file is deleted only once CryptFile reports success; after a failure it stays
        // and is tried again at the next opening.
        if (QFile::exists(plain) && GlobalFunction->CryptFile(plain)) {
            QFile::remove(plain);
        }
    }
    rows.first();
    rows.enableControls();
}

// In FTP mode or without a folder the size is unknown and left empty, which differs from the 0
// shown for a missing local file. It uses m_listFtp because this runs for each row.
void TfrmFiles::calcFields(db::DataSet& rows)
{
    db::Field* size = rows.fieldByName(kSize);
    if (mFilePath.isEmpty() || m_listFtp) {
        size->clear();
        return;
    }
    const QFileInfo stored(storedPath(rows.fieldByName(QStringLiteral("NUM_DOC"))->asLargeInt()));
    size->setValue(sizeInKilobytes(stored.exists() ? stored.size() : -1));
}

void TfrmFiles::hideEvent(QHideEvent* event)
{
    // Leaving the page or closing the host takes the deciphered copy away.
    if (!event->spontaneous())
        previewOff();
    QFrame::hideEvent(event);
}
