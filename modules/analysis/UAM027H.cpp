/*
 * Lists the dossiers of a chosen year and exports or prints them. The first showing starts the
 * update of the view's definition; its finished signal opens the years, and the selected year
 * opens its dossiers. An export gathers its input on the GUI thread, runs on a worker thread and
 * comes back through exportEndedOnGuiThread, which reports the outcome. The two queries share the
 * transaction trHilda, and updateButtons derives what the user may do from the state of the
 * update, the export and the year list. Closing cancels whatever still runs before the window
 * goes.
 */
#include "modules/analysis/UAM027H.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportRunner.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "modules/analysis/HildaDefinitionUpdate.h"
#include "platform/db/database.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QThread>
#include <QVBoxLayout>

namespace {

// Dossiers without a reference date are left out, as they would add a null year to the list.
const QString yearSql = QStringLiteral("select distinct extractyear(DATE_REFERENCE_DOSSIER) ANNEE from "
                                       "V_EXPORT_HILDA_JA where DATE_REFERENCE_DOSSIER is not null");

} // namespace

TFAM027H::TFAM027H(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM027H"));
    setWindowTitle(Caption);
    setFixedSize(569, 470);
    settings = HildaSettings::fromInstallation(Session::current().installation);

    const TFormKit kit(this);
    trHilda = kit.transaction(QStringLiteral("trHilda"));
    QAnnee = kit.query(QStringLiteral("QAnnee"), trHilda);
    QAnnee->setSql(yearSql);
    QAnnee->setFetchOnDemand(false);
    QDossiers = kit.query(QStringLiteral("QDossiers"), trHilda);
    QDossiers->setSql(hilda::Dossiers::YearSql);
    QDossiers->setReadOnly(true);
    // The number of dossiers shown comes from recordCount, so the whole result has to be fetched,
    // not just the rows the grid displays.
    QDossiers->setFetchOnDemand(false);
    DSDossiers = kit.dataSource(QStringLiteral("DSDossiers"), QDossiers);

    auto* picture = kit.label(this, QStringLiteral("imgHilda"), QString());
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(48, 48));
    auto* introduction = kit.label(
        this, QStringLiteral("lbIntro"),
        QStringLiteral(" L'exportation HILDA ne concerne pour l'instant que les informations de DJA prévisionnelles,\n"
                       " Il permet d'alimenter l' Observatoire à l'installation.\n\n"
                       " Reportez vous à l'aide de RUO et au dictionnaire métier HILDA pour obtenir plus "
                       "d'informations."));
    introduction->setWordWrap(true);
    auto* yearLabel = kit.label(this, QStringLiteral("lbAnnee"), QStringLiteral("Année à exporter :"));
    EdAnnee = own(new QComboBox(this));
    EdAnnee->setObjectName(QStringLiteral("EdAnnee"));
    lbInfo = kit.label(this, QStringLiteral("lbInfo"), QStringLiteral("-- dossiers à exporter"));
    lbVersion = kit.label(this, QStringLiteral("lbVersion"), QStringLiteral("Version export : "));
    lbVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    dbgDossiers = own(new TBMDBGrid(this));
    dbgDossiers->setObjectName(QStringLiteral("dbgDossiers"));
    dbgDossiers->SetReadOnly(true);
    dbgDossiers->setProperty(TRUOForm::RowsFixedProperty, true);
    dbgDossiers->SetDataSource(DSDossiers);
    struct Column {
        const char* field;
        const char* title;
        int characters;
    };
    for (const Column& column :
         {Column{"NUM_DJA", "N° Administratif", 18}, Column{"DATE_REFERENCE_DOSSIER", "Date de référence", 16},
          Column{"NOM_INDIV", "Individu", 30}}) {
        TDBGColumn* added = dbgDossiers->Columns().Add();
        added->setFieldName(QLatin1String(column.field));
        added->Title()->SetCaption(QString::fromUtf8(column.title));
        // Width in pixels: the advance of "0" times the characters wanted, plus 4. With a digit 7
        // pixels wide, 18 characters give 18 * 7 + 4 = 130.
        added->SetWidth(dbgDossiers->fontMetrics().horizontalAdvance(u'0') * column.characters + 4);
    }

    memInfo = own(new QPlainTextEdit(this));
    memInfo->setObjectName(QStringLiteral("memInfo"));
    memInfo->setReadOnly(true);

    InstallExport =
        kit.button(this, QStringLiteral("InstallExport"), QStringLiteral("Exporter les dossiers"), TFormKit::kNoImage);
    btPrintList =
        kit.button(this, QStringLiteral("btPrintList"), QStringLiteral("Imprimer la liste"), TFormKit::kNoImage);
    btPrintDet =
        kit.button(this, QStringLiteral("btPrintDet"), QStringLiteral("Imprimer le détail"), TFormKit::kNoImage);
    BtQuitter = kit.button(this, QStringLiteral("BtQuitter"), QStringLiteral("Fermer"), TFormKit::kNoImage);
    connect(InstallExport, &QPushButton::clicked, this, [this] { InstallExportClick(); });
    connect(btPrintList, &QPushButton::clicked, this, [this] { btPrintListClick(); });
    connect(btPrintDet, &QPushButton::clicked, this, [this] { btPrintDetClick(); });
    connect(BtQuitter, &QPushButton::clicked, this, [this] { reject(); });
    // A change of year counts only once the window has been shown and while no update is running,
    // since the view may be in the middle of being redefined.
    connect(EdAnnee, &QComboBox::currentIndexChanged, this, [this] {
        if (m_shown && !updating())
            openDossiers();
    });

    auto* top = new QHBoxLayout;
    top->addWidget(picture, 0, Qt::AlignTop);
    top->addWidget(introduction, 1);
    auto* yearRow = new QHBoxLayout;
    yearRow->addWidget(yearLabel);
    yearRow->addWidget(EdAnnee);
    yearRow->addSpacing(12);
    yearRow->addWidget(lbInfo);
    yearRow->addStretch(1);
    yearRow->addWidget(lbVersion);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(InstallExport);
    buttons->addWidget(btPrintList);
    buttons->addWidget(btPrintDet);
    buttons->addStretch(1);
    buttons->addWidget(BtQuitter);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(yearRow);
    layout->addWidget(dbgDossiers, 3);
    layout->addWidget(memInfo, 1);
    layout->addLayout(buttons);

    // A name typed without an extension gets .bz2, and a cancelled dialog gives an empty path,
    // which the caller takes as "do not save".
    chooseSavePath = [this](const QString& proposed) {
        QFileDialog dialog(this, QString(), proposed, QStringLiteral("Fichier compressé bz2 (*.bz2)"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("bz2"));
        dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    };
    updateButtons();
}

// The worker uses m_export through a raw pointer and writes to m_outcome, so it must have ended
// before the members are destroyed: cancel, wait, then delete the thread. This also covers a
// window destroyed without passing through done.
TFAM027H::~TFAM027H()
{
    if (m_export)
        m_export->cancel();
    if (m_exportThread) {
        m_exportThread->wait();
        delete m_exportThread;
    }
    m_update.reset();
}

// The previous year is chosen only if the current one is listed as well. With 2022, 2023, 2024 and
// the current year 2024 the result is 1, for 2023; with 2021, 2022, 2023 and the same current year
// it is 0, for 2021, although 2023 is there.
int TFAM027H::chooseYearIndex(const QList<int>& years, int currentYear)
{
    if (years.isEmpty())
        return -1;
    if (years.contains(currentYear)) {
        const int previous = static_cast<int>(years.indexOf(currentYear - 1));
        if (previous >= 0)
            return previous;
    }
    return 0;
}

bool TFAM027H::updating() const
{
    return m_update && m_update->running();
}

void TFAM027H::showEvent(QShowEvent* event)
{
    TRUOForm::showEvent(event);
    // Later showings, as after hiding the window, must not start the update again. The flag is set
    // before FormShow because the year box's handler tests it.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFAM027H::FormShow()
{
    db::Database* database = TFormKit::runDatabase();
    // The main connection's pending work ends here: the view may be redefined.
    // It lives beside the application's connection, in the same data module.
    QObject* owner = database->parent() ? database->parent() : database;
    // The search goes through the whole tree below owner, so a transaction of that name is found
    // at any depth; inactive ones are left as they are.
    for (db::Transaction* transaction : owner->findChildren<db::Transaction*>(QStringLiteral("DefaultTransac")))
        if (transaction->active())
            transaction->commit();
    m_update = std::make_unique<HildaDefinitionUpdate>(*database, settings, this);
    // Connected before the update starts, so that even an immediate end is noticed.
    connect(m_update.get(), &HildaDefinitionUpdate::finished, this, [this] {
        // Once closing has begun, the queries must not be opened again on a transaction that done
        // is about to end.
        if (m_closing)
            return;
        // The years come before the signal, so whoever waits for opened finds the lists filled.
        openYears();
        emit opened();
    });
    updateButtons();
    m_update->UpdateViewDefinition();
}

void TFAM027H::openYears()
{
    QList<int> years;
    trHilda->ensureStarted();
    // Closing first makes the query read the years afresh from the updated view.
    QAnnee->close();
    QAnnee->open();
    QAnnee->fetchAll();
    for (QAnnee->first(); !QAnnee->eof(); QAnnee->next())
        years << QAnnee->fieldByName(QStringLiteral("ANNEE"))->asInteger();
    {
        // Filling the box changes its index several times, and each change could run the dossier
        // query. The signals are held back and openDossiers is called once afterwards.
        const QSignalBlocker blocker(EdAnnee);
        EdAnnee->clear();
        // The text serves the export request and the attached integer the query parameter.
        for (const int year : years)
            EdAnnee->addItem(QString::number(year), year);
        EdAnnee->setCurrentIndex(chooseYearIndex(years, QDate::currentDate().year()));
    }
    openDossiers();
    memInfo->clear();
}

void TFAM027H::openDossiers()
{
    QDossiers->close();
    // An index of -1 means no year is listed: the query stays closed and the labels go back to
    // their empty state.
    if (EdAnnee->currentIndex() < 0) {
        lbInfo->setText(QStringLiteral("0 dossiers à exporter"));
        lbVersion->setText(QStringLiteral("Version export : "));
        updateButtons();
        return;
    }
    QDossiers->setParam(QStringLiteral("pANNEE"), EdAnnee->currentData().toInt());
    QDossiers->open();
    const auto title = [this](const char* field, const char* caption) {
        // A column the view lacks is passed over instead of stopping the display.
        if (db::Field* found = QDossiers->findField(QLatin1String(field)))
            found->setDisplayLabel(QString::fromUtf8(caption));
    };
    title("NUM_DJA", "N° Administratif");
    title("DATE_REFERENCE_DOSSIER", "Date de référence");
    title("NOM_INDIV", "Individu");
    QDossiers->fetchAll();
    lbInfo->setText(QStringLiteral("%1 dossiers à exporter").arg(QDossiers->recordCount()));
    QString version;
    if (QDossiers->recordCount() > 0) {
        // fetchAll may leave the cursor elsewhere, so it is put back on the first row, whose
        // version stands for the whole list. Without rows the label ends after its colon.
        QDossiers->first();
        if (db::Field* field = QDossiers->findField(QStringLiteral("VERSION_EXPORT")))
            version = field->asString();
    }
    lbVersion->setText(QStringLiteral("Version export : ") + version);
    updateButtons();
}

// To be called after every change of the thread, the update or the year list, since nothing here
// watches them. The year is locked during a job so that the list on screen stays the one being
// exported. BtQuitter is left alone: closing is possible at any moment and cancels the work.
void TFAM027H::updateButtons()
{
    const bool idle = !exporting() && !updating();
    const bool hasYear = EdAnnee->currentIndex() >= 0;
    InstallExport->setEnabled(idle && hasYear);
    btPrintList->setEnabled(idle && hasYear);
    btPrintDet->setEnabled(idle && hasYear);
    EdAnnee->setEnabled(idle);
}

void TFAM027H::InstallExportClick()
{
    // The method is public and can be called without the button, so the conditions are tested
    // again. A second run would replace m_export while the first thread still uses it.
    if (exporting() || EdAnnee->currentIndex() < 0)
        return;
    memInfo->clear();
    hilda::ExportRequest request;
    const Session& session = Session::current();
    request.resourcesFolder = session.resourcesFolder;
    request.departmentCode = session.departmentCode;
    request.year = EdAnnee->currentText();
    {
        TFormKit::CursorOverride hourglass;
        trHilda->ensureStarted();
        // The dossiers are read here, on the GUI thread and through trHilda, and travel to the job
        // inside the request.
        request.dossiers = hilda::Dossiers::read(*TFormKit::runDatabase(), *trHilda, EdAnnee->currentData().toInt());
    }
    request.configHost = settings.configHost;
    request.configPort = settings.configPort;
    request.configUser = settings.configUser;
    request.configPassword = settings.configPassword;
    request.configFtpTls = settings.configFtpTls;
    request.uploadPrefix = settings.uploadPrefix;
    request.uploadFtpTls = settings.uploadFtpTls;
    m_export = std::make_unique<hilda::ExportRun>();
    hilda::ExportRun* run = m_export.get();
    // The request is captured by value, so the job has its own copy whatever happens to the
    // widgets. The run pointer stays valid because m_export is reset only after the thread has
    // been waited for.
    m_exportThread = QThread::create([this, run, request] {
        m_outcome = run->run(request, [this](const QString& line) {
            // Widgets belong to the GUI thread, so each progress line is queued to it instead of
            // being written from the worker.
            QMetaObject::invokeMethod(
                this, [this, line] { memInfo->appendPlainText(line); }, Qt::QueuedConnection);
        });
    });
    connect(m_exportThread, &QThread::finished, this, &TFAM027H::exportEndedOnGuiThread, Qt::QueuedConnection);
    // exporting() looks at m_exportThread, which is set by now, so this call disables the buttons
    // before the job begins.
    updateButtons();
    m_exportThread->start();
}

// Reached from the thread's finished signal and directly from done. Whichever comes first clears
// m_exportThread, and the other returns at once. The wait also makes m_outcome complete before it
// is read.
void TFAM027H::exportEndedOnGuiThread()
{
    if (!m_exportThread)
        return;
    m_exportThread->wait();
    delete m_exportThread;
    // Cleared before the queued calls are delivered below: a pending finished call among them
    // would otherwise enter this method again.
    m_exportThread = nullptr;
    // The pane lines queued by the job come before what follows.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Copied because the next export writes to the same member, and the buttons are enabled again
    // before the messages appear.
    const hilda::ExportOutcome outcome = m_outcome;
    m_export.reset();
    updateButtons();
    if (m_closing) {
        emit exportEnded();
        return;
    }
    using Result = hilda::Uploader::Result;
    // A failed connection is looked at first, because the archive exists and can still be saved by
    // hand. Any other failure text comes next, then success; an outcome that is none of these ends
    // without a message.
    if (outcome.result == Result::ConnectionFailed) {
        if (ui::messages().confirm(QStringLiteral("Echec de connexion au serveur FTP.\nVoulez-vous sauvegarder le "
                                                  "fichier créé afin de l'envoyer par Mail?"))) {
            const QString target = chooseSavePath(outcome.archiveName);
            if (!target.isEmpty()) {
                // QFile::copy does not overwrite an existing file, so the target must go first.
                QFile::remove(target);
                if (!QFile::copy(outcome.archivePath, target))
                    ui::messages().error(QStringLiteral("Impossible de copier l'archive vers %1").arg(target));
            }
        }
    } else if (!outcome.failure.isEmpty()) {
        ui::messages().error(outcome.failure);
    } else if (outcome.result == Result::Done) {
        ui::messages().information(QStringLiteral("Export terminée avec succès !"));
    }
    emit exportEnded();
}

// Takes the path below the resources folder without its extension. The .fr3 template wins when
// both exist and is also the name passed on when neither does; .fr4 is used only when it stands
// alone. The window closes once the report has been requested.
void TFAM027H::printReport(const QString& id, const QString& file, const QString& caption)
{
    const QString base = QDir(Session::current().resourcesFolder).filePath(file);
    const QString templateFile =
        QFile::exists(base + QStringLiteral(".fr3")) || !QFile::exists(base + QStringLiteral(".fr4"))
        ? base + QStringLiteral(".fr3")
        : base + QStringLiteral(".fr4");
    TReportDispatch::instance().runner().CreateReport(id, templateFile, caption, QString(), QString(), QString(),
                                                      QString(), QString(), false, nullptr, false);
    accept();
}

void TFAM027H::btPrintListClick()
{
    printReport(QStringLiteral("ListHilda"),
                QStringLiteral("Tableaux de bord/HILDA/HILDA001 - Liste des dossiers exportés"),
                QStringLiteral("Liste HILDA"));
}

void TFAM027H::btPrintDetClick()
{
    printReport(QStringLiteral("DetailHilda"),
                QStringLiteral("Tableaux de bord/HILDA/HILDA002 - Détail des dossiers exportés"),
                QStringLiteral("Détail HILDA"));
}

// Accepting and rejecting both pass here. m_closing is set before the wait, so the end of the
// export shows no message and the end of the update opens no list. The wait holds the GUI thread
// until the job has ended.
void TFAM027H::done(int result)
{
    // A running export is cancelled first; its end closes nothing more.
    if (m_export) {
        m_closing = true;
        m_export->cancel();
        if (m_exportThread)
            m_exportThread->wait();
        // Called directly, since the queued finished signal cannot be delivered while this method
        // holds the event loop.
        exportEndedOnGuiThread();
    }
    m_closing = true;
    if (m_update)
        m_update->cancel();
    // Ends the transaction the two queries read in, which openYears or an export may have started.
    if (trHilda->active())
        trHilda->commit();
    TRUOForm::done(result);
}
