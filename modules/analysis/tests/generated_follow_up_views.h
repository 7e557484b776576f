#pragma once
// The attribute tables and views of one follow-up type made as the
// administrator makes them: the tables brought in line with the type's
// definitions, then the views manager's own "dossier" views of the type
// (V_ATTR_DEP_<code> and one per table attribute). Tests that read those
// views run on what the system generates, never on views written by hand.

#include "modules/dossiers/UViews.h"

#include "FormTestSupport.h"
#include "core/framework/UAttribTableGenerator.h"
#include "db/testing/embedded_test_database.h"

#include <QEventLoop>
#include <QStringList>
#include <QTimer>

namespace analysistest {

// Generates the views of the type; returns the errors told by the manager and
// the failure that ended its run, empty when all went well.
inline QStringList generateFollowUpViews(const formtest::FormTestDatabase& database, int type)
{
    TAttribTableGenerator::run(*database.connection, {QStringLiteral("USERPUBLIC"), QString()});
    TViewsManager manager(nullptr, database.path, testdb::EmbeddedTestDatabase::params(), QStringLiteral("USERPUBLIC"));
    QStringList errors;
    QObject::connect(&manager, &TViewsManager::OnError,
                     [&errors](const QString& text, const QString&) { errors.append(text); });
    QEventLoop loop;
    QObject::connect(&manager, &TViewsManager::runFinished, &loop, [&](const QString& failure) {
        if (!failure.isEmpty())
            errors.append(failure);
        loop.quit();
    });
    // A run that never ends fails the test rather than hanging it.
    bool finished = true;
    QTimer::singleShot(60000, &loop, [&] {
        finished = false;
        loop.quit();
    });
    manager.CreateViews(TViewsManager::TViewType::vtDEP, type);
    loop.exec();
    if (!finished)
        errors.append(QStringLiteral("the views manager did not finish"));
    return errors;
}

} // namespace analysistest
