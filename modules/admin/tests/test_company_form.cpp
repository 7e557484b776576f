/*
 * Runs the company form against a test database and checks that edits reach APP_ENTREPRISE through
 * Enregistrer or Ok, and that Annuler leaves the stored logo alone. The tests seed rows with SQL,
 * show the window, work its queries and buttons, then mostly count rows to see what was stored.
 * Rows must be in place before the window is shown, since it loads them then. The fixture supplies
 * one commune and one company; the tests that need particular logos replace that company.
 */
#include "modules/admin/UAM005A.h"

#include "FormTestSupport.h"
#include "framework_test_support.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/db_image.h"

#include <QBuffer>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class CompanyFormTest : public ::testing::Test {
protected:
    CompanyFormTest()
    {
        formtest::ensureApplication();
        // The branch test relies on this commune to turn the number 35238 into a name.
        frameworktest::execute(database.path,
                               QStringLiteral("INSERT INTO REF_COMMUNE (NUM_INSEE_COM, LIBELLE_COM) VALUES (?, ?)"),
                               {QStringLiteral("35238"), QStringLiteral("RENNES")});
        // One organisation row per installation: the one the schema seeds gives way to the test's.
        database.exec(QStringLiteral("DELETE FROM APP_ENTREPRISE"));
        frameworktest::execute(
            database.path,
            QStringLiteral("INSERT INTO APP_ENTREPRISE (NOM_ENT, IDENT_INSTALL_ENT, ADRESSE_ENT) "
                           "VALUES (?, ?, ?)"),
            {QStringLiteral("CHAMBRE AGRI"), QStringLiteral("INST-1"), QStringLiteral("1 rue Haute")});
    }

    std::unique_ptr<TFAM005A> shownWindow()
    {
        auto window = std::make_unique<TFAM005A>();
        window->show();
        return window;
    }

    // Writes a small red bitmap into the temporary folder, which is deleted with the fixture, and
    // returns its path for LoadLogo().
    QString pictureFile()
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString path = folder.filePath(QStringLiteral("logo.bmp"));
        picture.save(path);
        return path;
    }

    // Counts over the whole table, not just the row on screen, so a change to another company's
    // logo shows up too.
    int storedLogos() const
    {
        return database.scalar(QStringLiteral("SELECT COUNT(*) FROM APP_ENTREPRISE WHERE LOGO_ENT IS NOT NULL"));
    }

    QTemporaryDir folder;
    formtest::FormTestDatabase database;
    // Must follow the database, whose connection it receives when it is built.
    formtest::FormEnvironment environment{database.connection.get()};
};

TEST_F(CompanyFormTest, ShowsTheCompanyWithItsKeyReadOnly)
{
    auto window = shownWindow();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Informations concernant l'entreprise"));
    EXPECT_EQ(window->edit(QStringLiteral("ADRESSE_ENT"))->text(), QStringLiteral("1 rue Haute"));
    // These two columns identify the company, and the branches refer to it by them, so their edits
    // must refuse typing.
    for (const char* key : {"NOM_ENT", "IDENT_INSTALL_ENT"}) {
        ui::DBEdit* edit = window->edit(QLatin1String(key));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->objectName(), QStringLiteral("ed") + QLatin1String(key));
        EXPECT_TRUE(edit->isReadOnly()) << key;
    }
    EXPECT_TRUE(window->btEnregistrer->isDefault());
}

TEST_F(CompanyFormTest, SaveWritesTheEditedColumns)
{
    auto window = shownWindow();
    // The row has to be in edit state before a field can be given a value.
    window->QEntreprise->edit();
    window->QEntreprise->fieldByName(QStringLiteral("SIRET_ENT"))->setValue(QStringLiteral("12345678900011"));
    window->btEnregistrer->click();
    EXPECT_TRUE(window->QEntreprise->active()) << "saving opens the data again";
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM APP_ENTREPRISE WHERE SIRET_ENT = '12345678900011'")),
              1);
}

// The first window stores a logo through Ok and is destroyed at the end of its block, so the
// second one starts from what the table holds.
TEST_F(CompanyFormTest, RemovingTheLogoThenCancellingKeepsTheLogo)
{
    {
        auto window = shownWindow();
        window->LoadLogo(pictureFile());
        window->btOk->click();
        EXPECT_EQ(window->result(), QDialog::Accepted);
    }
    ASSERT_EQ(storedLogos(), 1);
    auto window = shownWindow();
    window->btSupprimerLogo->click();
    // The field is already null in the window's data while the table still has the picture; only
    // the cancellation decides that it stays.
    EXPECT_TRUE(window->QEntreprise->fieldByName(QStringLiteral("LOGO_ENT"))->isNull());
    window->btAnnuler->click();
    EXPECT_EQ(window->result(), QDialog::Rejected);
    EXPECT_EQ(storedLogos(), 1);
}

// The two companies share NOM_ENT and differ only in IDENT_INSTALL_ENT. An update that looked at
// the name alone would clear both logos and leave a count of 0 instead of 1.
TEST_F(CompanyFormTest, RemovingTheLogoClearsOnlyTheRowShown)
{
    QByteArray picture;
    {
        QBuffer buffer(&picture);
        buffer.open(QIODevice::WriteOnly);
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        image.save(&buffer, "PNG");
    }
    database.exec(QStringLiteral("DELETE FROM APP_ENTREPRISE"));
    for (const QString installation : {QStringLiteral("INST-1"), QStringLiteral("INST-2")})
        frameworktest::execute(database.path,
                               QStringLiteral("INSERT INTO APP_ENTREPRISE (NOM_ENT, IDENT_INSTALL_ENT, LOGO_ENT) "
                                              "VALUES (?, ?, ?)"),
                               {QStringLiteral("CHAMBRE AGRI"), installation, picture});
    ASSERT_EQ(storedLogos(), 2);
    auto window = shownWindow();
    // Which of the two rows the window shows is not assumed: its key is read here, before the
    // removal, and used in the last check.
    const QString shown = window->QEntreprise->fieldByName(QStringLiteral("IDENT_INSTALL_ENT"))->asString();
    window->btSupprimerLogo->click();
    window->btOk->click();
    EXPECT_EQ(storedLogos(), 1);
    EXPECT_EQ(database.scalar(QStringLiteral("SELECT COUNT(*) FROM APP_ENTREPRISE WHERE LOGO_ENT IS NULL "
                                             "AND IDENT_INSTALL_ENT = '%1'")
                                  .arg(shown)),
              1);
}

// The stored bytes are not an image in any format. The form must open with no picture and without
// a message.
TEST_F(CompanyFormTest, AnUnreadableStoredPictureShowsAnEmptyLogoSilently)
{
    database.exec(QStringLiteral("DELETE FROM APP_ENTREPRISE"));
    frameworktest::execute(database.path,
                           QStringLiteral("INSERT INTO APP_ENTREPRISE (NOM_ENT, IDENT_INSTALL_ENT, LOGO_ENT) "
                                          "VALUES (?, ?, ?)"),
                           {QStringLiteral("CHAMBRE AGRI"), QStringLiteral("INST-1"), QByteArray("not a picture")});
    auto window = shownWindow();
    EXPECT_FALSE(window->imgLogo->hasPicture());
    EXPECT_TRUE(environment.messages.shown.isEmpty());
}

// Needs neither window nor database, as the filter is a static text. The leading dot without a
// star finds the two metafile suffixes however their pattern is written.
TEST(CompanyFormPictureFilter, OffersOnlyFormatsTheImageControlReads)
{
    EXPECT_FALSE(TFAM005A::PictureFilter.contains(QStringLiteral(".emf")));
    EXPECT_FALSE(TFAM005A::PictureFilter.contains(QStringLiteral(".wmf")));
    for (const char* suffix : {"*.jpg", "*.jpeg", "*.bmp", "*.ico", "*.png"})
        EXPECT_TRUE(TFAM005A::PictureFilter.contains(QLatin1String(suffix))) << suffix;
}

TEST_F(CompanyFormTest, NewBranchGetsItsNumberAndBelongsToTheCompanyShown)
{
    // The sequence is set to 40 and the new branch is expected to be stored as 41, which ties its
    // number to the sequence.
    frameworktest::execute(database.path, QStringLiteral("ALTER SEQUENCE INC_NUM_ANTENNE RESTART WITH 40"));
    auto window = shownWindow();
    window->QAntennes->append();
    window->QAntennes->fieldByName(QStringLiteral("NOM_ANT"))->setValue(QStringLiteral("Antenne Nord"));
    window->QAntennes->fieldByName(QStringLiteral("NUM_INSEE_COMMUNE_ANT"))->setValue(QStringLiteral("35238"));
    // The commune's name is there as soon as its number is set, before anything is saved.
    EXPECT_EQ(window->QAntennes->fieldByName(QStringLiteral("LIB_COMMUNE_ANT"))->asString(), QStringLiteral("RENNES"));
    window->btOk->click();
    // The test never fills in NOM_ENT_ANT or IDENT_INSTALL_ENT_ANT, so finding them in the row
    // shows that the form copied them from the company on screen.
    EXPECT_EQ(
        database.scalar(QStringLiteral("SELECT NUM_ANT FROM APP_ENTREPRISE_ANTENNE WHERE NOM_ANT = 'Antenne Nord' "
                                       "AND NOM_ENT_ANT = 'CHAMBRE AGRI' AND IDENT_INSTALL_ENT_ANT = 'INST-1'")),
        41);
}

} // namespace
