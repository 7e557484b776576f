#pragma once
// Which report folder a window offers and how it hands its record to a
// report: the folder under the resources folder's Etats/ tree and the report
// variables that receive the window's key fields, chosen from the window's
// class name. The main window answers getEtatPath through it.

#include "core/framework/UMainWindowInterface.h"

#include <QString>

class TReportFolder {
public:
    // The report settings of a window class; resourcesFolder ends with a separator.
    static TMainWindowInterface::EtatPath getEtatPath(const QString& resourcesFolder, const QString& mClassFormName);
    // The same under the session's resources folder.
    static TMainWindowInterface::EtatPath getEtatPath(const QString& mClassFormName);
};
