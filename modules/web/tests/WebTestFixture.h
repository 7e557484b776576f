#pragma once
// The set-up the web windows' tests share: a demonstration database with the
// main data module (the favourites query), the forms' environment, the web
// windows registered by class name, a logged-in user and the local pages.

#include "FormTestSupport.h"
#include "framework_test_support.h"

#include "core/framework/UMainData.h"

#include <gtest/gtest.h>

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <memory>

namespace webtest {

class WebFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs one statement on the test's database, committed.
    void execute(const QString& sql, const QVariantList& params = {}) const;
    // The first column of the first row (null without a row).
    QVariant value(const QString& sql, const QVariantList& params = {}) const;
    void addFavorite(int number, const QString& name, const QString& address, int owner) const;

    QString databasePath;
    std::unique_ptr<TGlobalFunction> functions;
    std::unique_ptr<formtest::FormEnvironment> environment;
    std::unique_ptr<TMainData> mainData;
};

// Where a test leaves what a person looks at (screenshots).
QString artefactPath(const QString& name);

} // namespace webtest
