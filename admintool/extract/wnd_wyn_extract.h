#pragma once
// The metadata extraction wizard: page 1 lists the objects chosen in the
// explorer with the options "Extract data" and "Generate DROP statements";
// Next writes their script on an attachment of its own, off the GUI thread,
// and page 2 shows it read-only to copy, save or hand to the SQL editor.

#include "admintool/extract/extract_script.h"
#include "admintool/metadata/node_data.h"
#include "platform/job/job.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace ui {
class CodeEditor;
}

namespace wyn {

class ISqlTextSink;

class Twnd_wyn_Extract : public QDialog {
    Q_OBJECT
public:
    struct Connection {
        QString databaseName;
        QStringList params;
    };
    // The SQL editor "Copy to SQL Editor" appends to (opened when none is).
    using EditorProvider = std::function<ISqlTextSink*()>;
    // The file "Save to file..." writes; empty when the user cancels.
    using FileNameChooser = std::function<QString(QWidget* owner)>;

    Twnd_wyn_Extract(Connection connection, EditorProvider editor, QWidget* parent = nullptr);
    ~Twnd_wyn_Extract() override;

    void setObjects(const std::vector<TDBObject>& objects);
    const std::vector<TDBObject>& DBObjects() const { return m_objects; }
    void setFileNameChooser(FileNameChooser chooser) { m_chooseFileName = std::move(chooser); }

    // Starts the script's job; page 2 comes when it has succeeded.
    void WizPage1NextButtonClick();
    void bCopyClick();
    void bSaveClick();
    void bEditClick();
    void backClick();
    // The running job, null when none runs.
    job::Job* runningJob() const { return m_job; }
    void waitForScript();

    QStackedWidget* pages() const { return m_pages; }
    QListWidget* objectList() const { return m_objectList; }
    QCheckBox* cbData() const { return m_cbData; }
    QCheckBox* cbDrop() const { return m_cbDrop; }
    ui::CodeEditor* sqlText() const { return m_sqlText; }
    QPushButton* nextButton() const { return m_next; }

    // The drop-down's image for a kind, -1 for a kind without one.
    static int imageIndexOf(TObjectType type);
    static QString defaultFileName(QWidget* owner);

    void done(int result) override;

private:
    QWidget* makePage(const QString& title, const QString& subtitle, QWidget* body, const QList<QPushButton*>& buttons);
    QWidget* makeChoicePage();
    QWidget* makeResultPage();
    void scriptFinished();
    void stopScript();

    Connection m_connection;
    EditorProvider m_editor;
    FileNameChooser m_chooseFileName;
    std::vector<TDBObject> m_objects;
    std::shared_ptr<QStringList> m_script;
    QPointer<job::Job> m_job;

    QStackedWidget* m_pages = nullptr;
    QListWidget* m_objectList = nullptr;
    QCheckBox* m_cbData = nullptr;
    QCheckBox* m_cbDrop = nullptr;
    ui::CodeEditor* m_sqlText = nullptr;
    QPushButton* m_next = nullptr;
};

} // namespace wyn
