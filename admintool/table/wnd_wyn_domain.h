#pragma once
// The window of one domain, trigger, generator or exception: its properties,
// the objects related to it, its DDL and, for a domain, a printable sheet.

#include "admintool/metadata/domain_info.h"
#include "admintool/table/object_properties.h"
#include "admintool/table/object_window.h"

namespace wyn {

class TTableDdlPage;
class TTableDependenciesPage;
class TTableDocumentationPage;
class TTableTree;

class Twnd_wyn_Domain : public TObjectWindow {
    Q_OBJECT
public:
    static constexpr const char* kPlacementName = "wnd_wyn_Domain";
    static constexpr int kRowImage = 19;
    static constexpr int kSetImage = 41;
    static constexpr int kClearedImage = 40;
    enum Page { pgGeneral, pgDependencies, pgDDL, pgDocumentation };

    explicit Twnd_wyn_Domain(Services services, QWidget* parent = nullptr);
    ~Twnd_wyn_Domain() override;

    // IRefreshable
    void Refresh() override;
    QStringList documentationLines() const;
    void PreviewHTML();

    const QList<TPropertyRow>& properties() const { return m_properties; }
    const TDomainInfo& domainInfo() const { return m_domain; }
    TTableTree* propertyTree() const { return m_propertyTree; }
    TTableDependenciesPage* dependenciesPage() const { return m_dependencies; }
    TTableDdlPage* ddlPage() const { return m_ddl; }
    TTableDocumentationPage* documentationPage() const { return m_documentation; }
    // Every node of the dependency tree, categories included.
    int dependencyNodeCount() const;

protected:
    void showStatus(int page) override;

private:
    void fillGeneral();
    void fillDependencies();

    TDomainInfo m_domain;
    QList<TPropertyRow> m_properties;
    TTableTree* m_propertyTree;
    TTableDependenciesPage* m_dependencies;
    TTableDdlPage* m_ddl;
    TTableDocumentationPage* m_documentation;
};

} // namespace wyn
