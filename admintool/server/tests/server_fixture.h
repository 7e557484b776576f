#pragma once
// A database of the embedded engine with the data module connected to it, as
// the server windows' tests use it: three tables of known sizes, and the
// services run as the tool runs them, with the connection's account.

#include "admintool/metadata/dm_wyn_main.h"
#include "admintool/server/database_dialog_context.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace wyn::test {

class ServerFixture {
public:
    // With tables false, an empty database.
    explicit ServerFixture(bool tables = true);
    ~ServerFixture();
    QString path() const { return m_path; }
    QString folder() const { return m_folder.path(); }
    Tdm_wyn_Main& dataModule() { return *m_dataModule; }
    DatabaseDialogContext& context() { return m_context; }
    // Statements on the data module's attachment, committed.
    void execute(const QStringList& statements);
    // Another attachment as that user (created on the embedded engine's security database when needed).
    std::unique_ptr<db::Database> attachAs(const QString& user) const;
    int releases = 0;

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<Tdm_wyn_Main> m_dataModule;
    DatabaseDialogContext m_context;
};

} // namespace wyn::test
