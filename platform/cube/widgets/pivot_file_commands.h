#pragma once
// The pivot grid's files: layouts (".cubelayout"), cubes with their data
// (".cube", reopened without a database) and the export of the grid as shown
// (".xlsx"). Each command has a form that takes a path and raises, and a form
// for the toolbar and the context menu that asks for the file in the grid's
// folder of its kind and shows what went wrong. Saving a cube and exporting
// run as jobs on a thread of their own, from a copy of the data taken when
// they start.

#include <QObject>
#include <QString>

#include <functional>

class QAction;

namespace job {
class Job;
}

namespace cube {

class PivotGrid;

class PivotFileCommands : public QObject {
    Q_OBJECT
public:
    static inline const QString layoutFilter = QStringLiteral("Schéma d'analyse (*.cubelayout)");
    static inline const QString cubeFilter = QStringLiteral("Cube d'analyse (*.cube)");
    static inline const QString exportFilter = QStringLiteral("Classeur Excel (*.xlsx)");

    explicit PivotFileCommands(PivotGrid& grid);

    QAction* saveLayoutAction() const { return m_saveLayout; }
    QAction* openLayoutAction() const { return m_openLayout; }
    QAction* saveCubeAction() const { return m_saveCube; }
    QAction* openCubeAction() const { return m_openCube; }
    QAction* exportAction() const { return m_export; }
    QList<QAction*> actions() const { return {m_saveLayout, m_openLayout, m_saveCube, m_openCube, m_export}; }

    // Raise FileWriteError, LayoutError or CubeFileError; the grid is unchanged when reading fails.
    void saveLayout(const QString& path) const;
    void openLayout(const QString& path);
    void openCube(const QString& path);
    // Started jobs, owned by the grid; the file stands under its name once they succeed.
    job::Job* saveCube(const QString& path);
    job::Job* exportToExcel(const QString& path);

    // Which file to use: a file dialog unless a test replaces it. Gets the
    // folder and the filter; returns the path, empty when the user cancels.
    using FileChooser = std::function<QString(const QString& folder, const QString& filter)>;
    void setSaveFileChooser(FileChooser chooser) { m_chooseSave = std::move(chooser); }
    void setOpenFileChooser(FileChooser chooser) { m_chooseOpen = std::move(chooser); }

    void askSaveLayout();
    void askOpenLayout();
    void askSaveCube();
    void askOpenCube();
    void askExport();

signals:
    // A job of the grid's files has started: its window follows it.
    void jobStarted(job::Job* job);

private:
    QString chooseSave(const QString& folder, const QString& filter, const QString& suffix) const;
    QString chooseOpen(const QString& folder, const QString& filter) const;
    void follow(job::Job* job, const QString& title, const QString& path);
    static QString withSuffix(const QString& path, const QString& suffix);

    PivotGrid& m_grid;
    FileChooser m_chooseSave;
    FileChooser m_chooseOpen;
    QAction* m_saveLayout = nullptr;
    QAction* m_openLayout = nullptr;
    QAction* m_saveCube = nullptr;
    QAction* m_openCube = nullptr;
    QAction* m_export = nullptr;
};

} // namespace cube
