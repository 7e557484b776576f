#pragma once
// Shows one document file in place: PDF pages (QtPdf), pictures, plain text
// and HTML; any other type is named by a line giving the file and its type.
// Empty, it stands on "about:blank", as a browser control left blank does.

#include <QStackedWidget>
#include <QString>

class QLabel;
class QPdfDocument;
class QPdfView;
class QScrollArea;
class QTextBrowser;

namespace ui {

class DocumentPreview : public QStackedWidget {
    Q_OBJECT
public:
    enum class Kind { Blank, Pdf, Image, Text, Html, Other };

    explicit DocumentPreview(QWidget* parent = nullptr);
    ~DocumentPreview() override;

    // Shows the file; a file that cannot be read shows the line of the other types.
    void showFile(const QString& path);
    // Back to "about:blank"; the file shown before is no longer held open.
    void clear();

    Kind kind() const { return m_kind; }
    // "about:blank" when empty, otherwise the file's URL.
    QString url() const;
    QString shownFile() const { return m_file; }
    // What the line of an unshown type says.
    QString otherText() const;

    static inline const QString BlankUrl = QStringLiteral("about:blank");

private:
    QWidget* m_blank;
    QPdfDocument* m_pdf;
    QPdfView* m_pdfView;
    QScrollArea* m_imageArea;
    QLabel* m_image;
    QTextBrowser* m_text;
    QLabel* m_other;
    Kind m_kind = Kind::Blank;
    QString m_file;
};

} // namespace ui
