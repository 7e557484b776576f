#pragma once
// The form services of a benchmark's windows: every right and module granted,
// parameters held in memory, the benchmark's own database.

#include "core/framework/UFormServices.h"

#include <QHash>
#include <QString>

namespace bench {

class BenchServices : public TFormServices {
public:
    explicit BenchServices(db::Database* database) : m_database(database) {}
    db::Database* database() override { return m_database; }
    QString GetParam(const QString& IDParam) override { return params.value(IDParam); }
    void SetParam(const QString& IDParam, const QString& ValueParam) override { params.insert(IDParam, ValueParam); }
    bool AllowAccess(const QString&, int) override { return true; }
    bool ModuleActive(const QString&) override { return true; }
    qint64 sessionNumber() override { return 1; }
    bool GetOption(const QString&) override { return false; }
    void SetOption(const QString&, bool) override {}
    QHash<QString, QString> params;

private:
    db::Database* m_database;
};

} // namespace bench
