#pragma once
// The window of one stored procedure or function: its parameters (or
// arguments), what it uses and what uses it, its DDL, for a procedure its
// grantees, and a printable sheet.

#include "admintool/table/object_window.h"
#include "admintool/table/routine_parameters.h"

class QTextEdit;

namespace wyn {

class TTableDdlPage;
class TTableDependenciesPage;
class TTableDocumentationPage;
class TTableGrantsPage;
class TTableTree;

class Twnd_wyn_Proc : public TObjectWindow {
    Q_OBJECT
public:
    static constexpr const char* kPlacementName = "wnd_wyn_Proc";
    static constexpr int kOutputImage = 17;
    static constexpr int kInputImage = 19;
    enum Page { pgParameters, pgDependencies, pgDDL, pgGrants, pgDocumentation };

    explicit Twnd_wyn_Proc(Services services, QWidget* parent = nullptr);
    ~Twnd_wyn_Proc() override;

    // IRefreshable
    void Refresh() override;
    // The sheet in the parameter list's current order.
    QStringList documentationLines() const;
    void PreviewHTML();

    const QList<TRoutineParameter>& parameters() const { return m_parameters; }
    TTableTree* parameterTree() const { return m_parameterTree; }
    QTextEdit* parameterDescription() const { return m_parameterDescription; }
    TTableDependenciesPage* dependenciesPage() const { return m_dependencies; }
    TTableDdlPage* ddlPage() const { return m_ddl; }
    TTableGrantsPage* grantsPage() const { return m_grants; }
    TTableDocumentationPage* documentationPage() const { return m_documentation; }

protected:
    void showStatus(int page) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fillParameters();
    void fillDependencies();

    QList<TRoutineParameter> m_parameters;
    TTableTree* m_parameterTree;
    QTextEdit* m_parameterDescription;
    TTableDependenciesPage* m_dependencies;
    TTableDdlPage* m_ddl;
    TTableGrantsPage* m_grants;
    TTableDocumentationPage* m_documentation;
};

} // namespace wyn
