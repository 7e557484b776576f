// The schema installer run as a job: each script is a step, a cancel stops
// the installation before the next script, and the scripts applied before
// stay recorded so that the next upgrade finishes the work.

#include "db/testing/test_database_template.h"
#include "db/tool/admin_account.h"
#include "db/tool/schema_installer.h"
#include "db/tool/schema_scripts.h"

#include "platform/job/local_job.h"

#include <gtest/gtest.h>

#include <QDir>

namespace {

TEST(SchemaInstallerJob, CancelStopsBeforeTheNextScriptAndTheUpgradeFinishes)
{
    AdminAccount account;
    account.user = QStringLiteral("SYSDBA");
    const SchemaScripts scripts(SchemaScripts::findRootFolder());
    const QStringList all = scripts.names(SchemaScripts::Set::Schema);
    ASSERT_GT(all.size(), 3);
    SchemaInstaller installer(scripts, account);
    const QString path = QDir(testdb::TestDatabaseTemplate::folder()).filePath(QStringLiteral("installer-job.fdb"));
    QDir().remove(path);

    job::LocalJob creation([&](job::Progress& progress) {
        installer.setProgress(&progress);
        installer.create(path);
    });
    QStringList texts;
    QObject::connect(&creation, &job::Job::textChanged, &creation, [&texts](const QString& text) { texts << text; });
    QObject::connect(&creation, &job::Job::progressChanged, &creation, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, all.size());
        if (done == 2)
            creation.requestCancel();
    });
    EXPECT_FALSE(creation.exec());
    installer.setProgress(nullptr);
    EXPECT_EQ(creation.status(), job::Job::Status::Cancelled);
    EXPECT_EQ(
        texts,
        (QStringList{QStringLiteral("Application de %1").arg(all[0]), QStringLiteral("Application de %1").arg(all[1]),
                     QStringLiteral("Application de %1").arg(all[2])}));
    EXPECT_EQ(installer.status(path).applied, all.mid(0, 2));

    EXPECT_EQ(installer.upgrade(path), all.mid(2));
    EXPECT_TRUE(installer.status(path).missing.isEmpty());
}

} // namespace
