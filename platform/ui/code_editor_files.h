#pragma once
// Loads an editor's text from a file and saves it to one, through the file
// dialogs. Filters come as the callers write them ("Ficher script RUO
// (*.pas)|*.pas"); files are in Windows-1252, as the scripts and queries of
// the workstations were always written.

#include <QString>

#include <functional>

class QWidget;

namespace ui {

class CodeEditor;

class CodeEditorFiles {
public:
    enum class Purpose { Open, Save };
    // Asks for a file; an empty path when the user gives up.
    using Chooser = std::function<QString(Purpose purpose, const QString& folder, const QString& qtFilter,
                                          const QString& defaultSuffix)>;

    // filter: "description|patterns|description|patterns..."; defaultExtension with or without its dot.
    CodeEditorFiles(QString filter, QString defaultExtension, QWidget* dialogParent = nullptr);

    void setFolder(const QString& folder) { m_folder = folder; }
    QString folder() const { return m_folder; }
    // Replaces the file dialogs (tests, callers with a path of their own).
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }

    // The editor's text replaced by the chosen file (undoable); false when none was chosen.
    bool openInto(CodeEditor& editor);
    // The editor's text written to the chosen file; false when none was chosen.
    bool saveFrom(const CodeEditor& editor);

    static QString qtFilter(const QString& filter);
    // Both throw os::OsError on a file that cannot be read or written, and
    // text::TextError on a character Windows-1252 lacks.
    static QString readFile(const QString& path);
    static void writeFile(const QString& path, const QString& text);

private:
    QString choose(Purpose purpose) const;

    QString m_filter;
    QString m_defaultSuffix;
    QWidget* m_dialogParent;
    QString m_folder;
    Chooser m_chooser;
};

} // namespace ui
