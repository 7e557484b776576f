/*
 * Exports the accounting lines of one document type to a CSV file. FormShow fills the type list
 * and the default ranges; btExporterClick copies the controls into a Selection, asks for a file
 * name and gives both to a ConnectionJob. The job calls writeExport, which turns the Selection
 * into a statement with its values and passes every fetched row through rowTexts to the CSV
 * writer. The functions on that path are static and read no widget, so the job works on copies
 * alone. exportEnded gives the button back and reports the result.
 */
#include "modules/sales/UAM002D.h"

#include "core/framework/UFormKit.h"
#include "platform/db/connection_job.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/job/progress.h"
#include "platform/text/text_error.h"
#include "platform/ui/job_progress_dialog.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

QDateEdit* dateBox(QWidget* parent, const QString& name)
{
    auto* box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setCalendarPopup(true);
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return box;
}

QLineEdit* numberBox(QWidget* parent, const QString& name)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    return box;
}

// The text is trimmed for the conversion, while the message quotes it as typed. An empty box,
// "12a" and "3000000000", which exceeds an int, all raise.
int wholeNumber(const QLineEdit* box, const QString& what)
{
    bool whole = false;
    const int value = box->text().trimmed().toInt(&whole);
    if (!whole)
        throw std::runtime_error(
            QStringLiteral("'%1' n'est pas une valeur entière valide pour %2.").arg(box->text(), what).toStdString());
    return value;
}

// ISO-8859-1 holds the first 256 code points exactly.
int firstOutsideLatin1(const QString& value)
{
    // The test runs on UTF-16 units: a character beyond the basic plane is stored as surrogates
    // from 0xD800 up, so it is caught too. "é" (0xE9) passes, "€" (0x20AC) is reported by its
    // index.
    for (qsizetype index = 0; index < value.size(); ++index)
        if (value.at(index).unicode() > 0xFF)
            return int(index);
    return -1;
}

// dd/mm/yyyy, built by hand: a format string is parsed again at every call,
// which shows on an export of a hundred thousand dates.
QString dateText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    const int year = date.year();
    if (year < 1000 || year > 9999)
        return date.toString(QStringLiteral("dd/MM/yyyy"));
    const int day = date.day();
    const int month = date.month();
    const QChar text[10] = {QChar(u'0' + day / 10),    QChar(u'0' + day % 10),        QChar(u'/'),
                            QChar(u'0' + month / 10),  QChar(u'0' + month % 10),      QChar(u'/'),
                            QChar(u'0' + year / 1000), QChar(u'0' + year / 100 % 10), QChar(u'0' + year / 10 % 10),
                            QChar(u'0' + year % 10)};
    return QString(text, 10);
}

} // namespace

TFAM002D::TFAM002D(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM002D"));
    setWindowTitle(CaptionText);
    const TFormKit kit(this);
    trRead = kit.transaction(QStringLiteral("trRead"));
    // rec_version lets a statement read the last committed version of a row that another
    // transaction is changing; read makes the transaction read-only.
    trRead->setParams({QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
    QType = kit.query(QStringLiteral("QType"), trRead);
    QType->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from REF_FAC_TYP"),
                              QStringLiteral("order by ORDER_TYP")});

    cbType = new QComboBox(this);
    cbType->setObjectName(QStringLiteral("cbType"));
    connect(cbType, &QComboBox::currentIndexChanged, this, [this] { cbTypeChange(); });

    gbRange = new QGroupBox(QStringLiteral(" Export basé sur "), this);
    gbRange->setObjectName(QStringLiteral("gbRange"));
    rbDate = new QRadioButton(QStringLiteral("Plage de date :"), gbRange);
    rbDate->setObjectName(QStringLiteral("rbDate"));
    rbNum = new QRadioButton(QStringLiteral("Plage de n° :"), gbRange);
    rbNum->setObjectName(QStringLiteral("rbNum"));
    dtDebut = dateBox(gbRange, QStringLiteral("dtDebut"));
    dtFin = dateBox(gbRange, QStringLiteral("dtFin"));
    edNumDebut = numberBox(gbRange, QStringLiteral("edNumDebut"));
    edNumFin = numberBox(gbRange, QStringLiteral("edNumFin"));
    // Checked before toggled is connected, so the constructor has to call rbRangeClick itself at
    // its end to hide the number boxes.
    rbDate->setChecked(true);
    // Listening to rbDate is enough: the two radio buttons share a parent and exclude each other,
    // so choosing rbNum also toggles rbDate.
    connect(rbDate, &QRadioButton::toggled, this, [this] { rbRangeClick(); });

    auto* range = new QFormLayout(gbRange);
    auto* dates = new QHBoxLayout;
    dates->addWidget(dtDebut);
    dates->addWidget(dtFin);
    range->addRow(rbDate, dates);
    auto* numbers = new QHBoxLayout;
    numbers->addWidget(edNumDebut);
    numbers->addWidget(edNumFin);
    range->addRow(rbNum, numbers);

    btFermer = kit.button(this, QStringLiteral("btFermer"), QStringLiteral("&Fermer"), 121);
    btExporter = kit.button(this, QStringLiteral("btExporter"), QStringLiteral("&Exporter"), 120);
    connect(btFermer, &QPushButton::clicked, this, &QDialog::reject);
    connect(btExporter, &QPushButton::clicked, this, [this] { btExporterClick(); });

    auto* layout = new QVBoxLayout(this);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(QStringLiteral("Type à exporter : "), this));
    typeRow->addWidget(cbType, 1);
    layout->addLayout(typeRow);
    layout->addWidget(gbRange);
    layout->addStretch(1);
    layout->addLayout(TFormKit::buttonRow({btFermer, btExporter}));
    resize(420, 220);

    chooseFile = [this] { return askFile(); };
    rbRangeClick();
    cbTypeChange();
}

TFAM002D::~TFAM002D()
{
    // A running export stops with its window; its temporary file goes with it.
    if (m_job && m_job->isRunning()) {
        // Cancelling is a request that writeExport notices at its next checkCancelled. The wait
        // keeps the window from going away under a job that is still running.
        m_job->requestCancel();
        m_job->waitForFinished();
    }
}

db::ConnectionJob* TFAM002D::exportJob() const
{
    return m_job;
}

void TFAM002D::FormShow()
{
    const QDate today = QDate::currentDate();
    // The default range is the whole current month: on 10 February 2024 it runs from 01/02/2024 to
    // 29/02/2024.
    dtDebut->setDate(QDate(today.year(), today.month(), 1));
    dtFin->setDate(QDate(today.year(), today.month(), today.daysInMonth()));

    trRead->ensureStarted();
    cbType->clear();
    QType->close();
    QType->open();
    // NUM_TYP travels as the item's data; chosenSelection reads it back from there, so the caption
    // is free to change.
    for (QType->first(); !QType->eof(); QType->next())
        cbType->addItem(QType->fieldByName(QStringLiteral("LIB_TYP"))->asString(),
                        QType->fieldByName(QStringLiteral("NUM_TYP"))->asInteger());
    // A combo box selects the first item added to it when empty. Going back to -1 makes the user
    // choose a type and keeps the export button off until then.
    cbType->setCurrentIndex(-1);

    // An aggregate without grouping returns one row even on an empty table, so the field is read
    // without testing for the end.
    db::Query highest(trRead->database(), trRead);
    highest.setSql(QStringList{QStringLiteral("select MAX(NUM_COM) NUM_FIN"), QStringLiteral("from fac_commande")});
    highest.open();
    edNumDebut->clear();
    edNumFin->setText(highest.fieldByName(QStringLiteral("NUM_FIN"))->asString());
    highest.close();
    trRead->commit();
    cbTypeChange();
}

void TFAM002D::cbTypeChange()
{
    // The second condition keeps a change of type during an export from enabling the button again.
    // exportEnded calls this to restore it.
    btExporter->setEnabled(cbType->currentIndex() >= 0 && (!m_job || !m_job->isRunning()));
}

void TFAM002D::rbRangeClick()
{
    const bool byDate = rbDate->isChecked();
    // The radio buttons stay visible, so the other range remains within reach, and a hidden box
    // keeps its value.
    dtDebut->setVisible(byDate);
    dtFin->setVisible(byDate);
    edNumDebut->setVisible(!byDate);
    edNumFin->setVisible(!byDate);
}

TFAM002D::Selection TFAM002D::chosenSelection() const
{
    Selection selection;
    selection.type = cbType->currentData().toInt();
    selection.byDate = rbDate->isChecked();
    // Only the chosen range is read: a wrong number left in a hidden box does not block an export
    // by date.
    if (selection.byDate) {
        selection.dateFrom = dtDebut->date();
        selection.dateTo = dtFin->date();
    } else {
        selection.numberFrom = wholeNumber(edNumDebut, QStringLiteral("le premier numéro"));
        selection.numberTo = wholeNumber(edNumFin, QStringLiteral("le dernier numéro"));
    }
    return selection;
}

// Only column names from constants enter the text; the chosen values are bound to the three
// question marks, in the order selectionValues gives them: type, start, end. Type 3 with numbers
// 100 to 200 gives {3, 100, 200}. Both ends are included, and a reversed range, 200 to 100,
// selects nothing. RANG_LIGNE orders the lines within a document without being exported.
QString TFAM002D::selectionSql(const Selection& selection)
{
    return QStringLiteral("select %1 from V_EXPORT_COMPTA_FAC where NUM_TYP_COM = ? and %2 between ? and ? "
                          "order by NUM_COM, RANG_LIGNE, COMPTE")
        .arg(Columns.join(QStringLiteral(", ")),
             selection.byDate ? QStringLiteral("DATECR") : QStringLiteral("NUM_COM"));
}

QVariantList TFAM002D::selectionValues(const Selection& selection)
{
    if (selection.byDate)
        return {selection.type, selection.dateFrom, selection.dateTo};
    return {selection.type, selection.numberFrom, selection.numberTo};
}

text::CsvWriter::Options TFAM002D::csvOptions()
{
    text::CsvWriter::Options options;
    // A comma can separate the fields because valueText writes decimals with a point: 1234.5 needs
    // no quotes. The Latin1 encoding goes with the check in rowTexts; changing one means changing
    // the other.
    options.separator = u',';
    options.quoting = text::CsvWriter::Quoting::WhenNeeded;
    options.encoding = text::CsvWriter::Encoding::Latin1;
    options.lineEnd = text::CsvWriter::LineEnd::CrLf;
    return options;
}

QString TFAM002D::valueText(const QVariant& value)
{
    // Tested first, because a null number would convert to 0 and come out as an amount instead of
    // an empty field.
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
    // The C locale gives the same text whatever the user's settings, and the shortest form adds no
    // zeros: 1234.50 is written 1234.5 and 12.0 is written 12.
    case QMetaType::Float: return QLocale::c().toString(value.toDouble(), 'f', QLocale::FloatingPointShortest);
    default: return value.toString();
    }
}

QStringList TFAM002D::rowTexts(const QVariantList& values)
{
    QStringList row;
    for (int column = 0; column < values.size(); ++column) {
        row << valueText(values.at(column));
        // The check is made on the converted text, the one that goes to the file. A character that
        // does not fit stops the whole export instead of being replaced, and the message gives the
        // PIECE value so that the user can find the document.
        if (firstOutsideLatin1(row.last()) >= 0)
            throw text::TextError(
                QStringLiteral("Export impossible : la pièce \"%1\" porte dans la colonne %2 un caractère que le "
                               "fichier (ISO-8859-1) ne peut contenir : « %3 ».")
                    .arg(valueText(values.value(int(Columns.indexOf(QStringLiteral("PIECE"))))), Columns.value(column),
                         row.last()));
    }
    return row;
}

int TFAM002D::writeExport(db::Database& database, const Selection& selection, const QString& fileName,
                          job::Progress* progress)
{
    // QSaveFile writes beside the target and renames once committed; left
    // uncommitted, on any exception, it removes what it wrote.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw text::TextError(
            QStringLiteral("Impossible de créer le fichier %1 : %2").arg(fileName, file.errorString()));

    db::Transaction transaction(&database);
    // concurrency gives a snapshot: all rows come from one state of the database, even if
    // documents are committed during a long export.
    transaction.setParams({QStringLiteral("concurrency"), QStringLiteral("nowait"), QStringLiteral("read")});
    transaction.setDefaultAction(db::EndAction::Rollback);
    transaction.start();
    db::Statement statement(&database, &transaction);
    statement.prepare(selectionSql(selection));
    const QVariantList bound = selectionValues(selection);
    for (int index = 0; index < bound.size(); ++index)
        statement.setParam(index, bound.at(index));
    statement.execute();

    text::CsvWriter writer(file, csvOptions());
    // Written before the first fetch, so a selection without rows still produces a file, holding
    // the header alone.
    writer.writeHeader(Columns);
    QVariantList values;
    int rows = 0;
    while (statement.fetch()) {
        if (progress)
            progress->checkCancelled();
        values.clear();
        // The select list is built from Columns, so the same index serves the statement, the
        // header and the messages of rowTexts.
        for (int column = 0; column < Columns.size(); ++column)
            values << statement.value(column);
        const QStringList row = rowTexts(values);
        writer.writeRow(row);
        ++rows;
        if (progress) {
            // The total is passed as 0 because the number of rows is not known before the last
            // fetch. The text changes every hundred rows only: an export of 250 rows updates it at
            // 100 and at 200.
            progress->setProgress(rows, 0);
            if (rows % 100 == 0)
                progress->setText(QStringLiteral("%1 lignes exportées").arg(rows));
        }
    }
    statement.close();
    transaction.rollback();
    // Last chance to cancel: past this point the file takes the target's place.
    if (progress)
        progress->checkCancelled();
    // The flush must precede the commit, so that what the writer still holds reaches the temporary
    // file. commit also returns false when an earlier write failed, a full disk for example, which
    // is why the writes are not tested one by one.
    writer.flush();
    if (!file.commit())
        throw text::TextError(
            QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(fileName, file.errorString()));
    return rows;
}

QString TFAM002D::askFile()
{
    QFileDialog dialog(this, SaveTitle);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(SaveFilter);
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Exporter"));
    // An abandoned dialog gives an empty name, which btExporterClick takes as giving up.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TFAM002D::btExporterClick()
{
    // The disabled button already prevents both cases, but the method is public and can be called
    // without it.
    if (cbType->currentIndex() < 0 || (m_job && m_job->isRunning()))
        return;
    // The numbers are checked before the file is asked for: a wrong number
    // writes nothing.
    const Selection selection = chosenSelection();
    const QString fileName = chooseFile ? chooseFile() : QString();
    if (fileName.isEmpty())
        return;
    db::Database* database = trRead->database();
    // The previous job is no longer running here. It is deleted from the event loop, not at once,
    // in case one of its signals is still being handled.
    if (m_job)
        m_job->deleteLater();
    // The function captures copies, since both locals are gone by the time it runs, and it does
    // not capture the window. Only the name and parameters of the main database are passed on, for
    // a separate attachment.
    m_job = new db::ConnectionJob(
        database->databaseName(), database->params(),
        [selection, fileName](db::Database& attachment, job::Progress& progress) {
            writeExport(attachment, selection, fileName, &progress);
        },
        this);
    // Connected before start, so that even a very short job cannot finish unheard.
    connect(m_job, &job::Job::finished, this, [this](job::Job::Status status, const QString& error) {
        exportEnded(status == job::Job::Status::Succeeded, status == job::Job::Status::Cancelled, error);
    });
    ui::JobProgressDialog::follow(m_job, CaptionText, this);
    btExporter->setEnabled(false);
    m_job->start();
}

void TFAM002D::exportEnded(bool succeeded, bool cancelled, const QString& error)
{
    // A cancelled export gets the button back but no message, as the user asked for it.
    cbTypeChange();
    if (succeeded)
        ui::messages().show(ui::MessageKind::Information, DoneText, ui::MessageButtons::Ok);
    else if (!cancelled)
        ui::messages().show(ui::MessageKind::Error, error, ui::MessageButtons::Ok);
}
