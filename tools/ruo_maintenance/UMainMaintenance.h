#pragma once
// RUO Maintenance: switches the database's maintenance flag from a window
// with one toggle button, or from the command line ("ACTIF", "INACTIF").

#include "tools/ruo_maintenance/maintenance_command.h"
#include "tools/ruo_maintenance/maintenance_flag.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;

class TFMainMaintenance : public QDialog {
    Q_OBJECT
public:
    // programFolder holds Appli/System/Core/RUO_Server.ini.
    explicit TFMainMaintenance(QString programFolder, QWidget* parent = nullptr);

    // Connects and shows the flag; false (after its message) when the
    // program must end.
    bool Start();
    void btActiveClick();

private:
    void buildWindow();
    void ShowFlag(int value);
    // "Connecté à " and the path, shortened to the label's width; whole in its tip.
    void ShowConnection(const QString& databaseName);
    TMaintenanceCommand mSettings;
    TMaintenanceFlag mFlag;
    QPushButton* btActive;
    QLabel* lbInfo;
};
