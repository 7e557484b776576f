// The preferences and fast-connect dialogs: the options both ways, the
// language switched at once but stored only by OK, the file types, and the
// fast connection's password kept enciphered.

#include "admintool/common/file_type_association.h"
#include "admintool/common/message_table.h"
#include "admintool/shell/dlg_fcc.h"
#include "admintool/shell/dlg_prefs.h"
#include "admintool/shell/language_catalogue.h"
#include "admintool/shell/tests/shell_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

using namespace wyn;
using namespace wyn::test;

namespace {

const QString kProgram = QStringLiteral("/opt/wyn/WYN");

// The associations are kept in two temporary folders, so the tests never change the file types of
// the user who runs them.
class PrefsTest : public ::testing::Test {
protected:
    PrefsTest() : association(data.path(), config.path()) { association.setRunCacheTools(false); }
    void TearDown() override
    {
        // The catalogue behind instance() is shared by the whole process. A test that switched it
        // to German would change the texts seen by later tests, so it is replaced by an empty one
        // and then set to English.
        LanguageCatalogue::instance() = LanguageCatalogue();
        LanguageCatalogue::instance().switchTo("en");
    }

    // Every file of both folders with its content.
    QMap<QString, QByteArray> snapshot() const
    {
        // The map goes from full path to content, so comparing two snapshots finds files that were
        // added, removed or given other content. A file rewritten with the same bytes counts as
        // unchanged.
        QMap<QString, QByteArray> files;
        for (const QTemporaryDir* folder : {&data, &config}) {
            QDirIterator it(folder->path(), QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                QFile file(it.next());
                file.open(QIODevice::ReadOnly);
                files.insert(file.fileName(), file.readAll());
            }
        }
        return files;
    }

    // The list shows extensions in capitals, so "GDB" is looked up although "gdb" was registered.
    // value(0) gives null when there is no such row.
    QTreeWidgetItem* fileType(TdlgPrefs& dialog, const QString& extension)
    {
        return dialog.fileTypes()->findItems(extension, Qt::MatchExactly).value(0);
    }

    // Both folders have to be declared before association, which is constructed from their paths.
    QTemporaryDir data;
    QTemporaryDir config;
    FileTypeAssociation association;
    // This is a catalogue of its own, empty until a test fills it, and separate from the shared
    // instance().
    LanguageCatalogue languages;
};

} // namespace

TEST_F(PrefsTest, OptionsAreShownAndReadBackThroughTheirControls)
{
    TSettings settings;
    settings.SilentMode = true;
    settings.FormatType = TFormatType::ftColumn;
    settings.ComplexParser = true;
    settings.ShowPlan = true;
    TdlgPrefs dialog(settings, languages, association, kProgram);
    // This box shows the opposite of its setting: SilentMode is true and the box is not ticked.
    // Ticking it further down therefore turns SilentMode off.
    EXPECT_FALSE(dialog.option("cbSilentMode")->isChecked());
    EXPECT_TRUE(dialog.option("cbFormatType")->isChecked());
    EXPECT_TRUE(dialog.findChild<QRadioButton*>("rbComplex")->isChecked());
    EXPECT_TRUE(dialog.option("cbShowPlan")->isChecked());
    EXPECT_EQ(dialog.result(), settings);

    dialog.option("cbSilentMode")->setChecked(true);
    // The box stands for a choice of two values: ticked is ftColumn and unticked is ftLine.
    dialog.option("cbFormatType")->setChecked(false);
    dialog.findChild<QRadioButton*>("rbSimple")->setChecked(true);
    const TSettings changed = dialog.result();
    EXPECT_FALSE(changed.SilentMode);
    EXPECT_EQ(changed.FormatType, TFormatType::ftLine);
    EXPECT_FALSE(changed.ComplexParser);
}

TEST_F(PrefsTest, HintsOfTheOptionsGoToTheDescriptionBox)
{
    TdlgPrefs dialog(TSettings(), languages, association, kProgram);
    EXPECT_EQ(dialog.description()->text(), TdlgPrefs::kInitialDescription);
    // No real mouse moves over the dialog, so the event that would bring up the hint is sent by
    // hand.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(dialog.option("cbStopOnError"), &enter);
    EXPECT_EQ(dialog.description()->text(), "A script stops at its first failing statement.");
}

TEST_F(PrefsTest, AnEmptyLanguageListShowsEnglishDisabledAndKeepsTheLanguage)
{
    TSettings settings;
    settings.Language = "fr";
    TdlgPrefs dialog(settings, languages, association, kProgram);
    ASSERT_EQ(dialog.languageList()->count(), 1);
    EXPECT_EQ(dialog.languageList()->itemText(0), "English");
    EXPECT_FALSE(dialog.languageList()->isEnabled());
    // The list can show nothing but English here, yet the stored "fr" has to come back unchanged.
    // Otherwise a missing language file would cost the user the choice at the next OK.
    EXPECT_EQ(dialog.result().Language, "fr");
}

TEST_F(PrefsTest, OkWithNoChangeLeavesTheAssociationsUntouched)
{
    association.RegisterFileType("gdb", QString(), "Interbase databases", kProgram, kProgram + ",1");
    // Taken after the registration, so any difference found later was made by the dialog.
    const auto before = snapshot();
    TdlgPrefs dialog(TSettings(), languages, association, kProgram);
    dialog.show();
    EXPECT_EQ(fileType(dialog, "GDB")->checkState(0), Qt::Checked);
    EXPECT_EQ(fileType(dialog, "FDB")->checkState(0), Qt::Unchecked);
    dialog.accept();
    dialog.applyFileTypes();
    EXPECT_EQ(snapshot(), before);
}

TEST_F(PrefsTest, UntickingFdbLeavesAnotherProgramsAssociationAlone)
{
    association.RegisterFileType("fdb", QString(), "Firebird databases", "/usr/bin/flamerobin", QString());
    association.RegisterFileType("gdb", QString(), "Interbase databases", kProgram, QString());
    TdlgPrefs dialog(TSettings(), languages, association, kProgram);
    dialog.show();
    // FDB is associated, but with another program, so its box is not ticked. The apply below has
    // to tell this unchanged box from GDB, which the test unticks, and remove only the latter.
    EXPECT_EQ(fileType(dialog, "FDB")->checkState(0), Qt::Unchecked);
    fileType(dialog, "GDB")->setCheckState(0, Qt::Unchecked);
    dialog.applyFileTypes();
    EXPECT_EQ(association.GetAssociatedProgram("fdb"), "/usr/bin/flamerobin");
    EXPECT_TRUE(association.GetAssociatedProgram("gdb").isEmpty());

    // Ticking is an explicit wish, so this time the association is taken over from the other
    // program. The same dialog is applied twice, so the second apply has to work from the changed
    // state.
    fileType(dialog, "FDB")->setCheckState(0, Qt::Checked);
    dialog.applyFileTypes();
    EXPECT_EQ(association.GetAssociatedProgram("fdb"), kProgram);
}

TEST_F(PrefsTest, CancelAfterChoosingALanguageKeepsItOnScreenButNotInTheSettings)
{
    // ShowPreferences is given no catalogue, so the languages go into the shared instance() and
    // not into the fixture's own.
    LanguageCatalogue::instance() =
        LanguageCatalogue({LanguageFile::parse("@code=de\n@name=Deutsch\nlc_NoConn=<keine Verbindung>\n")});
    TSettings settings;
    int switches = 0;
    // ShowPreferences does not return until its dialog is closed. The timer fires inside the
    // dialog's own event loop, where the dialog can be found as the active modal widget, operated
    // and cancelled.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<TdlgPrefs*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QComboBox* list = dialog->languageList();
        ASSERT_TRUE(list->isEnabled());
        list->setCurrentIndex(list->findText("Deutsch"));
        dialog->reject();
    });
    // Cancelling returns false and leaves settings alone, but the switch made in the list has
    // already happened: the callback ran once and lc gives German texts.
    EXPECT_FALSE(ShowPreferences(settings, nullptr, [&] { ++switches; }));
    EXPECT_EQ(lc("lc_NoConn"), "<keine Verbindung>");
    EXPECT_EQ(LanguageCatalogue::instance().currentCode(), "de");
    EXPECT_EQ(settings.Language, "en");
    EXPECT_EQ(switches, 1);
}

TEST_F(PrefsTest, OkStoresTheChosenLanguagesCode)
{
    languages = LanguageCatalogue({LanguageFile::parse("@code=de\n@name=Deutsch\n")});
    TdlgPrefs dialog(TSettings(), languages, association, kProgram);
    EXPECT_EQ(dialog.languageList()->currentText(), "English");
    dialog.languageList()->setCurrentIndex(dialog.languageList()->findText("Deutsch"));
    // The result holds the code from "@code", not the name shown in the list. The catalogue has
    // switched as well, although the dialog was never accepted.
    EXPECT_EQ(dialog.result().Language, "de");
    EXPECT_EQ(languages.currentCode(), "de");
}

TEST_F(PrefsTest, TheFastConnectPasswordIsWrittenEnciphered)
{
    FastConnectSettings fast;
    fast.FCC_Charset = "WIN1252";
    fast.FCC_Dialect = 1;
    TdlgFCC fcc(fast);
    auto* password = fcc.findChild<QLineEdit*>("edPassword");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(fcc.findChild<QComboBox*>("cbCharset")->count(), 31);
    EXPECT_EQ(fcc.findChild<QComboBox*>("cbCharset")->currentText(), "WIN1252");
    EXPECT_EQ(fcc.findChild<QComboBox*>("cbDialect")->currentText(), "1");
    password->setText("Sesame-42");

    TdlgPrefs dialog(TSettings(), languages, association, kProgram);
    // fastConnect() gives access to the dialog's own copy, so the assignment carries the password
    // from one dialog into the result of the other.
    dialog.fastConnect() = fcc.result();
    const TSettings settings = dialog.result();
    EXPECT_EQ(settings.FCC_Password, "Sesame-42");
    EXPECT_EQ(settings.FCC_Dialect, 1);

    TempStores temp;
    temp.stores->Settings = settings;
    temp.stores->SaveSettings();
    QFile file(temp.stores->settingsFileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The raw bytes are searched because reading through TSettings would give the password back in
    // plain text. The key has to be there and the password must not, while the reread at the end
    // shows that the value can be restored.
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.contains("FCC_Password="));
    EXPECT_FALSE(bytes.contains("Sesame-42"));
    TSettings reread;
    reread.loadFromFile(temp.stores->settingsFileName());
    EXPECT_EQ(reread.FCC_Password, "Sesame-42");
}

TEST_F(PrefsTest, TheFastConnectDialogPreselectsDialectThree)
{
    FastConnectSettings fast;
    fast.FCC_Dialect = 2;
    TdlgFCC fcc(fast);
    // A stored dialect 2 is not kept and falls back to 3, while the dialect 1 of the test above is
    // shown as it is.
    EXPECT_EQ(fcc.findChild<QComboBox*>("cbDialect")->currentText(), "3");
}
