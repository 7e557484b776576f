#pragma once
// The template under edit in the designer. Every change is one command of
// its undo stack, however many objects it touches, and the stack's clean
// state is the template's saved state. Objects are named uniquely in the
// report and are found by their names; the views listen to the signals.

#include "platform/report/designer/design_location.h"
#include "platform/report/designer/object_alignment.h"
#include "platform/report/designer/template_change.h"
#include "platform/report/report_template.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <QUndoStack>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace report {

class DesignDocument : public QObject {
    Q_OBJECT
public:
    explicit DesignDocument(QObject* parent = nullptr);

    const ReportTemplate& reportTemplate() const { return m_template; }
    // A new template: the undo stack is emptied and the template counts as saved.
    void setTemplate(ReportTemplate reportTemplate);
    QUndoStack& undoStack() { return m_undoStack; }
    bool isModified() const { return !m_undoStack.isClean(); }
    void markSaved() { m_undoStack.setClean(); }

    // Raise ReportError; a save writes a file beside the old one and puts it
    // in its place only once complete, and leaves the template modified when
    // it fails.
    void load(const QString& path);
    void save(const QString& path);
    QString fileName() const { return m_fileName; }
    // A new report has no file yet: its first save asks for one.
    void clearFileName() { m_fileName.clear(); }

    // Finding objects (the kept elements of unknown kinds among them).
    std::optional<DesignLocation> find(const QString& name) const;
    QRectF rectOf(const DesignLocation& location) const; // relative to its band
    const ReportObject* object(const QString& name) const;
    const OpaqueElement* opaqueElement(const QString& name) const;
    QStringList objectNames(int page) const;
    bool isNameUsed(const QString& name) const;
    // "Memo" gives "Memo1", then "Memo2"...
    QString uniqueName(const QString& base, const QStringList& reserved = {}) const;
    int nextGroup() const;
    static QString baseName(ObjectKind kind);
    static QString baseName(BandKind kind);
    static int groupOf(const ReportObject& object);

    // Selection, by names; selecting an object of a group selects the group.
    QStringList selection() const { return m_selection; }
    void setSelection(const QStringList& names);
    QStringList withGroups(const QStringList& names) const;

    // Edits, each one undo step.
    QString insertObject(const DesignContainer& container, ReportObject object);
    void insertObjects(const DesignContainer& container, std::vector<ReportObject> objects,
                       std::vector<OpaqueElement> opaque, const QString& text);
    void deleteObjects(const QStringList& names);
    void setRects(const std::vector<std::pair<QString, QRectF>>& rects, const QString& text);
    // Objects dropped at new places, on their band or on another one.
    struct Placement {
        QString name;
        DesignContainer container;
        QRectF rect;
    };
    void placeObjects(const std::vector<Placement>& placements, const QString& text);
    void moveObjects(const QStringList& names, QPointF delta, const QString& text);
    void resizeObjects(const QStringList& names, QSizeF delta);
    void changeObjects(const QStringList& names, const std::function<void(ReportObject&)>& change, const QString& text);
    void align(Alignment alignment, const QStringList& names);
    void group(const QStringList& names);
    void ungroup(const QStringList& names);
    void bringToFront(const QStringList& names);
    void sendToBack(const QStringList& names);
    int addPage();
    void deletePage(int index);
    QString insertBand(int page, BandKind kind, const QString& dataSetName = {});
    void setBandHeight(int page, int band, double height);
    void changeBand(int page, int band, const std::function<void(ReportBand&)>& change, const QString& text);
    // The script as typed, errors included.
    void setScript(const QStringList& lines);
    // A change of the report's settings and of its pages' (paper, columns,
    // the styles of objects), not of how many pages it has: one undo step.
    void changeReport(const std::function<void(ReportTemplate&)>& change, const QString& text);

    // Applied by the undo commands.
    void applyContainer(const DesignContainer& container, const ContainerContent& from, const ContainerContent& to);
    void applyPage(int index, const std::optional<ReportPage>& from, const std::optional<ReportPage>& to);
    ContainerContent content(const DesignContainer& container) const;
    void applyScript(const QStringList& lines);
    void applySettings(const ReportSettings& settings);

    static constexpr double unitsPerCentimetre = 37.7953;

signals:
    void objectAdded(const QString& name);
    void objectRemoved(const QString& name);
    void objectChanged(const QString& name);
    void selectionChanged();
    void pageAdded(int index);
    void pageRemoved(int index);
    // Anything on that page changed: its views draw it again.
    void pageChanged(int index);
    void templateReset();
    void scriptChanged();
    // Variables, queries, styles or options changed.
    void settingsChanged();
    void modifiedChanged(bool modified);

private:
    std::vector<ReportObject>& objectsOf(const DesignContainer& container);
    OpaqueParts& opaqueOf(const DesignContainer& container);
    // Runs the edit on copies of the containers of the named objects and
    // pushes the differences as one command.
    void editContainers(
        const QStringList& names, const QString& text,
        const std::function<void(const DesignContainer&, ContainerContent&, const std::vector<DesignLocation>&)>& edit);
    void push(TemplateChange* change);
    void signalDifferences(const ContainerContent& from, const ContainerContent& to);

    ReportTemplate m_template;
    QUndoStack m_undoStack;
    QStringList m_selection;
    QString m_fileName;
    bool m_compressed = false;
};

} // namespace report
