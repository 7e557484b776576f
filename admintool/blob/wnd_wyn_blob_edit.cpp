/*
 * Shows one column value of the current row on several pages that all start from the same bytes,
 * and writes edits back. setBLOBField picks the column and runs the first RefreshData, which takes
 * its source from the column or, once something is modified, from the edited page, and passes it
 * to loadPages. The hex page holds the raw bytes; m_textModified and m_rtfModified tell when the
 * text or rich-text page holds something newer. m_refreshing marks a load in progress, so that the
 * pages' change signals are not taken for the user's edits.
 */
#include "admintool/blob/wnd_wyn_blob_edit.h"

#include "admintool/blob/blob_zlib_format.h"
#include "admintool/blob/hex_view.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_format.h"
#include "admintool/common/message_table.h"
#include "admintool/common/wyn_error.h"
#include "admintool/shell/html_browser.h"
#include "admintool/table/table_data_set.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/text/code_page.h"
#include "platform/ui/code_editor.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QStringDecoder>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

#ifdef TAMRO_HAVE_QTPDF
#include <QPdfDocument>
#include <QPdfView>
#endif

namespace wyn {

namespace {

const QByteArray kUtf8ByteOrderMark("\xEF\xBB\xBF");

// The formats a picture is tried in, each from the start of the bytes.
const char* const kPictureFormats[] = {"BMP", "JPEG", "GIF", "PNG", "ICO"};

// Windows-1252 when the text fits in it, else UTF-8 behind its mark, so that no character is lost.
QByteArray encodedText(const QString& text, bool keepMark)
{
    // A text of just "Ж" does not fit Windows-1252 and becomes five bytes, EF BB BF D0 96. The
    // mark is what lets loadText recognise the UTF-8 when the value is read again.
    if (keepMark || !text::CodePage::canEncode(text, text::CodePage::Page::Windows1252))
        return kUtf8ByteOrderMark + text.toUtf8();
    return text::CodePage::toWindows1252(text);
}

QString valuesLeftText(int count)
{
    return QStringLiteral("%1 values left as they are: not a valid zlib stream").arg(count);
}

// The name becomes the action's object name, by which action() finds it; the hint serves as both
// label and tooltip.
struct ToolButton {
    const char* name;
    const char* hint;
    QStyle::StandardPixmap icon;
};

const ToolButton kToolButtons[] = {
    {"acOpen", "Open", QStyle::SP_DialogOpenButton},
    {"acSave", "Save", QStyle::SP_DialogSaveButton},
    {"acCompress", "Compress (ZLIB)", QStyle::SP_ArrowDown},
    {"acDecompress", "Decompress (ZLIB)", QStyle::SP_ArrowUp},
    {"acClear", "Clear", QStyle::SP_DialogResetButton},
    {"acCommit", "Commit", QStyle::SP_DialogApplyButton},
    {"acRollback", "Rollback", QStyle::SP_DialogCancelButton},
    {"acClose", "Close", QStyle::SP_DialogCloseButton},
};

} // namespace

// Only a pointer to the data set is kept, so it has to outlive the window. No value is loaded
// here: setBLOBField must follow before the window is of use.
Twnd_wyn_BLOBEdit::Twnd_wyn_BLOBEdit(TTableData& data, QWidget* parent) : QDialog(parent), m_data(&data)
{
    setObjectName(QStringLiteral("wnd_wyn_BLOBEdit"));
    setModal(true);
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(m_toolBar);
    buildPages();
    layout->addWidget(m_pages, 1);
    auto* statusBar = new QStatusBar(this);
    const int widths[] = {150, 50, 50};
    for (int panel = 0; panel < 3; ++panel) {
        m_status[panel] = new QLabel(statusBar);
        m_status[panel]->setMinimumWidth(widths[panel]);
        statusBar->addWidget(m_status[panel], panel == 2 ? 1 : 0);
    }
    layout->addWidget(statusBar);
    DisableBrowserContextMenu(m_browser);
}

Twnd_wyn_BLOBEdit::~Twnd_wyn_BLOBEdit()
{
    // Undoes the constructor's call. The browser still exists here, because Qt deletes child
    // widgets later, in the base class destructor.
    EnableBrowserContextMenu(m_browser);
}

bool Twnd_wyn_BLOBEdit::pdfAvailable()
{
#ifdef TAMRO_HAVE_QTPDF
    return true;
#else
    return false;
#endif
}

void Twnd_wyn_BLOBEdit::buildToolBar()
{
    m_toolBar = new QToolBar(this);
    for (const ToolButton& button : kToolButtons) {
        QAction* action = m_toolBar->addAction(style()->standardIcon(button.icon), QString::fromLatin1(button.hint));
        action->setObjectName(QString::fromLatin1(button.name));
        action->setToolTip(QString::fromLatin1(button.hint));
    }
    // The names must match kToolButtons exactly: action() gives null for an unknown name, and
    // connect would then have no sender.
    connect(action("acOpen"), &QAction::triggered, this, &Twnd_wyn_BLOBEdit::chooseAndOpen);
    connect(action("acSave"), &QAction::triggered, this, &Twnd_wyn_BLOBEdit::chooseAndSave);
    connect(action("acCompress"), &QAction::triggered, this, [this] { RefreshData(rmCompress); });
    connect(action("acDecompress"), &QAction::triggered, this, [this] { RefreshData(rmDecompress); });
    connect(action("acClear"), &QAction::triggered, this, &Twnd_wyn_BLOBEdit::clear);
    connect(action("acCommit"), &QAction::triggered, this, &Twnd_wyn_BLOBEdit::SaveChanges);
    connect(action("acRollback"), &QAction::triggered, this, &Twnd_wyn_BLOBEdit::rollback);
    connect(action("acClose"), &QAction::triggered, this, &QDialog::close);
}

void Twnd_wyn_BLOBEdit::buildPages()
{
    // Tabs are added in the order of the Page enum, whose values are used as tab indexes
    // throughout. A new page needs the same place in both.
    m_pages = new QTabWidget(this);
    m_hex = new THexView(m_pages);
    m_pages->addTab(m_hex, QStringLiteral(" As HEX "));

    m_text = new ui::CodeEditor(m_pages);
    m_text->setLineNumbering(0);
    m_text->setLineNumbersVisible(true);
    m_text->setEdgeMode(QsciScintilla::EdgeLine);
    m_text->setEdgeColumn(130);
    m_text->setWhitespaceVisibility(QsciScintilla::WsVisible);
    m_text->setEolVisibility(true);
    m_pages->addTab(m_text, QStringLiteral(" As Text "));

    m_pictureBox = new QScrollArea(m_pages);
    m_picture = new QLabel(m_pictureBox);
    m_picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pictureBox->setWidget(m_picture);
    // The label keeps its own size, set by adjustSize in loadPicture, so a picture larger than the
    // page can be scrolled.
    m_pictureBox->setWidgetResizable(false);
    m_pages->addTab(m_pictureBox, QStringLiteral(" As Picture "));

    m_rtf = new QTextEdit(m_pages);
    m_rtf->setAcceptRichText(true);
    m_rtf->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_rtf->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_rtf->setLineWrapMode(QTextEdit::NoWrap);
    m_pages->addTab(m_rtf, QStringLiteral(" As RTF "));

    m_browser = new THtmlBrowser(m_pages);
    m_pages->addTab(m_browser, QStringLiteral(" As HTML "));

    m_pdfPage = new QWidget(m_pages);
    auto* pdfLayout = new QVBoxLayout(m_pdfPage);
    pdfLayout->setContentsMargins(0, 0, 0, 0);
#ifdef TAMRO_HAVE_QTPDF
    auto* document = new QPdfDocument(m_pdfPage);
    auto* view = new QPdfView(m_pdfPage);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setDocument(document);
    pdfLayout->addWidget(view);
    // Kept as a plain QObject pointer, so the header needs no PDF type; loadPdf and pdfPageCount
    // cast it back.
    m_pdfDocument = document;
#endif
    m_pages->addTab(m_pdfPage, QStringLiteral(" As PDF "));
    // The page is added even without PDF support and merely hidden, which keeps the tab indexes
    // the same in both builds.
    m_pages->setTabVisible(pgPdf, pdfAvailable());

    // Connected last, so that setting up the editors does not count as an edit. The hex page
    // passes no marker because editedContent falls back to it when neither marker is set.
    connect(m_hex, &THexView::changed, this, [this] { pageEdited(nullptr); });
    connect(m_text, &QsciScintilla::textChanged, this, [this] { pageEdited(&m_textModified); });
    connect(m_rtf, &QTextEdit::textChanged, this, [this] { pageEdited(&m_rtfModified); });
}

QAction* Twnd_wyn_BLOBEdit::action(const char* name) const
{
    return m_toolBar->findChild<QAction*>(QString::fromLatin1(name));
}

QString Twnd_wyn_BLOBEdit::statusText(int panel) const
{
    return m_status[panel]->text();
}

void Twnd_wyn_BLOBEdit::setFieldInfo(const QString& text)
{
    m_status[2]->setText(text);
}

void Twnd_wyn_BLOBEdit::setBLOBField(const QString& fieldName)
{
    // The name must belong to a column of the data set, since the field is used at once. A memo is
    // handled as text and keeps just the text and rich-text pages; other types are handled as
    // bytes and start on the hex page.
    const db::Field* field = m_data->fieldByName(fieldName);
    m_fieldName = field->fieldName();
    m_isText = field->dataType() == db::FieldType::Memo;
    const bool bytes = !m_isText;
    m_pages->setTabVisible(pgHex, bytes);
    m_pages->setTabVisible(pgPicture, bytes);
    m_pages->setTabVisible(pgHtml, bytes);
    m_pages->setTabVisible(pgPdf, bytes && pdfAvailable());
    setWindowTitle(formatMessage(lc("lc_BLOBTitle"), m_fieldName));
    action("acOpen")->setEnabled(m_data->canModify());
    action("acSave")->setEnabled(!field->isNull());
    action("acCompress")->setEnabled(bytes);
    action("acDecompress")->setEnabled(bytes);
    // Holds back currentChanged until the end of the method, so that choosing the first page does
    // not start a load of its own beside the RefreshData below.
    const QSignalBlocker quiet(m_pages);
    m_pages->setCurrentIndex(bytes ? pgHex : pgText);
    RefreshData(rmCopy);
    // The unique connection keeps a second call of this method from making each page change load
    // twice.
    connect(m_pages, &QTabWidget::currentChanged, this, &Twnd_wyn_BLOBEdit::pageChanged, Qt::UniqueConnection);
}

QByteArray Twnd_wyn_BLOBEdit::columnContent() const
{
    const db::Field* field = m_data->fieldByName(m_fieldName);
    // Asks for the full value of the current row. A null value becomes empty bytes, so the pages
    // show null and empty alike.
    const QVariant value = m_data->fullValue(m_data->currentIndex(), *field);
    if (value.isNull())
        return {};
    if (m_isText)
        return encodedText(value.toString(), false);
    return value.toByteArray();
}

QByteArray Twnd_wyn_BLOBEdit::textPageBytes() const
{
    // A value that came with a byte order mark keeps one, even if its text would fit Windows-1252.
    // The flag does not record which encoding the mark stood for: the bytes written are UTF-8.
    return encodedText(m_text->text(), m_textHadByteOrderMark);
}

QByteArray Twnd_wyn_BLOBEdit::editedContent() const
{
    // At most one page is normally ahead of the others, as a page change reloads them all and
    // clears both markers. With neither set, the hex bytes are returned untouched, so just looking
    // at a binary value as text cannot alter it.
    if (m_textModified)
        return textPageBytes();
    if (m_rtfModified)
        return richtext::RtfWriter::write(*m_rtf->document());
    return m_hex->data();
}

void Twnd_wyn_BLOBEdit::RefreshData(int mode)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_refreshing = true;
    // With changes pending, the edited page is the source, which is how an edit on one page
    // reaches the others on a page change. Reading the column here would lose it.
    const QByteArray source = m_modified ? editedContent() : columnContent();
    QByteArray target = source;
    if (mode == rmCompress) {
        if (std::optional<QByteArray> compressed = BlobZlibFormat::compress(source))
            target = std::move(*compressed);
    } else if (mode == rmDecompress) {
        // When decompression fails the value stays as it was. It is counted only if it carries the
        // tool's mark, as an unmarked value was never claimed to be compressed. The count adds up
        // over calls and is not reset by rollback.
        if (std::optional<QByteArray> original = BlobZlibFormat::decompress(source))
            target = std::move(*original);
        else if (BlobZlibFormat::isMarked(source))
            ++m_valuesLeft;
    }
    // The result exists only in the pages, so it has to count as modified; otherwise the next page
    // change would read the column again and discard it.
    if (mode != rmCopy)
        m_modified = true;
    try {
        loadPages(target);
    } catch (...) {
        // The same cleanup as after a successful load: with the flag left set, pageEdited would
        // ignore all later typing, and each override cursor needs its own restore.
        m_refreshing = false;
        SetStatus();
        QApplication::restoreOverrideCursor();
        throw;
    }
    m_refreshing = false;
    SetStatus();
    QApplication::restoreOverrideCursor();
}

// Callers set m_refreshing around this call. It clears the two page markers but leaves m_modified
// to the caller, since the content may come from the column, a file or an edit.
void Twnd_wyn_BLOBEdit::loadPages(const QByteArray& content)
{
    // The rich-text and HTML pages lay their whole document out at once, which
    // takes minutes for a binary value of megabytes: they hold such a value
    // only while shown (every page change loads the pages again). A memo's
    // two pages both always hold it.
    const int current = m_pages->currentIndex();
    loadText(content);
    loadRichText(m_isText || current == pgRtf ? content : QByteArray());
    m_hex->setData(content);
    // Cleared after the hex page has taken the content, which from now on is what editedContent
    // returns until the user types on another page.
    m_textModified = false;
    m_rtfModified = false;
    QBuffer html;
    // The data has to be set before the buffer is opened, as QBuffer ignores setData while open.
    // Off the HTML page the browser gets an empty stream, which replaces what it showed before.
    html.setData(current == pgHtml ? content : QByteArray());
    html.open(QIODevice::ReadOnly);
    LoadBrowserFromStream(m_browser, &html);
    loadPdf(content);
    loadPicture(content);
}

void Twnd_wyn_BLOBEdit::loadText(const QByteArray& content)
{
    // Recognises the value's encoding by its byte order mark; without one the bytes are read as
    // Windows-1252.
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(content);
    m_textHadByteOrderMark = marked.has_value();
    if (marked) {
        QStringDecoder decoder(*marked);
        m_text->setText(decoder.decode(content));
    } else {
        m_text->setText(text::CodePage::fromWindows1252(content));
    }
    m_text->setModified(false);
}

void Twnd_wyn_BLOBEdit::loadRichText(const QByteArray& content)
{
    richtext::RtfReader::read(content, *m_rtf->document());
    m_rtf->document()->setModified(false);
}

void Twnd_wyn_BLOBEdit::loadPicture(const QByteArray& content)
{
    // Reset first, so that a value in none of the formats leaves no earlier picture behind. The
    // format that succeeds is kept with the image, because saveFile writes the picture in that
    // same format.
    m_image = QImage();
    m_pictureFormat.clear();
    for (const char* format : kPictureFormats) {
        QImage image;
        if (!content.isEmpty() && image.loadFromData(content, format) && !image.isNull()) {
            m_image = image;
            m_pictureFormat = format;
            break;
        }
    }
    m_picture->setPixmap(m_image.isNull() ? QPixmap() : QPixmap::fromImage(m_image));
    m_picture->adjustSize();
}

void Twnd_wyn_BLOBEdit::loadPdf(const QByteArray& content)
{
#ifdef TAMRO_HAVE_QTPDF
    auto* document = static_cast<QPdfDocument*>(m_pdfDocument);
    // The document has to let go of the old buffer before it is deleted. For empty content or a
    // hidden page it then simply stays closed.
    document->close();
    delete m_pdfBuffer;
    m_pdfBuffer = nullptr;
    if (content.isEmpty() || !m_pages->isTabVisible(pgPdf))
        return;
    // The document reads from the buffer for as long as it is open.
    m_pdfBuffer = new QBuffer(this);
    m_pdfBuffer->setData(content);
    m_pdfBuffer->open(QIODevice::ReadOnly);
    document->load(m_pdfBuffer);
    if (document->status() == QPdfDocument::Status::Error)
        document->close();
#else
    Q_UNUSED(content);
#endif
}

int Twnd_wyn_BLOBEdit::pdfPageCount() const
{
#ifdef TAMRO_HAVE_QTPDF
    const auto* document = static_cast<const QPdfDocument*>(m_pdfDocument);
    // A closed or failed document is not Ready and so counts 0 pages.
    return document->status() == QPdfDocument::Status::Ready ? document->pageCount() : 0;
#else
    return 0;
#endif
}

void Twnd_wyn_BLOBEdit::pageChanged(int)
{
    // Reloading on each page change fills the rich-text or HTML page when it comes into view and
    // carries over edits made on the page just left.
    if (!m_refreshing)
        RefreshData(rmCopy);
}

void Twnd_wyn_BLOBEdit::pageEdited(bool* marker)
{
    if (m_refreshing)
        return;
    if (marker)
        *marker = true;
    m_modified = true;
    SetStatus();
}

void Twnd_wyn_BLOBEdit::SaveChanges()
{
    db::Field* field = m_data->fieldByName(m_fieldName);
    QVariant value;
    if (m_isText) {
        // A memo is stored as a string, so it does not pass through a code page. The rich-text
        // page supplies it, as plain text, only when it alone was edited.
        value = m_rtfModified && !m_textModified ? richtext::RtfWriter::writeText(*m_rtf->document()) : m_text->text();
    } else {
        value = editedContent();
    }
    if (!m_data->isEditing())
        m_data->edit();
    field->setValue(value);
    // The flags below are cleared only once both calls have returned. If either throws, the window
    // stays modified and the user can try again or roll back.
    m_data->post();
    m_data->applyUpdates();
    m_modified = false;
    m_textModified = false;
    m_rtfModified = false;
    action("acSave")->setEnabled(!field->isNull());
    SetStatus();
}

void Twnd_wyn_BLOBEdit::SetStatus()
{
    action("acCommit")->setEnabled(m_modified);
    action("acRollback")->setEnabled(m_modified);
    // The size is that of the hex page, so typing on the text page changes it only after the next
    // load.
    m_status[0]->setText(formatMessage(lc("lc_BLOBSize"), int(m_hex->size())));
    QString second = m_modified ? lc("lc_Modified") : QString();
    if (m_valuesLeft > 0)
        second = (second.isEmpty() ? QString() : second + QStringLiteral(" - ")) + valuesLeftText(m_valuesLeft);
    m_status[1]->setText(second);
}

void Twnd_wyn_BLOBEdit::openFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw WynError(file.errorString());
    const QByteArray content = file.readAll();
    m_refreshing = true;
    loadPages(content);
    m_refreshing = false;
    m_modified = true;
    // loadPages has just cleared the markers, so they are set after it. A file opened on the text
    // or rich-text page counts as an edit of that page; on other pages the hex bytes stand for it.
    const int page = m_pages->currentIndex();
    m_textModified = page == pgText;
    m_rtfModified = page == pgRtf;
    SetStatus();
}

// What is written depends on the page shown. The picture is encoded again in the format it was
// recognised in, and without a picture no file is created.
void Twnd_wyn_BLOBEdit::saveFile(const QString& fileName) const
{
    QByteArray bytes;
    switch (m_pages->currentIndex()) {
    case pgPicture: {
        if (m_image.isNull())
            return;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        m_image.save(&buffer, m_pictureFormat.constData());
        break;
    }
    case pgRtf: bytes = richtext::RtfWriter::write(*m_rtf->document()); break;
    case pgText:
    // The HTML page has no content of its own to save and uses the text page's.
    case pgHtml: bytes = textPageBytes(); break;
    default:
        // " As HEX " and " As PDF ": the bytes themselves.
        bytes = m_hex->data();
        break;
    }
    QFile file(fileName);
    // The flush is where a full disk shows for a small value.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
        throw WynError(file.errorString());
}

void Twnd_wyn_BLOBEdit::clear()
{
    m_refreshing = true;
    loadPages(QByteArray());
    m_refreshing = false;
    // Both markers are off after the load, so the empty hex page is what SaveChanges writes for a
    // binary column. The row itself keeps its value until then.
    m_modified = true;
    SetStatus();
}

void Twnd_wyn_BLOBEdit::rollback()
{
    // The flags must go first: RefreshData would otherwise take the edited content as its source
    // and reload the very changes to be dropped.
    m_modified = false;
    m_textModified = false;
    m_rtfModified = false;
    RefreshData(rmCopy);
}

void Twnd_wyn_BLOBEdit::chooseAndOpen()
{
    const QString fileName =
        QFileDialog::getOpenFileName(this, QString(), QString(), QStringLiteral("All files (*.*)"));
    if (!fileName.isEmpty())
        openFile(fileName);
}

void Twnd_wyn_BLOBEdit::chooseAndSave()
{
    const QString fileName =
        QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral("All files (*.*)"));
    if (!fileName.isEmpty())
        saveFile(fileName);
}

bool Twnd_wyn_BLOBEdit::confirmClose()
{
    // QDialog::closeEvent calls reject, which asks here again. After a declined save m_modified is
    // still true, so without m_closeConfirmed the user would see the question twice.
    if (m_closeConfirmed || !m_modified)
        return true;
    // Declining the save closes the window and drops the edits; a save that fails shows its error
    // and keeps the window open.
    if (ConfirmDlg(lc("lc_SaveChanges"))) {
        try {
            SaveChanges();
        } catch (const std::exception& error) {
            ErrorDlg(QString::fromStdString(error.what()));
            return false;
        }
    }
    m_closeConfirmed = true;
    return true;
}

void Twnd_wyn_BLOBEdit::closeEvent(QCloseEvent* event)
{
    if (!confirmClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void Twnd_wyn_BLOBEdit::reject()
{
    // Escape comes straight here without a close event, so the question has to be asked on this
    // path too.
    if (confirmClose())
        QDialog::reject();
}

} // namespace wyn
