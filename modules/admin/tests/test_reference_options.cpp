#include "modules/admin/UAM011A.h"

#include "FormTestSupport.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UGlobalFunction.h"
#include "core/framework/UStandInMainWindow.h"
#include "framework_test_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class ReferenceOptionsTest : public ::testing::Test {
protected:
    ReferenceOptionsTest()
    {
        formtest::ensureApplication();
        database.exec(QStringLiteral("DELETE FROM APP_PARAM"));
        for (const auto& [key, value] : {std::pair{"ETH_ALERT_MAIL", "oui"}, std::pair{"FTP_PASS", "old"},
                                         std::pair{"ETH_SMTP_PASS", "smtp"}, std::pair{"FTP_HOST", "ftp.local"}})
            frameworktest::execute(database.path,
                                   QStringLiteral("INSERT INTO APP_PARAM (ID_PARAM, VALUE_PARAM) VALUES (?, ?)"),
                                   {QLatin1String(key), QLatin1String(value)});
    }

    std::unique_ptr<TFAM011A> shownWindow()
    {
        auto window = std::make_unique<TFAM011A>();
        window->show();
        return window;
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    std::unique_ptr<TGlobalFunction> functions = frameworktest::connectedFunctions(database.path);
    TGlobalData data{functions.get()};
};

TEST_F(ReferenceOptionsTest, ShowsItsPagesAndButtons)
{
    auto window = shownWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("AM011-A : Gestion des référentiels du logiciel"));
    ASSERT_EQ(window->pgRef->count(), 4);
    const QStringList pages{QStringLiteral("Modules"), QStringLiteral("Référentiels"), QStringLiteral("Options "),
                            QStringLiteral("Planning")};
    for (int i = 0; i < pages.size(); ++i)
        EXPECT_EQ(window->pgRef->tabText(i), pages[i]);
    EXPECT_EQ(window->pgRef->currentIndex(), 0);
    EXPECT_EQ(window->btFermer->text(), QStringLiteral("&Annuler"));
    EXPECT_EQ(window->btOK->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(window->btEnregForm->text(), QStringLiteral("&Enregistrer"));
}

TEST_F(ReferenceOptionsTest, AKeyMissingFromTheParametersIsNeitherShownNorWritten)
{
    auto window = shownWindow();
    window->pgRef->setCurrentWidget(window->tsOptions);
    for (QToolButton* panel : window->optionPanels())
        panel->setChecked(true);
    auto* missing = qobject_cast<QLineEdit*>(window->optionControl(QStringLiteral("FTP_BASE")));
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->isVisible());
    EXPECT_TRUE(window->optionControl(QStringLiteral("FTP_HOST"))->isVisible());
    missing->setText(QStringLiteral("/srv"));
    window->btOK->click();
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM APP_PARAM WHERE ID_PARAM = 'FTP_BASE'")), 0);
}

TEST_F(ReferenceOptionsTest, YesNoValuesShowUpperCasedAndPanelsOpenCollapsed)
{
    auto window = shownWindow();
    auto* alerts = qobject_cast<QComboBox*>(window->optionControl(QStringLiteral("ETH_ALERT_MAIL")));
    ASSERT_NE(alerts, nullptr);
    EXPECT_EQ(alerts->currentText(), QStringLiteral("OUI"));
    ASSERT_EQ(window->optionPanels().size(), 6);
    for (QToolButton* panel : window->optionPanels())
        EXPECT_FALSE(panel->isChecked()) << panel->text().toStdString();
}

TEST_F(ReferenceOptionsTest, PasswordsAreMaskedAndSavedAsTyped)
{
    auto window = shownWindow();
    for (const char* key : {"FTP_PASS", "ETH_SMTP_PASS"}) {
        auto* edit = qobject_cast<QLineEdit*>(window->optionControl(QLatin1String(key)));
        ASSERT_NE(edit, nullptr) << key;
        EXPECT_EQ(edit->echoMode(), QLineEdit::Password) << key;
    }
    qobject_cast<QLineEdit*>(window->optionControl(QStringLiteral("FTP_PASS")))->setText(QStringLiteral("n3w 'pw"));
    window->btOK->click();
    EXPECT_EQ(data.GetParam(QStringLiteral("FTP_PASS")), QStringLiteral("n3w 'pw"));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(ReferenceOptionsTest, SavingRefiltersTheMenusThenRebuildsTheAttributes)
{
    auto window = shownWindow();
    window->btEnregForm->click();
    EXPECT_EQ(environment.main->hideMenusCalls, 1);
    EXPECT_EQ(environment.main->alterAttribCalls, 1);
    EXPECT_TRUE(window->isVisible()) << "saving keeps the window open";
}

} // namespace
