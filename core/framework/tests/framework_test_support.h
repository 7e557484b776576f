#pragma once
// Shared set-up of the data-module tests: installation settings with pass
// phrases of the tests' own, and a TGlobalFunction connected to an embedded
// copy of the schema (with or without the demonstration data).

#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"

#include "db/testing/embedded_test_database.h"

#include <QString>

#include <memory>

namespace frameworktest {

// Pass phrases and legacy key the tests encipher with.
inline void useTestInstallation()
{
    InstallationSettings& installation = Session::current().installation;
    installation.passwordPassPhrase = QStringLiteral("test-passwords-phrase");
    installation.filePassPhrase = QStringLiteral("TESTFILES");
    installation.legacyPasswordKey = QStringLiteral("legacytestkey");
}

// A TGlobalFunction on a database of its own, connected as the administrator
// (the embedded engine checks no password).
inline std::unique_ptr<TGlobalFunction> connectedFunctions(const QString& path)
{
    useTestInstallation();
    auto functions = std::make_unique<TGlobalFunction>();
    functions->DBBrelac->setDatabaseName(path);
    if (!functions->ConnectDataBase(QStringLiteral("SYSDBA"), QString()))
        return nullptr;
    return functions;
}

inline QString freshDemoDatabase()
{
    return testdb::EmbeddedTestDatabase::freshCopy(testdb::DemoData::With);
}

// Runs one statement as the administrator on path, committed.
void execute(const QString& path, const QString& sql, const QVariantList& params = {});

} // namespace frameworktest
