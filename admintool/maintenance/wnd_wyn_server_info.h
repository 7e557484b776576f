#pragma once
// "Server Information Wizard": a server's version, configuration and attached
// databases, or its log, through the services interface.

#include "admintool/maintenance/maintenance_context.h"
#include "admintool/maintenance/service_wizard.h"

class QLineEdit;
class QRadioButton;

namespace wyn {

class Twnd_wyn_ServerInfo : public ServiceWizard {
    Q_OBJECT
public:
    explicit Twnd_wyn_ServerInfo(const MaintenanceContext& context, QWidget* parent = nullptr);

    void setServerName(const QString& name);
    void chooseLog(bool log);

protected:
    void nextClicked() override;

private:
    MaintenanceContext m_context;
    QLineEdit* m_server = nullptr;
    QRadioButton* m_log = nullptr;
    QRadioButton* m_properties = nullptr;
};

} // namespace wyn
