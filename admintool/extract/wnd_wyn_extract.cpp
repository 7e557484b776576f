/*
 * Runs a two-page wizard that turns a list of database objects into an SQL script. setObjects
 * fills the list; Next copies the objects and options into a connection job, which builds the
 * script into a shared string list. When the job ends, scriptFinished loads that list into the
 * editor and turns to the result page, or reports the error and stays. Copy, save and hand-over
 * all read the editor's text, not the list. m_job marks a run in progress: it blocks a second
 * start, and closing or destroying the wizard cancels the job and waits for it.
 */
#include "admintool/extract/wnd_wyn_extract.h"

#include "admintool/common/message_boxes.h"
#include "admintool/shell/child_window.h"
#include "admintool/shell/object_images.h"
#include "platform/db/connection_job.h"
#include "platform/job/job.h"
#include "platform/ui/code_editor.h"
#include "platform/ui/job_progress_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace wyn {

namespace {

const QString kCaption = QStringLiteral("Metadata Extraction Wizard");
const QString kOverwriteQuestion = QStringLiteral("%1 already exists.\nDo you want to replace it?");

// Puts CR LF between lines but none after the last: "A" and "B" become "A\r\nB", and an empty list
// gives an empty text.
QString scriptText(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

Twnd_wyn_Extract::Twnd_wyn_Extract(Connection connection, EditorProvider editor, QWidget* parent)
    : QDialog(parent),
      m_connection(std::move(connection)),
      m_editor(std::move(editor)),
      m_chooseFileName(&Twnd_wyn_Extract::defaultFileName),
      m_script(std::make_shared<QStringList>())
{
    setObjectName(QStringLiteral("wnd_wyn_Extract"));
    setWindowTitle(kCaption);
    resize(557, 441);
    // The order of adding fixes the page numbers: 0 is the choice page and 1 the result page.
    // scriptFinished and backClick switch by these numbers.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(makeChoicePage());
    m_pages->addWidget(makeResultPage());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);
}

// Covers a wizard that is deleted without being closed through done. The job is stopped here while
// the members still exist.
Twnd_wyn_Extract::~Twnd_wyn_Extract()
{
    stopScript();
}

// Builds the frame both pages share. The body has the only stretch in the column, so it takes the
// spare height, and the stretch before the buttons pushes them to the right. The page has no
// parent until the stacked widget takes it over.
QWidget* Twnd_wyn_Extract::makePage(const QString& title, const QString& subtitle, QWidget* body,
                                    const QList<QPushButton*>& buttons)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* heading = new QLabel(title);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    layout->addWidget(new QLabel(subtitle));
    layout->addWidget(body, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* button : buttons)
        row->addWidget(button);
    layout->addLayout(row);
    return page;
}

QWidget* Twnd_wyn_Extract::makeChoicePage()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_objectList = new QListWidget;
    m_objectList->setObjectName(QStringLiteral("lvObjects"));
    m_objectList->setViewMode(QListView::ListMode);
    // Filling from top to bottom with wrapping gives columns, and Adjust lays them out again when
    // the wizard is resized.
    m_objectList->setFlow(QListView::TopToBottom);
    m_objectList->setWrapping(true);
    m_objectList->setResizeMode(QListView::Adjust);
    // The list is for display only: the script covers all of m_objects, so a selection would have
    // no effect.
    m_objectList->setSelectionMode(QAbstractItemView::NoSelection);
    m_objectList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_objectList, 1);
    m_cbData = new QCheckBox(QStringLiteral("Extract data"));
    m_cbData->setObjectName(QStringLiteral("cbData"));
    m_cbDrop = new QCheckBox(QStringLiteral("Generate DROP statements"));
    m_cbDrop->setObjectName(QStringLiteral("cbDrop"));
    layout->addWidget(m_cbData);
    layout->addWidget(m_cbDrop);

    m_next = new QPushButton(QStringLiteral("&Next >"));
    m_next->setObjectName(QStringLiteral("bNext"));
    m_next->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("bClose1"));
    connect(m_next, &QPushButton::clicked, this, &Twnd_wyn_Extract::WizPage1NextButtonClick);
    // accept ends in done, so this button also stops a running script.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    return makePage(QStringLiteral("What do you want to do?"),
                    QStringLiteral("Choose action to perform and enter needed values and options."), body,
                    {m_next, close});
}

QWidget* Twnd_wyn_Extract::makeResultPage()
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    m_sqlText = new ui::CodeEditor;
    m_sqlText->setObjectName(QStringLiteral("mSQL"));
    m_sqlText->setLanguage(ui::CodeEditor::Language::Sql);
    m_sqlText->setLineNumbersVisible(false);
    m_sqlText->setFoldingEnabled(false);
    m_sqlText->setReadOnly(true);
    layout->addWidget(m_sqlText, 1);
    auto* actions = new QHBoxLayout;
    // Wires one button of the action row to a member function, keeping name, text and slot
    // together. Buttons appear in the order of the calls, and the stretch added after them keeps
    // them on the left.
    const auto addAction = [this, actions](const char* name, const QString& text, void (Twnd_wyn_Extract::*slot)()) {
        auto* button = new QPushButton(text);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, slot);
        actions->addWidget(button);
    };
    addAction("bCopy", QStringLiteral("Copy to clipboard"), &Twnd_wyn_Extract::bCopyClick);
    addAction("bSave", QStringLiteral("Save to file..."), &Twnd_wyn_Extract::bSaveClick);
    addAction("bEdit", QStringLiteral("Copy to SQL Editor"), &Twnd_wyn_Extract::bEditClick);
    actions->addStretch(1);
    layout->addLayout(actions);

    auto* back = new QPushButton(QStringLiteral("< &Back"));
    back->setObjectName(QStringLiteral("bBack"));
    auto* close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("bClose2"));
    connect(back, &QPushButton::clicked, this, &Twnd_wyn_Extract::backClick);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    return makePage(QStringLiteral("Action Results"),
                    QStringLiteral("Here you can review action results and save them to clipboard or file."), body,
                    {back, close});
}

// Relies on the order of TObjectType: kinds up to otFunction map to their ordinal plus one, so
// ordinal 0 gets image 1. A kind added before otFunction shifts the images of those behind it.
int Twnd_wyn_Extract::imageIndexOf(TObjectType type)
{
    return type <= otFunction ? int(type) + 1 : -1;
}

// Replaces both the stored objects and the rows. A kind without an image keeps its row, just
// without an icon.
void Twnd_wyn_Extract::setObjects(const std::vector<TDBObject>& objects)
{
    m_objects = objects;
    m_objectList->clear();
    const ObjectImages& images = ObjectImages::instance();
    for (const TDBObject& object : m_objects) {
        auto* item = new QListWidgetItem(object.Name, m_objectList);
        const int image = imageIndexOf(object.Typ);
        if (image >= 0)
            item->setIcon(images.icon(image));
    }
}

void Twnd_wyn_Extract::WizPage1NextButtonClick()
{
    if (m_job)
        return;
    // The old script goes first, so a failed or cancelled run leaves no earlier result in the
    // editor.
    m_sqlText->loadText(QString());
    const TExtractScript::Options options{m_cbData->isChecked(), m_cbDrop->isChecked()};
    // Each run gets a list of its own, held by the job's function as well as by m_script. It
    // therefore stays valid for the job whatever happens to the wizard's pointer.
    auto script = std::make_shared<QStringList>();
    m_script = script;
    auto* work = new db::ConnectionJob(
        m_connection.databaseName, m_connection.params,
        [objects = m_objects, options, script](db::Database& database, job::Progress& progress) {
            *script = TExtractScript::build(database, objects, options, &progress);
        },
        this);
    m_job = work;
    m_next->setEnabled(false);
    // Connected before start, so that even a very short job cannot finish unnoticed.
    connect(work, &job::Job::finished, this, &Twnd_wyn_Extract::scriptFinished);
    ui::JobProgressDialog::follow(work, kCaption, this);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    work->start();
}

void Twnd_wyn_Extract::scriptFinished()
{
    // Qt stacks override cursors, so this must match the one set at the start of the run exactly
    // once.
    QApplication::restoreOverrideCursor();
    // m_job is cleared before any message box opens, so the wizard already counts as idle while
    // the box is shown. The local pointer keeps the job reachable for its status and message.
    job::Job* finished = m_job;
    m_job = nullptr;
    m_next->setEnabled(true);
    if (!finished)
        return;
    // Deletion waits for the event loop because this slot is called by the job's own signal and
    // the lines below still read the job.
    finished->deleteLater();
    switch (finished->status()) {
    case job::Job::Status::Succeeded:
        m_sqlText->loadText(scriptText(*m_script));
        m_pages->setCurrentIndex(1);
        break;
    case job::Job::Status::Failed: ErrorDlg(finished->errorMessage()); break;
    // A cancelled run shows no message and leaves the choice page up.
    default: break;
    }
}

// Blocks until the job ends without asking it to cancel, unlike stopScript, so the script can
// still be completed.
void Twnd_wyn_Extract::waitForScript()
{
    if (m_job)
        m_job->waitForFinished();
}

void Twnd_wyn_Extract::stopScript()
{
    if (!m_job)
        return;
    // The request comes before the wait; otherwise closing would last as long as the whole script.
    m_job->requestCancel();
    m_job->waitForFinished();
}

void Twnd_wyn_Extract::done(int result)
{
    // Close while the script is written stops it; nothing is left running behind the wizard.
    stopScript();
    QDialog::done(result);
}

// Just turns the page: objects, options and the shown text stay until Next is pressed again.
void Twnd_wyn_Extract::backClick()
{
    m_pages->setCurrentIndex(0);
}

void Twnd_wyn_Extract::bCopyClick()
{
    QApplication::clipboard()->setText(m_sqlText->text());
}

QString Twnd_wyn_Extract::defaultFileName(QWidget* owner)
{
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without an extension gets one: "dump" becomes "dump.sql". This happens before
    // bSaveClick looks for an existing file, so its question is about the final name.
    dialog.setDefaultSuffix(QStringLiteral("sql"));
    dialog.setNameFilters({QStringLiteral("SQL Scripts (*.sql)"), QStringLiteral("All files (*.*)")});
    // The question is ours, so that it is the same on every platform.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void Twnd_wyn_Extract::bSaveClick()
{
    const QString fileName = m_chooseFileName ? m_chooseFileName(this) : QString();
    if (fileName.isEmpty())
        return;
    const QFileInfo target(fileName);
    if (!target.absoluteDir().exists())
        return;
    if (target.exists() && !ConfirmDlg(kOverwriteQuestion.arg(QDir::toNativeSeparators(fileName))))
        return;
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves an existing script as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        ErrorDlg(file.errorString());
        return;
    }
    file.write(m_sqlText->text().toUtf8());
    // A failed write is remembered by QSaveFile and makes commit return false, so this one test
    // reports write errors too.
    if (!file.commit())
        ErrorDlg(file.errorString());
}

void Twnd_wyn_Extract::bEditClick()
{
    // The editor is asked for at each click, not kept. With no provider, or when it returns null,
    // the click does nothing.
    ISqlTextSink* editor = m_editor ? m_editor() : nullptr;
    if (editor)
        editor->addStatement(m_sqlText->text());
}

} // namespace wyn
