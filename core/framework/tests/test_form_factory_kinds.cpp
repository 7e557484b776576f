// A class registered under the wrong kind is a programming error the user's
// session survives: the factory logs it where it was found and opens nothing
// (or the window without its record), instead of raising.

#include "FormTestSupport.h"
#include "TestForms.h"

#include "core/framework/UClassRegistry.h"
#include "core/framework/UFormFactory.h"

#include <QDialog>
#include <QMdiArea>

#include <gtest/gtest.h>

namespace {

// Filled by capture and read by the tests. It sits at namespace level because
// qInstallMessageHandler takes a plain function pointer, which cannot carry a fixture object.
QStringList logged;

void capture(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    // Warnings and debug output are dropped, so the counts the tests make are of critical messages
    // alone.
    if (type == QtCriticalMsg)
        logged << message;
}

// A dialog that is no list window, so CreateLstData finds it registered and still cannot use it.
class TFTestPlainDialog : public QDialog {
public:
    using QDialog::QDialog;
};

// A bare widget, not a QDialog, which CreateModal has to turn down.
class TFTestPlainWidget : public QWidget {
public:
    using QWidget::QWidget;
};

class FormFactoryKindsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        formtest::ensureApplication();
        database = new formtest::FormTestDatabase;
        TClassRegistry::instance().RegisterWidgetClass<TFTestList>(QStringLiteral("TFTestList"));
        TClassRegistry::instance().RegisterWidgetClass<TFTestPlainDialog>(QStringLiteral("TFTestPlainDialog"));
        TClassRegistry::instance().RegisterWidgetClass<TFTestPlainWidget>(QStringLiteral("TFTestPlainWidget"));
    }
    static void TearDownTestSuite()
    {
        delete database;
        database = nullptr;
    }
    void SetUp() override
    {
        environment = std::make_unique<formtest::FormEnvironment>(database->connection.get());
        // The environment is built before the handler goes in, so messages from its construction
        // never enter the list.
        logged.clear();
        previous = qInstallMessageHandler(capture);
    }
    void TearDown() override
    {
        // Put back before the environment is destroyed, so messages from its closing go to the
        // former handler.
        qInstallMessageHandler(previous);
        environment.reset();
    }

    static formtest::FormTestDatabase* database;
    std::unique_ptr<formtest::FormEnvironment> environment;
    QtMessageHandler previous = nullptr;
};

formtest::FormTestDatabase* FormFactoryKindsTest::database = nullptr;

TEST_F(FormFactoryKindsTest, WrongKindIsLoggedAndNothingOpens)
{
    TFormFactory& factory = TFormFactory::instance();
    EXPECT_EQ(factory.CreateLstData(QStringLiteral("TFTestPlainDialog"), QStringLiteral("FAM009A"),
                                    QStringLiteral("AM009-A:Individus"), 5, true, false, true),
              nullptr);
    // Two critical messages for one mistake: the first gives the expected kind in quotes and the
    // source place, the second the class. The assertion ends the test before a short list is
    // indexed.
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("\"form\""))) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains(QStringLiteral("UFormFactory.cpp:"))) << logged[0].toStdString();
    EXPECT_TRUE(logged[1].contains(QStringLiteral("TFTestPlainDialog"))) << logged[1].toStdString();
    EXPECT_TRUE(environment->main->mdiArea()->subWindowList().isEmpty());

    logged.clear();
    // Rejected is also what a cancelled QDialog returns, so the caller sees the refusal as a
    // cancel.
    EXPECT_EQ(factory.CreateModal(QStringLiteral("TFTestPlainWidget")), int(QDialog::Rejected));
    ASSERT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("\"dialog\""))) << logged[0].toStdString();

    // A list window asked for as a record window opens without a record.
    logged.clear();
    TFMainMDI* opened =
        factory.CreateDetData(QStringLiteral("TFTestList"), 1, QStringLiteral("NUM_CT"), nullptr,
                              QStringLiteral("AM009C"), QStringLiteral("AM009-C:Contact"), 3, true, true, 0, QString());
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(logged.size(), 2);
    EXPECT_TRUE(logged[0].contains(QStringLiteral("\"record\""))) << logged[0].toStdString();
}

} // namespace
