#pragma once
// The two-page wizard that prepares a client installation medium.

#include "tools/dornel/medium_builder.h"

#include <QWizard>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

class TMain : public QWizard {
    Q_OBJECT
public:
    enum MediumKind { UsbKey = 0, Cd = 1, NetworkDrive = 2, HardDisk = 3 };

    // chooseFolder shows the folder dialog and gives "" when cancelled;
    // desktopFolder is where the CD folder is made.
    TMain(TMediumBuilder builder, QString desktopFolder, QWidget* parent = nullptr);

    void setFolderChooser(std::function<QString()> chooser) { mChooseFolder = std::move(chooser); }

    void cbSupportChange(int index);
    // "Créer le support".
    void btCreateClick();
    // The folder to build into, or "" after the warning that says why.
    QString ChooseMediumPath();

private:
    QWizardPage* buildWelcomePage();
    QWizardPage* buildMediumPage();

    TMediumBuilder mBuilder;
    QString mDesktopFolder;
    std::function<QString()> mChooseFolder;
    QComboBox* cbSupport;
    QCheckBox* cbAutoRun;
    QPushButton* btCreate;
    QLabel* lbTerminer;
    QProgressBar* pbCopy;
};
