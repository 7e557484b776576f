/*
 * Keeps an edit as before and after values and plays it either way through the DesignDocument's
 * apply functions. redo() applies pages, containers, script and settings; undo() applies the
 * opposite values in the opposite order. QUndoStack calls redo() when the command is pushed, so
 * that is also how the edit first takes effect if the change was not made beforehand.
 */
#include "platform/report/designer/template_change.h"

#include "platform/report/designer/design_document.h"

namespace report {

ReportSettings ReportSettings::of(const ReportTemplate& reportTemplate)
{
    // Filled by position, so the order must follow the fields of ReportSettings. Several share the
    // type OpaqueParts: swapping two of them would still compile. A new field has to be added here
    // and in applyTo().
    return {reportTemplate.doublePass,      reportTemplate.variables,
            reportTemplate.queries,         reportTemplate.styleSheetName,
            reportTemplate.styles,          reportTemplate.opaque,
            reportTemplate.dataPageOpaque,  reportTemplate.variableCategories,
            reportTemplate.variablesOpaque, reportTemplate.stylesOpaque};
}

void ReportSettings::applyTo(ReportTemplate& reportTemplate) const
{
    reportTemplate.doublePass = doublePass;
    reportTemplate.variables = variables;
    reportTemplate.queries = queries;
    reportTemplate.styleSheetName = styleSheetName;
    reportTemplate.styles = styles;
    reportTemplate.opaque = opaque;
    reportTemplate.dataPageOpaque = dataPageOpaque;
    reportTemplate.variableCategories = variableCategories;
    reportTemplate.variablesOpaque = variablesOpaque;
    reportTemplate.stylesOpaque = stylesOpaque;
}

TemplateChange::TemplateChange(DesignDocument& document, const QString& text) : QUndoCommand(text), m_document(document)
{}

// Compares values, so a patch whose two sides are equal counts as no change; a script or settings
// never set count the same.
bool TemplateChange::isEmpty() const
{
    for (const ContainerPatch& patch : m_containers)
        if (!(patch.before == patch.after))
            return false;
    for (const PagePatch& patch : m_pages)
        if (patch.before != patch.after)
            return false;
    if (m_settings && !(m_settings->first == m_settings->second))
        return false;
    return !m_script || m_script->first == m_script->second;
}

void TemplateChange::redo()
{
    // Pages go first, so that the container patches meet the page list as the page patches leave
    // it.
    for (const PagePatch& patch : m_pages)
        m_document.applyPage(patch.index, patch.before, patch.after);
    for (const ContainerPatch& patch : m_containers)
        m_document.applyContainer(patch.container, patch.before, patch.after);
    if (m_script)
        m_document.applyScript(m_script->second);
    if (m_settings)
        m_document.applySettings(m_settings->second);
}

// Backwards, so that a page removed after another was changed comes back
// before the change is undone.
void TemplateChange::undo()
{
    if (m_settings)
        m_document.applySettings(m_settings->first);
    if (m_script)
        m_document.applyScript(m_script->first);
    for (auto patch = m_containers.rbegin(); patch != m_containers.rend(); ++patch)
        m_document.applyContainer(patch->container, patch->after, patch->before);
    for (auto patch = m_pages.rbegin(); patch != m_pages.rend(); ++patch)
        m_document.applyPage(patch->index, patch->after, patch->before);
}

} // namespace report
