// The report templates the demonstration installation ships for the contact
// windows: they lie in the folder the contacts list and card take their
// "Etats" and "Etats sur liste" from, and each prepares on the demonstration
// data, as the contact window's key gives it, printing the contact's fields.

#include "core/framework/UReportFolder.h"
#include "core/framework/UReportVariables.h"

#include "db/testing/embedded_test_database.h"

#include "platform/report/report.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using testdb::DemoData;
using testdb::EmbeddedTestDatabase;

QString contactReportFolder(const char* windowClass)
{
    return TReportFolder::getEtatPath(QStringLiteral(TAMRO_DEMO_RESOURCES), QString::fromLatin1(windowClass))
        .ReportPath;
}

// The text of every page, one string per page.
QStringList prepare(db::Database& database, const QString& path, const QString& contactNumber)
{
    report::Report report;
    report.loadFromFile(path);
    report.setConnection(&database);
    const TMainWindowInterface::EtatPath key = TReportFolder::getEtatPath(QString(), QStringLiteral("TFAM009C"));
    TReportVariables variables;
    variables.mParamName = key.ParamName;
    variables.mParamValue = contactNumber;
    variables.userNumber = 2;
    variables.userName = QStringLiteral("MARTIN Claire");
    report.setVariableCallback([variables](const QString& name) { return variables.value(name); });
    report.prepare();
    QStringList pages;
    for (const report::PreparedPage& page : report.preparedReport().pages())
        pages << page.plainText();
    return pages;
}

TEST(DemoReports, TheContactListAndCardOfferTheShippedTemplates)
{
    // The list and the card share their report folder.
    EXPECT_EQ(contactReportFolder("TFAM009A"), contactReportFolder("TFAM009C"));
    const QStringList templates =
        QDir(contactReportFolder("TFAM009C")).entryList({QStringLiteral("*.fr3")}, QDir::Files);
    EXPECT_EQ(templates, QStringList({"Etiquette adresse.fr3", "Fiche contact.fr3"}));
}

TEST(DemoReports, EachTemplatePreparesOnTheDemonstrationContacts)
{
    auto database = EmbeddedTestDatabase::connect(EmbeddedTestDatabase::sharedPath(DemoData::With));
    const QString folder = contactReportFolder("TFAM009C");
    struct Case {
        const char* file;
        const char* contact;
        QStringList expected; // texts of the one page, each found in it
    } cases[] = {
        {"Fiche contact.fr3",
         "22",
         {"Fiche contact\nGAEC de Kerlan\n", "Lieu-dit Kerlan", "29200 BREST", "Statut : Client", "Conseil en élevage",
          "ELEV-2023-031", "10/01/2023", "MARTIN Claire", "Imprimé par MARTIN Claire", "Page 1 / 1"}},
        {"Fiche contact.fr3",
         "1",
         {"MARTIN Anne", "12 rue de Siam", "0298000001", "Installation", "INST-2019-004", "01/06/2021",
          "ELEV-2024-007"}},
        {"Etiquette adresse.fr3", "2", {"LE GALL Pierre", "3 place de la Liberté", "29200 BREST"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.contact);
        QStringList pages;
        ASSERT_NO_THROW(pages = prepare(*database, folder + QString::fromUtf8(c.file), QString::fromLatin1(c.contact)));
        ASSERT_EQ(pages.size(), 1) << qPrintable(pages.join(u'\n'));
        for (const QString& text : c.expected)
            EXPECT_TRUE(pages.first().contains(text)) << qPrintable(text) << " not in:\n" << qPrintable(pages.first());
    }
}

} // namespace
