#pragma once
// One undo step of the designer: the objects of some bands, or whole pages,
// before and after the change. Every edit is told this way, so that undoing
// it gives back exactly the model it started from.

#include "platform/report/designer/design_location.h"
#include "platform/report/report_page.h"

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

class TemplateChange : public QUndoCommand {
public:
    TemplateChange(DesignDocument& document, const QString& text);

    void addPatch(ContainerPatch patch) { m_containers.push_back(std::move(patch)); }
    void addPatch(PagePatch patch) { m_pages.push_back(std::move(patch)); }
    void setScript(const QStringList& before, const QStringList& after) { m_script = {before, after}; }
    bool isEmpty() const;

    void redo() override;
    void undo() override;

private:
    DesignDocument& m_document;
    std::vector<ContainerPatch> m_containers;
    std::vector<PagePatch> m_pages;
    std::optional<std::pair<QStringList, QStringList>> m_script; // before, after
};

} // namespace report
