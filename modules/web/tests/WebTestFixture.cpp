/*
 * Gives each web test a fresh demo database, the objects the forms need and a known user in the
 * process-wide session. SetUp() builds from the database connection upwards and TearDown() takes
 * things down from the top, then resets the global state that would otherwise reach the next test.
 * The helpers write and read the same database directly, so a test can prepare rows and check what
 * a form stored.
 */
#include "WebTestFixture.h"

#include "core/framework/Session.h"
#include "core/framework/UClassRegistry.h"
#include "modules/web/UAM015A.h"
#include "modules/web/UAM015B.h"
#include "modules/web/UAM015C.h"
#include "modules/web/UAM015D.h"
#include "modules/web/UWebPage.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QDir>

namespace webtest {

void WebFixture::SetUp()
{
    databasePath = frameworktest::freshDemoDatabase();
    functions = frameworktest::connectedFunctions(databasePath);
    // A failed assertion leaves SetUp() at once, before the connection is dereferenced below.
    ASSERT_TRUE(functions);
    environment = std::make_unique<formtest::FormEnvironment>(functions->DBBrelac);
    mainData = std::make_unique<TMainData>(functions.get());
    TClassRegistry& registry = TClassRegistry::instance();
    registry.RegisterWidgetClass<TFAM015A>(QStringLiteral("TFAM015A"));
    registry.RegisterWidgetClass<TFAM015B>(QStringLiteral("TFAM015B"));
    registry.RegisterWidgetClass<TFAM015C>(QStringLiteral("TFAM015C"));
    registry.RegisterWidgetClass<TFAM015D>(QStringLiteral("TFAM015D"));

    Session& session = Session::current();
    session.resourcesFolder =
        QString::fromLocal8Bit(qgetenv("TAMRO_SOURCE_DIR")) + QStringLiteral("/modules/web/resources/");
    // Not user 1, who owns the shared favourites, so personal and shared rows can be told apart.
    session.userNumber = 2;
    session.userFullName = QStringLiteral("Hélène Le Gall");
    session.userLastName = QStringLiteral("Le Gall");
    session.userPassword = QStringLiteral("app-secret");
    session.extranetLogin = QStringLiteral("hlegall");
    session.setExtranetPassword(QStringLiteral("extranet-secret"));
}

void WebFixture::TearDown()
{
    environment.reset();
    // Objects released with deleteLater() are destroyed now, while the main data and the
    // connection still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    mainData.reset();
    // Goes last of the three, since the environment and the main data were both built on it.
    functions.reset();
    Session::current().clearUser();
    Session::current().installation = InstallationSettings();
    frameworktest::useTestInstallation();
    // The accepted certificates are static and would outlive this test's server.
    TWebPage::forgetAcceptedCertificates();
}

void WebFixture::execute(const QString& sql, const QVariantList& params) const
{
    frameworktest::execute(databasePath, sql, params);
}

// Returns the first column of the first row, or an invalid QVariant when there is no row.
// Parameters are bound by position, from 0.
QVariant WebFixture::value(const QString& sql, const QVariantList& params) const
{
    // Each call uses a transaction of its own, separate from those of the forms.
    db::Transaction transaction(functions->DBBrelac);
    transaction.start();
    QVariant result;
    {
        // The inner block ends the statement before its transaction is committed.
        db::Statement statement(functions->DBBrelac, &transaction);
        statement.prepare(sql);
        for (int index = 0; index < params.size(); ++index)
            statement.setParam(index, params.at(index));
        statement.execute();
        if (statement.fetch())
            result = statement.value(0);
    }
    transaction.commit();
    return result;
}

void WebFixture::addFavorite(int number, const QString& name, const QString& address, int owner) const
{
    execute(QStringLiteral("insert into REF_WEB_FAV (NUM_FAV, NOM_FAV, ADR_FAV, NUM_CONS) values (?, ?, ?, ?)"),
            {number, name, address, owner});
}

// Where a test puts a file it produces: the web module's folder under the build directory named by
// the environment, or the system's temporary folder when the variable is unset or empty. The
// folder is not created here.
QString artefactPath(const QString& name)
{
    const QString folder = QString::fromLocal8Bit(qgetenv("TAMRO_BINARY_DIR"));
    return QDir(folder.isEmpty() ? QDir::tempPath() : folder + QStringLiteral("/modules/web")).filePath(name);
}

} // namespace webtest
