#pragma once
// The shared services of the running application as the base forms ask for
// them: the data modules for the logged-in user and the session number.

#include "core/framework/UFormServices.h"

class TShellFormServices : public TFormServices {
public:
    db::Database* database() override;
    QString GetParam(const QString& IDParam) override;
    void SetParam(const QString& IDParam, const QString& ValueParam) override;
    bool AllowAccess(const QString& mFunction, int mNiveau) override;
    bool ModuleActive(const QString& mIDModule) override;
    qint64 sessionNumber() override;
    bool GetOption(const QString& mFieldName) override;
    void SetOption(const QString& mFieldName, bool mValue) override;
};
