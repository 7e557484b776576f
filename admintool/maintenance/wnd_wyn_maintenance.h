/*
 * Declares a wizard whose choice page holds the file, the operation and its options, and whose
 * Next button starts the job. The public setters fill that page from code through the same widgets
 * the user works with, so nextClicked has a single source to read from.
 */
#pragma once
// "Database Maintenance Wizard": statistics, validation, shutdown or online
// of any database file, connected or not, through the services interface.

#include "admintool/maintenance/maintenance_context.h"
#include "admintool/maintenance/service_login.h"
#include "admintool/maintenance/service_target.h"
#include "admintool/maintenance/service_wizard.h"

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QListWidget;
class QStackedWidget;

namespace wyn {

class Twnd_wyn_Maintenance : public ServiceWizard {
    Q_OBJECT
public:
    // The values double as radio button ids and as page indexes of m_panels, so they must start at
    // 0 and stay in step with the captions.
    enum Operation { Statistics, Validation, Shutdown, Online };

    explicit Twnd_wyn_Maintenance(const MaintenanceContext& context, QWidget* parent = nullptr);

    void setFileName(const QString& name);
    void chooseOperation(Operation operation);
    void setShutdownMode(int mode);
    void setWait(const QString& text);

protected:
    void nextClicked() override;

private:
    QWidget* buildChoicePage();
    QWidget* buildValidationPanel();
    QWidget* buildShutdownPanel();
    void keepSettings() const;
    void runStatisticsOrValidation(Operation operation, const ServiceTarget& target, const ServiceLogin& login);
    void runConfiguration(Operation operation, const ServiceTarget& target, const ServiceLogin& login);

    // A copy, so the wizard keeps the connection details it was opened with.
    MaintenanceContext m_context;
    QLineEdit* m_file = nullptr;
    QButtonGroup* m_operations = nullptr;
    QStackedWidget* m_panels = nullptr;
    QListWidget* m_validationChecks = nullptr;
    QComboBox* m_globalAction = nullptr;
    QButtonGroup* m_shutdownModes = nullptr;
    QLineEdit* m_wait = nullptr;
};

} // namespace wyn
