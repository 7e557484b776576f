// The report block dialog on a report folder the test makes: the lines its
// drop-down adds, the block file's bytes, refused names, and the opening
// from a list window's menu entry.

#include "modules/analysis/UBlocDetat.h"

#include "FormTestSupport.h"
#include "core/framework/UReportMenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a temporary report folder whose files cover the cases the menu has to tell apart: a
// nested report, a name starting with "-", another extension and a plain one. The tests point the
// dialog at it, trigger menu entries or type lines, press Ok and compare the bytes of the block
// file. Messages go to the environment, where refusals can be read.
class ReportBlockTest : public ::testing::Test {
protected:
    ReportBlockTest()
    {
        formtest::ensureApplication();
        // The closing slash is needed because file names are simply appended to this text.
        folder = reports.path() + QLatin1Char('/');
        for (const char* file : {"Relances/Clients/x.fr3", "-Spécial.fr3", "Ancien.fr4", "Bilan.fr3"}) {
            const QString path = folder + QString::fromUtf8(file);
            // Creates the nested folders first, since opening a file for writing does not create
            // missing directories.
            QDir().mkpath(QFileInfo(path).path());
            QFile made(path);
            // Opening for writing is enough to create the file, which stays empty: the tests
            // depend on the names, not the contents.
            made.open(QIODevice::WriteOnly);
        }
    }
    // The drop-down's entry of a file, found by its plain caption anywhere in the tree.
    static QAction* entry(QMenu* menu, const QString& caption)
    {
        for (QAction* action : menu->actions()) {
            // A submenu is searched but never matched itself, so a folder that shares a report's
            // caption cannot be returned in its place. The search goes depth first and gives null
            // when nothing fits.
            if (action->menu())
                if (QAction* inner = entry(action->menu(), caption))
                    return inner;
            if (!action->menu() && TReportMenu::plainCaption(action->text()) == caption)
                return action;
        }
        return nullptr;
    }
    QByteArray blockFile(const QString& name)
    {
        QFile file(folder + name + QStringLiteral(".blc"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

    formtest::FormTestDatabase database;
    formtest::FormEnvironment environment{database.connection.get()};
    QTemporaryDir reports;
    QString folder;
};

} // namespace

TEST_F(ReportBlockTest, TheDialogShowsItsTextsAndOffersNothingWithoutAFolder)
{
    TFBlocDetat dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Créer un nouveau bloc d'états..."));
    EXPECT_EQ(dialog.edNom->text(), QStringLiteral("Nouveau bloc d'état"));
    EXPECT_EQ(dialog.lbNote->text(), TFBlocDetat::NoteText);
    EXPECT_EQ(dialog.btAjouter->text(), QStringLiteral("&Ajouter l'état..."));
    EXPECT_EQ(dialog.btOk->text(), QStringLiteral("&Ok"));
    EXPECT_EQ(dialog.btAnnuler->text(), QStringLiteral("&Annuler"));
    // No report path has been set: the menu stays empty and the user gets no message.
    dialog.FillReports();
    EXPECT_TRUE(dialog.pmEtats->actions().isEmpty());
    EXPECT_TRUE(environment.messages.shown.isEmpty());
}

TEST_F(ReportBlockTest, TheDropDownAddsEachReportAsItsLineRelativeToTheFolder)
{
    TFBlocDetat dialog;
    dialog.SetReportPath(folder);
    dialog.FillReports();
    // Pairs the caption seen in the menu with the line it must add; folders are joined with
    // backslashes whatever the platform.
    const struct {
        const char* caption;
        const char* line;
    } cases[] = {
        {"x", "Relances\\Clients\\x.fr3"},
        {"Spécial", "-Spécial.fr3"}, // the "-" the menu hides comes back
        {"Ancien", "Ancien.fr4"}, // no ".fr3" of that name
        {"Bilan", "Bilan.fr3"},
        {"Bilan", "Bilan.fr3"}, // the same report twice gives two lines
    };
    QStringList expected;
    for (const auto& test : cases) {
        QAction* found = entry(dialog.pmEtats, QString::fromUtf8(test.caption));
        ASSERT_NE(found, nullptr) << test.caption;
        found->trigger();
        expected << QString::fromUtf8(test.line);
        // The whole list is compared after each click, so earlier lines must stay in place and the
        // new one must come last.
        EXPECT_EQ(dialog.lines(), expected) << test.caption;
    }
    // Filled again at each opening, without doubling its entries.
    const int entries = int(dialog.pmEtats->actions().size());
    // Only top-level entries are counted; a second filling that appended to the first would raise
    // the number.
    dialog.FillReports();
    EXPECT_EQ(int(dialog.pmEtats->actions().size()), entries);

    dialog.edNom->setText(QStringLiteral("Relances été"));
    dialog.btOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const QByteArray bytes = blockFile(QStringLiteral("Relances été"));
    // The file is written in a single-byte encoding, with é as E9, and each line ends in CRLF, the
    // last one included. The literal is split after \xE9 because the "c" that follows would
    // otherwise be read as another hex digit.
    EXPECT_EQ(bytes,
              QByteArray("Relances\\Clients\\x.fr3\r\n-Sp\xE9"
                         "cial.fr3\r\nAncien.fr4\r\nBilan.fr3\r\nBilan.fr3\r\n"));
    EXPECT_TRUE(environment.messages.shown.isEmpty());
}

TEST_F(ReportBlockTest, AnEmptyListWritesAnEmptyFileReplacingAnyOther)
{
    QFile old(folder + QStringLiteral("Vide.blc"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Old content that must disappear: if the file were appended to or left alone, the final
    // comparison with an empty array would fail.
    old.write("Bilan.fr3\r\n");
    old.close();
    TFBlocDetat dialog;
    dialog.SetReportPath(folder);
    dialog.edNom->setText(QStringLiteral("Vide"));
    dialog.btOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(blockFile(QStringLiteral("Vide")), QByteArray());
}

TEST_F(ReportBlockTest, ANameThatWouldLeaveTheFolderOrIsNoFileNameIsRefusedAndNothingWritten)
{
    // Covers both kinds of separator, two dots even without a separator, wildcard characters, and
    // names that are empty or only spaces.
    for (const char* name : {"../Dehors", "Sous/Dossier", "A\\B", "Deux..points", "Quoi?", "", "   ", "Etoile*"}) {
        TFBlocDetat dialog;
        dialog.SetReportPath(folder);
        // A valid line is present, so the name is the only thing left to refuse.
        dialog.meLignes->setPlainText(QStringLiteral("Bilan.fr3"));
        dialog.edNom->setText(QString::fromUtf8(name));
        environment.messages.shown.clear();
        dialog.btOk->click();
        // A dialog that was never accepted already reports Rejected, so this only shows that Ok
        // did not go through; the message checked next shows that the name was refused.
        EXPECT_EQ(dialog.result(), QDialog::Rejected) << name;
        EXPECT_EQ(environment.messages.lastText(), TFBlocDetat::RefusedNameText) << name;
    }
    QStringList written;
    for (const QString& file : QDir(folder).entryList({QStringLiteral("*.blc")}, QDir::Files))
        written << file;
    EXPECT_TRUE(written.isEmpty()) << written.join(u',').toStdString();
    // The first name would have landed one level above the report folder, where the listing does
    // not look.
    EXPECT_FALSE(QFileInfo::exists(reports.path() + QStringLiteral("/../Dehors.blc")));
    // The counterpart to the refusals: spaces, hyphens, digits, parentheses and accented letters
    // must remain allowed.
    for (const char* name : {"Relances clients", "Bloc-2024 (été)"})
        EXPECT_TRUE(TFBlocDetat::isAllowedName(QString::fromUtf8(name))) << name;
}
