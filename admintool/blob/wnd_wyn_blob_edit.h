#pragma once
// The BLOB editor: one BLOB value of the data page's current row, shown at
// once as hexadecimal, text, picture, rich text, HTML and PDF, loaded from
// or saved to a file, cleared, compressed or decompressed in the tool's zlib
// form, and written back into the row. The write goes through the data
// set's cache and its apply, inside the page's transaction; committing it is
// the table window's. The PDF is read from memory, so no file on disk ever
// holds the value.

#include <QDialog>
#include <QImage>

class QAction;
class QBuffer;
class QLabel;
class QScrollArea;
class QTabWidget;
class QTextEdit;
class QToolBar;

namespace ui {
class CodeEditor;
}

namespace wyn {

class TTableData;
class THexView;
class THtmlBrowser;

class Twnd_wyn_BLOBEdit : public QDialog {
    Q_OBJECT
public:
    enum Page { pgHex, pgText, pgPicture, pgRtf, pgHtml, pgPdf };
    enum RefreshMode { rmCopy = 0, rmCompress = 1, rmDecompress = 2 };

    explicit Twnd_wyn_BLOBEdit(TTableData& data, QWidget* parent = nullptr);
    ~Twnd_wyn_BLOBEdit() override;

    // Configures the window for the column and loads its value.
    void setBLOBField(const QString& fieldName);
    QString BLOBField() const { return m_fieldName; }
    void setFieldInfo(const QString& text);

    void RefreshData(int mode);
    // Writes the content into the column and applies it; raises on a refused write (the window stays modified).
    void SaveChanges();
    void SetStatus();

    void openFile(const QString& fileName);
    void saveFile(const QString& fileName) const;
    void clear();
    void rollback();

    bool modified() const { return m_modified; }
    // Marked values that Decompress left as they are: not a valid zlib stream.
    int valuesLeft() const { return m_valuesLeft; }
    QTabWidget* pages() const { return m_pages; }
    THexView* hexView() const { return m_hex; }
    ui::CodeEditor* textEditor() const { return m_text; }
    QLabel* picture() const { return m_picture; }
    QTextEdit* richText() const { return m_rtf; }
    THtmlBrowser* browser() const { return m_browser; }
    // The number of pages of the PDF shown; 0 when none.
    int pdfPageCount() const;
    QAction* action(const char* name) const;
    QString statusText(int panel) const;
    // Whether the " As PDF " page can show anything in this build.
    static bool pdfAvailable();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void buildToolBar();
    void buildPages();
    QByteArray columnContent() const;
    QByteArray editedContent() const;
    QByteArray textPageBytes() const;
    void loadPages(const QByteArray& content);
    void loadText(const QByteArray& content);
    void loadRichText(const QByteArray& content);
    void loadPicture(const QByteArray& content);
    void loadPdf(const QByteArray& content);
    void pageChanged(int index);
    void pageEdited(bool* marker);
    // False when the user wants to stay (a refused save).
    bool confirmClose();
    void chooseAndOpen();
    void chooseAndSave();

    TTableData* m_data;
    QString m_fieldName;
    bool m_isText = false;
    bool m_refreshing = false;
    bool m_modified = false;
    bool m_textModified = false;
    bool m_rtfModified = false;
    bool m_textHadByteOrderMark = false;
    bool m_closeConfirmed = false;
    int m_valuesLeft = 0;
    QImage m_image;
    QByteArray m_pictureFormat;
    QToolBar* m_toolBar = nullptr;
    QTabWidget* m_pages = nullptr;
    THexView* m_hex = nullptr;
    ui::CodeEditor* m_text = nullptr;
    QScrollArea* m_pictureBox = nullptr;
    QLabel* m_picture = nullptr;
    QTextEdit* m_rtf = nullptr;
    THtmlBrowser* m_browser = nullptr;
    QWidget* m_pdfPage = nullptr;
    QBuffer* m_pdfBuffer = nullptr;
    QObject* m_pdfDocument = nullptr;
    QLabel* m_status[3] = {};
};

} // namespace wyn
