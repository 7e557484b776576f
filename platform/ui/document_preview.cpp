/*
 * Shows a file in one page of a widget stack, chosen by its MIME type: PDF, picture, HTML, plain
 * text, or a line naming the file when none of these fits. showFile() first goes back to the blank
 * state through clear(), then tries the kinds in turn; m_kind and m_file record the result, from
 * which url() is derived.
 */
#include "platform/ui/document_preview.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPdfDocument>
#include <QPdfView>
#include <QPixmap>
#include <QScrollArea>
#include <QTextBrowser>
#include <QUrl>

namespace ui {

namespace {

// Texts above this size are shown cut: a preview is a glance, not an editor.
constexpr qint64 kTextLimit = 4 * 1024 * 1024;

// Returns an empty string if the file cannot be opened. The limit counts bytes, so a cut may split
// a UTF-8 character and leave a replacement character at the end.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.read(kTextLimit));
}

} // namespace

DocumentPreview::DocumentPreview(QWidget* parent) : QStackedWidget(parent)
{
    setObjectName(QStringLiteral("Browser"));
    m_blank = new QWidget(this);
    m_blank->setObjectName(QStringLiteral("blankPage"));
    m_pdf = new QPdfDocument(this);
    m_pdfView = new QPdfView(this);
    m_pdfView->setObjectName(QStringLiteral("pdfView"));
    m_pdfView->setPageMode(QPdfView::PageMode::MultiPage);
    m_pdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_pdfView->setDocument(m_pdf);
    m_imageArea = new QScrollArea(this);
    m_imageArea->setObjectName(QStringLiteral("imageArea"));
    m_image = new QLabel(m_imageArea);
    m_image->setObjectName(QStringLiteral("image"));
    m_image->setAlignment(Qt::AlignCenter);
    m_imageArea->setWidget(m_image);
    m_imageArea->setWidgetResizable(true);
    m_text = new QTextBrowser(this);
    m_text->setObjectName(QStringLiteral("textView"));
    // A previewed page never reaches out: links and remote pictures stay as they are.
    m_text->setOpenLinks(false);
    m_text->setOpenExternalLinks(false);
    m_other = new QLabel(this);
    m_other->setObjectName(QStringLiteral("otherLine"));
    m_other->setAlignment(Qt::AlignCenter);
    m_other->setWordWrap(true);
    for (QWidget* page : {m_blank, static_cast<QWidget*>(m_pdfView), static_cast<QWidget*>(m_imageArea),
                          static_cast<QWidget*>(m_text), static_cast<QWidget*>(m_other)})
        addWidget(page);
    // Comes last because it empties each page's content and needs all of them to exist.
    clear();
}

DocumentPreview::~DocumentPreview() = default;

QString DocumentPreview::url() const
{
    return m_kind == Kind::Blank ? BlankUrl : QUrl::fromLocalFile(m_file).toString();
}

QString DocumentPreview::otherText() const
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(m_file);
    return QStringLiteral("%1 (%2)").arg(QFileInfo(m_file).fileName(), type.comment());
}

void DocumentPreview::clear()
{
    m_pdf->close();
    m_image->clear();
    m_text->clear();
    m_other->clear();
    m_file.clear();
    m_kind = Kind::Blank;
    setCurrentWidget(m_blank);
}

void DocumentPreview::showFile(const QString& path)
{
    // Must come before m_file is set, since clear() empties it.
    clear();
    m_file = path;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    // Loading is part of the test: a PDF that fails to load goes on to the checks below and can
    // end as the plain line.
    if (type.inherits(QStringLiteral("application/pdf")) && m_pdf->load(path) == QPdfDocument::Error::None) {
        m_kind = Kind::Pdf;
        setCurrentWidget(m_pdfView);
        return;
    }
    if (type.name().startsWith(QLatin1String("image/"))) {
        QImageReader reader(path);
        // Applies the orientation stored in the picture, so that photos stand upright.
        reader.setAutoTransform(true);
        const QImage picture = reader.read();
        // An unreadable picture also goes on; if its type inherits text/plain, it is shown as
        // text.
        if (!picture.isNull()) {
            m_image->setPixmap(QPixmap::fromImage(picture));
            m_kind = Kind::Image;
            setCurrentWidget(m_imageArea);
            return;
        }
    }
    // Tested before plain text, because HTML also inherits text/plain and would otherwise show as
    // source.
    if (type.inherits(QStringLiteral("text/html"))) {
        m_text->setHtml(readText(path));
        m_kind = Kind::Html;
        setCurrentWidget(m_text);
        return;
    }
    if (type.inherits(QStringLiteral("text/plain"))) {
        m_text->setPlainText(readText(path));
        m_kind = Kind::Text;
        setCurrentWidget(m_text);
        return;
    }
    m_kind = Kind::Other;
    // otherText() reads m_file, which is already set here.
    m_other->setText(otherText());
    setCurrentWidget(m_other);
}

} // namespace ui
