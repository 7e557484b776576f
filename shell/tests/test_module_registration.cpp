// The windows of Tamro_Core come from the registration units of the shell and
// of the modules, entered through the class list; the main window opens them
// by their class names.

#include "shell_test_support.h"

#include "core/framework/UAM012A.h"
#include "core/framework/UClassNotFound.h"
#include "core/framework/UClassRegistry.h"
#include "core/framework/UModuleForms.h"
#include "shell/ShellModule.h"
#include "shell/UFormClassList.h"
#include "shell/UMainRUO.h"
#include "shell/UModules.h"
#include "shell/USplash.h"
#include "modules/admin/AdminModule.h"
#include "modules/analysis/AnalysisModule.h"
#include "modules/admin/UAM005A.h"
#include "modules/admin/UAM013A.h"
#include "modules/contacts/ContactsModule.h"
#include "modules/dossiers/DossiersModule.h"
#include "modules/planning/PlanningModule.h"
#include "modules/planning/UAM038A.h"
#include "modules/sales/SalesModule.h"
#include "modules/web/WebModule.h"

#include "platform/db/query.h"
#include "platform/ui/db_edit.h"

#include <QApplication>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using shelltest::ShellEnvironment;

// Class names are compared here without regard to case, so both sides pass through this first.
// Names differing in case alone become one entry.
QSet<QString> upperCase(const QStringList& names)
{
    QSet<QString> set;
    for (const QString& name : names)
        set.insert(name.toUpper());
    return set;
}

// What each registration unit gives, unit by unit.
QList<TModuleForms> unitsForms()
{
    // Each unit fills a fresh TModuleForms, because one shared list could not show which unit gave
    // a name. A unit left out of this list makes the registry test fail, as its listed windows
    // would be registered without being given here.
    QList<TModuleForms> units;
    for (void (*registerForms)(TModuleForms&) :
         {&ShellModule::registerForms, &AdminModule::registerForms, &ContactsModule::registerForms,
          &DossiersModule::registerForms, &PlanningModule::registerForms, &WebModule::registerForms,
          &AnalysisModule::registerForms, &SalesModule::registerForms}) {
        TModuleForms forms;
        registerForms(forms);
        units << forms;
    }
    return units;
}

// The main window started and logged in as Claire MARTIN, as in the start-up tests.
class ModuleRegistrationTest : public ::testing::Test {
protected:
    // The window is prepared but not started: each test calls FormShow() itself when it needs the
    // start-up done.
    ModuleRegistrationTest()
    {
        shelltest::prepareMainWindow(env, splash, window, [](int) {});
    }
    ~ModuleRegistrationTest() override
    {
        // The window goes before the splash, and both while env is still alive.
        window.reset();
        splash.reset();
    }

    // Opens className as a modal window by its name and hands it, shown, to
    // inspect before closing it; the result of the modal showing.
    int openModal(const QString& className, const std::function<void(QDialog&)>& inspect)
    {
        // Queued before CreateModal(), which blocks until the dialog closes; the timer then fires
        // inside the dialog's own event loop. If the active modal widget is no dialog, inspect is
        // not run, which is why callers keep a flag of their own.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            inspect(*dialog);
            // Ends the modal loop with Rejected. It is reached even when an ASSERT in inspect
            // fails, since that returns from inspect alone, so the test cannot hang on an open
            // dialog.
            dialog->reject();
        });
        return GlobalData->CreateModal(className);
    }

    ShellEnvironment env;
    std::unique_ptr<TFSplash> splash;
    std::unique_ptr<TFMainRUO> window;
};

TEST(ModuleRegistration, EveryUnitGivesListedNamesThatNoOtherUnitGives)
{
    const QSet<QString> listed = upperCase(TFormClassList::FicheNames());
    QSet<QString> given;
    for (const TModuleForms& unit : unitsForms())
        for (const QString& name : unit.classNames()) {
            EXPECT_TRUE(listed.contains(name.toUpper())) << name.toStdString();
            // Checked before the insertion, so the second appearance of a name fails, whether it
            // comes from another unit or from the same one.
            EXPECT_FALSE(given.contains(name.toUpper())) << name.toStdString();
            given.insert(name.toUpper());
        }
    // Without these two known names the loops above would pass if the units gave nothing at all.
    EXPECT_TRUE(given.contains(QStringLiteral("TFAM005A")));
    EXPECT_TRUE(given.contains(QStringLiteral("TFSPLASHNEWYEAR")));
}

TEST_F(ModuleRegistrationTest, RegistryHoldsExactlyTheFormsOfTheRegistrationUnits)
{
    ASSERT_TRUE(window->FormShow()) << env.recorder.lastText().toStdString();
    QStringList given;
    for (const TModuleForms& unit : unitsForms())
        given << unit.classNames();
    const QSet<QString> listed = upperCase(TFormClassList::FicheNames());
    QSet<QString> registeredForms;
    // The registry may hold classes that are not in the class list; those are left aside, and the
    // comparison is about listed windows.
    for (const QString& name : TClassRegistry::instance().RegisteredNames())
        if (listed.contains(name.toUpper()))
            registeredForms.insert(name.toUpper());
    EXPECT_EQ(registeredForms, upperCase(given));
    EXPECT_EQ(upperCase(TModules::Forms().classNames()), upperCase(given));

    // Each name makes the class of its own unit, not something a table of the shell stands in with.
    for (const QString& name : given) {
        // Each object is deleted at the end of its turn. Should the window be its parent, deleting
        // the child first removes it from the parent, so it is not deleted twice.
        std::unique_ptr<QObject> made(TClassRegistry::instance().Create(name, window.get()));
        ASSERT_NE(made, nullptr);
        // Here the spelling must match exactly, case included. A class lacking Q_OBJECT would
        // report its base class's name and fail.
        EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), name);
    }
}

TEST_F(ModuleRegistrationTest, ListedNameWhoseModuleIsNotBuiltStaysUnknown)
{
    ASSERT_TRUE(window->FormShow());
    // Every listed window is built: one taken out of the registry stands for
    // a module left out of the build, and is put back afterwards.
    TClassRegistry::instance().UnregisterClass(QStringLiteral("TFAM038A"));
    EXPECT_FALSE(TClassRegistry::instance().IsRegistered(QStringLiteral("TFAM038A")));
    try {
        GlobalData->CreateLstData(QStringLiteral("TFAM038A"), QStringLiteral("FAM038A"),
                                  QStringLiteral("AM038-A:Ressources"), 0, true, true, false);
        // Records the failure without leaving the test, so the class is still put back below.
        ADD_FAILURE() << "opened a class nobody registered";
    } catch (const EClassNotFound& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Classe TFAM038A non trouvée"));
    }
    TClassRegistry::instance().RegisterWidgetClass<TFAM038A>(QStringLiteral("TFAM038A"));
}

TEST_F(ModuleRegistrationTest, CompanyFormOpensByItsClassNameOnTheOrganisation)
{
    ASSERT_TRUE(window->FormShow());
    bool shown = false;
    const int result = openModal(QStringLiteral("TFAM005A"), [&](QDialog& dialog) {
        auto* company = qobject_cast<TFAM005A*>(&dialog);
        // On failure this leaves the lambda alone; shown then stays false and the check after
        // openModal() fails too.
        ASSERT_NE(company, nullptr);
        shown = true;
        EXPECT_TRUE(company->QEntreprise->active());
        EXPECT_EQ(company->edit(QStringLiteral("NOM_ENT"))->text(), "Chambre d'agriculture de démonstration");
        EXPECT_EQ(company->QAntennes->recordCount(), 2);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(env.recorder.shown.isEmpty()) << env.recorder.lastText().toStdString();
}

TEST_F(ModuleRegistrationTest, RecordLocksListOpensByItsClassNameWithTheLocksHeld)
{
    ASSERT_TRUE(window->FormShow());
    // One lock, held by user 3, is the single record the list must show.
    env.execute("insert into APP_VERROU (NUM_VER, NUM_CONS_VER, ID_VER, SUB_ID_VER, DATE_VER) "
                "values (1, 3, 'AM009C12', '', current_timestamp)");
    bool shown = false;
    const int result = openModal(QStringLiteral("TFAM013A"), [&](QDialog& dialog) {
        auto* locks = qobject_cast<TFAM013A*>(&dialog);
        ASSERT_NE(locks, nullptr);
        shown = true;
        ASSERT_TRUE(locks->QVerrou->active());
        EXPECT_EQ(locks->QVerrou->recordCount(), 1);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(result, QDialog::Rejected);
    // Opening and closing the list must leave the lock in place.
    EXPECT_EQ(env.count("select count(*) from APP_VERROU"), 1);
}

} // namespace
