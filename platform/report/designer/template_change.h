#pragma once
// One undo step of the designer: the objects of some bands, or whole pages,
// before and after the change. Every edit is told this way, so that undoing
// it gives back exactly the model it started from.

#include "platform/report/designer/design_location.h"
#include "platform/report/report_template.h"

#include <QUndoCommand>

#include <optional>
#include <vector>

namespace report {

class DesignDocument;

struct ContainerContent {
    std::vector<ReportObject> objects;
    OpaqueParts opaque;

    bool operator==(const ContainerContent&) const = default;
};

struct ContainerPatch {
    DesignContainer container;
    ContainerContent before;
    ContainerContent after;
};

// A page added (no before), removed (no after) or changed as a whole.
struct PagePatch {
    int index = 0;
    std::optional<ReportPage> before;
    std::optional<ReportPage> after;
};

// The report's own parts, outside its pages: passes, variables, queries,
// style sheet and the kept attributes (title, description...).
struct ReportSettings {
    bool doublePass = false;
    std::vector<ReportVariable> variables;
    std::vector<ReportQueryDefinition> queries;
    QString styleSheetName;
    std::vector<ReportStyle> styles;
    OpaqueParts opaque;
    OpaqueParts dataPageOpaque;
    std::vector<ReportVariableCategory> variableCategories;
    OpaqueParts variablesOpaque;
    OpaqueParts stylesOpaque;

    static ReportSettings of(const ReportTemplate& reportTemplate);
    void applyTo(ReportTemplate& reportTemplate) const;
    bool operator==(const ReportSettings&) const = default;
};

class TemplateChange : public QUndoCommand {
public:
    TemplateChange(DesignDocument& document, const QString& text);

    void addPatch(ContainerPatch patch) { m_containers.push_back(std::move(patch)); }
    void addPatch(PagePatch patch) { m_pages.push_back(std::move(patch)); }
    void setScript(const QStringList& before, const QStringList& after) { m_script = {before, after}; }
    void setSettings(const ReportSettings& before, const ReportSettings& after) { m_settings = {before, after}; }
    bool isEmpty() const;

    void redo() override;
    void undo() override;

private:
    DesignDocument& m_document;
    std::vector<ContainerPatch> m_containers;
    std::vector<PagePatch> m_pages;
    std::optional<std::pair<QStringList, QStringList>> m_script; // before, after
    std::optional<std::pair<ReportSettings, ReportSettings>> m_settings; // before, after
};

} // namespace report
