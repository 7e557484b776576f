#pragma once
// The dialog of an error no window caught: the message, a technical report
// (error class, system, memory, display, version, loaded modules, focused
// controls) behind "Details", appended to TMP/ExceptionRUO.txt of the
// resources folder, copied with Ctrl+C and sent to the support address
// through the desktop's mail client.

#include <QDialog>
#include <QPointer>
#include <QString>

class QPlainTextEdit;
class QPushButton;
class QFrame;

class TFRuoExceptionDialog : public QDialog {
    Q_OBJECT
public:
    explicit TFRuoExceptionDialog(QWidget* parent = nullptr);

    // The message shown (a final "." added, line breaks as CR LF) and the
    // error lines of the report.
    void prepare(const QString& message, const QString& exceptionClass);
    // Adds the system part of the report and appends the whole to the log.
    void buildReport();

    QString GetReportAsText() const;
    void CopyReportToClipboard() const;
    void DetailsBtnClick();
    // False when the mail client could not be started.
    bool SendBtnClick();

    QString shownMessage() const { return mMessage; }
    bool detailsVisible() const { return FDetailsVisible; }

    static QString logFilePath();
    // The program that composes the mail ("xdg-email" unless a test changes it).
    static void setMailProgram(const QString& program);
    static QString separator() { return QString(78, QLatin1Char('-')); }

    QPlainTextEdit* TextLabel;
    QPushButton* OkBtn;
    QPushButton* DetailsBtn;
    QPushButton* SendBtn;
    QFrame* BevelDetails;
    QPlainTextEdit* DetailsMemo;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The dialog sees the keys before its boxes: Ctrl+C copies the whole report.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void appendToLog(const QString& report) const;
    QString systemReport() const;

    QString mMessage;
    QString mErrorLines;
    QString mReport;
    bool FDetailsVisible = false;
    bool FIsMainThead = true;
    bool mBuilt = false;
    QPointer<QWidget> FLastActiveControl;
};
