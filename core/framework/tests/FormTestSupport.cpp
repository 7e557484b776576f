/*
 * Builds what the form tests stand on: a QApplication, a database copy filled with known rows, and
 * the environment through which forms reach their main window and services. FormTestDatabase owns
 * its connection, while FormEnvironment only borrows the pointer it is given, so the database has
 * to outlive the environment. The environment publishes raw pointers in a process-wide object, so
 * two of them must not be alive at the same time.
 */
#include "FormTestSupport.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "db/testing/embedded_test_database.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/menu_images.h"

#include <QAbstractButton>
#include <QApplication>

namespace formtest {

void ensureApplication()
{
    if (!QApplication::instance()) {
        // QApplication keeps references to argc and argv for its whole life, so they are static
        // rather than locals.
        static int argc = 1;
        static char name[] = "core_framework_tests";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv); // lives for the whole run
    }
}

QStringList pictureFaults(QWidget& root, std::initializer_list<std::pair<const char*, int>> buttons)
{
    ui::MenuImages& images = ui::MenuImages::instance();
    images.apply(&root);
    QStringList faults;
    for (const auto& [name, image] : buttons) {
        const QString button = QString::fromLatin1(name);
        const auto* found = root.findChild<QAbstractButton*>(button);
        // The checks form one chain, so a button adds at most one fault. A button with no
        // imageIndex property reads as 0, which gives "image 0 instead of 5" when 5 is expected.
        if (!found)
            faults << button + QStringLiteral(": absent");
        else if (found->property("imageIndex").toInt() != image)
            faults << button
                    + QStringLiteral(": image %1 instead of %2").arg(found->property("imageIndex").toInt()).arg(image);
        else if (found->icon().isNull() || images.isStandIn(found->icon()))
            faults << button + QStringLiteral(": no picture");
    }
    return faults;
}

FormTestDatabase::FormTestDatabase() : path(testdb::EmbeddedTestDatabase::freshCopy())
{
    connection = connect();
    exec(QStringLiteral("CREATE TABLE TEST_CONTACT (NUM_CT INTEGER NOT NULL PRIMARY KEY, NOM_CT VARCHAR(60), "
                        "VILLE_CT VARCHAR(60), ACTIF_CT SMALLINT, NUM_ACT_CT INTEGER, \"MixedCase\" VARCHAR(20))"));
    exec(QStringLiteral("CREATE SEQUENCE INC_NUM_CT"));
    // Generated numbers start around 100, clear of low numbers such as 1 that a test inserts by
    // hand.
    exec(QStringLiteral("ALTER SEQUENCE INC_NUM_CT RESTART WITH 100"));
    exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) VALUES (1, 'MARTIN', 'Paul')"));
    exec(QStringLiteral("INSERT INTO GEN_CONSEILLER (NUM_CONS, NOM_CONS, PNOM_CONS) VALUES (2, 'DUPONT', 'Anne')"));
}

std::unique_ptr<db::Database> FormTestDatabase::connect() const
{
    return testdb::EmbeddedTestDatabase::connect(path);
}

void FormTestDatabase::exec(const QString& sql) const
{
    // Each call commits a transaction of its own, so a second connection made with connect() can
    // see the result.
    db::Transaction transaction(connection.get());
    db::Query statement(connection.get(), &transaction);
    statement.setSql(sql);
    statement.execSQL();
    transaction.commit();
}

void FormTestDatabase::insertContact(int number, const QString& name, const QString& town, int active,
                                     int activity) const
{
    db::Transaction transaction(connection.get());
    db::Query insert(connection.get(), &transaction);
    insert.setSql(QStringLiteral("INSERT INTO TEST_CONTACT (NUM_CT, NOM_CT, VILLE_CT, ACTIF_CT, NUM_ACT_CT) "
                                 "VALUES (:NUM, :NOM, :VILLE, :ACTIF, :ACT)"));
    insert.setParam(QStringLiteral("NUM"), number);
    insert.setParam(QStringLiteral("NOM"), name);
    insert.setParam(QStringLiteral("VILLE"), town);
    insert.setParam(QStringLiteral("ACTIF"), active);
    insert.setParam(QStringLiteral("ACT"), activity);
    insert.execSQL();
    transaction.commit();
}

int FormTestDatabase::scalar(const QString& sql) const
{
    db::Transaction transaction(connection.get());
    db::Query query(connection.get(), &transaction);
    query.setSql(sql);
    query.open();
    // An empty result counts as 0, so a caller cannot tell it from a stored 0.
    const int value = query.isEmpty() ? 0 : query.field(0)->asInteger();
    query.close();
    transaction.commit();
    return value;
}

FormEnvironment::FormEnvironment(db::Database* database)
{
    // No widget may be built before the application exists, so this comes before the main window.
    ensureApplication();
    services.db = database;
    main = std::make_unique<TStandInMainWindow>();
    main->show();
    TFormEnvironment::current().mainWindow = main.get();
    TFormEnvironment::current().services = &services;
}

FormEnvironment::~FormEnvironment()
{
    // Order matters here: windows close first, then deletions put off with deleteLater run at
    // once, while the main window and the services still exist for the destructors. Only then does
    // the main window go.
    TFormFactory::instance().CloseAllMDIForm();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    main.reset();
    TFormEnvironment::current().mainWindow = nullptr;
    TFormEnvironment::current().services = nullptr;
}

} // namespace formtest
