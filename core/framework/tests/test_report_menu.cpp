/*
 * Checks the menu that TReportMenu builds from a folder of report files. The fixture writes a tree
 * of empty files to a temporary folder, since only names and places matter here, then lets the
 * builder fill a root menu. Tests compare the resulting layout, or look an entry up by caption and
 * read back its tag, image, path and place in the tree. Clicks are gathered through the callback
 * given to the builder.
 */
#include "core/framework/UReportMenu.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A resources folder with a report folder and the dashboards root.
class ReportMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        res = folder.path() + u'/';
        // The names cover the cases the tests tell apart: leading dash or underscore, mixed case,
        // accents, an ampersand, nested folders, an upper-case extension and one extension that
        // must not show.
        for (const char* file :
             {"Etats/Individu/Fiche.fr3", "Etats/Individu/-Synthèse.fr3", "Etats/Individu/Ancien.FR4",
              "Etats/Individu/Guide.pdf", "Etats/Individu/Tous.blc", "Etats/Individu/notes.txt",
              "Etats/Individu/Devis & factures.fr3", "Etats/Individu/_Archives/Vieux.fr3",
              "Etats/Individu/Relances/Clients/Relance.fr3", "Etats/Individu/-Annexes/Liste.fr3",
              "Etats/Individu/courriers/Lettre.fr3", "Tableaux de bord/Facturation/CA.fr3",
              "Tableaux de bord/temps de travaux/Heures.fr3", "Tableaux de bord/Frais de déplacements/Km.fr3",
              "Tableaux de bord/Ventes/Ventes.fr3", "Tableaux de bord/Bilan.fr3"})
            touch(QString::fromUtf8(file));
    }

    // Returns void because ASSERT_TRUE can only be used in such a function.
    void touch(const QString& relative) const
    {
        const QString path = res + relative;
        // QFile does not create missing parent folders, so they are made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Captions of a menu's entries, "-" for separators, folders as "name/".
    static QStringList layout(const QMenu& menu)
    {
        QStringList entries;
        for (QAction* action : menu.actions()) {
            // Separators are tested first because they have no caption to compare.
            if (action->isSeparator())
                entries << QStringLiteral("-");
            else
                entries << TReportMenu::plainCaption(action->text())
                        + (action->menu() ? QStringLiteral("/") : QString());
        }
        return entries;
    }

    // findChildren searches recursively, so entries of submenus are found too. The first match
    // wins: a caption looked up here should occur once in the tree.
    static QAction* entry(const QMenu& menu, const QString& caption)
    {
        for (QAction* action : menu.findChildren<QAction*>())
            if (!action->isSeparator() && TReportMenu::plainCaption(action->text()) == caption)
                return action;
        return nullptr;
    }

    // Rights are given as "function/level" strings, for example "FIC_FACTURE/1"; with the default
    // empty set every right is refused. The builder is local and gone on return, so later clicks
    // must work without it.
    QMenu* build(const QString& relative, bool reportList = false, const QSet<QString>& rights = {})
    {
        TReportMenu builder(res, [rights](const QString& function, int level) {
            return rights.contains(function + u'/' + QString::number(level));
        });
        // The 0 goes with tags from 20 up, where -1 gives the first level tags from 10. The 68 is
        // the image expected on .fr3 and .FR4 entries.
        builder.LoadTreeReport(&root, res + relative, reportList, 0, 68,
                               [this](QAction* clicked) { this->clicked << clicked; });
        return &root;
    }

    QTemporaryDir folder;
    QString res;
    QMenu root;
    // Holds bare pointers: the actions belong to the menus, so an element is valid only as long as
    // its entry exists.
    QList<QAction*> clicked;
};

} // namespace

TEST_F(ReportMenuTest, FoldersComeFirstHiddenOnesLeftOutAndDashedNamesAfterASeparator)
{
    build(QStringLiteral("Etats/Individu/"));
    // The dashed folder sorts first, hence the leading separator, and keeps its dash. The dashed
    // file opens the second separator and loses its dash. Plain files follow it with no separator
    // of their own.
    EXPECT_EQ(layout(root),
              (QStringList{QStringLiteral("-"), QStringLiteral("-Annexes/"), QStringLiteral("courriers/"),
                           QStringLiteral("Relances/"), QStringLiteral("-"), QStringLiteral("Synthèse"),
                           QStringLiteral("Ancien"), QStringLiteral("Devis & factures"), QStringLiteral("Fiche"),
                           QStringLiteral("Guide"), QStringLiteral("Tous")}));
    // Vieux lies in _Archives, so a hidden folder must take its contents with it.
    EXPECT_EQ(entry(root, QStringLiteral("Vieux")), nullptr);
    EXPECT_EQ(entry(root, QStringLiteral("notes")), nullptr);
}

TEST_F(ReportMenuTest, EntriesCarryTagImageAndPath)
{
    build(QStringLiteral("Etats/Individu"));
    // A leading dash adds 1 to the tag, for folders as for files: Fiche has 20, -Synthèse 21. The
    // image follows the kind of entry, and the path keeps the dash that the caption drops.
    struct Case {
        const char* caption;
        int tag;
        int image;
        const char* hint; // relative to the report folder; empty for folders
    } const cases[] = {
        {"Fiche", 20, 68, "Fiche.fr3"},
        {"Synthèse", 21, 68, "-Synthèse.fr3"},
        {"Ancien", 20, 68, "Ancien.FR4"},
        {"Guide", 20, 9, "Guide.pdf"},
        {"Tous", 20, 177, "Tous.blc"},
        {"-Annexes", 21, 41, ""},
        {"Relances", 20, 41, ""},
        {"Relance", 20, 68, "Relances/Clients/Relance.fr3"},
        {"Devis & factures", 20, 68, "Devis & factures.fr3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        QAction* found = entry(root, QString::fromUtf8(c.caption));
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(TReportMenu::tagOf(found), c.tag);
        EXPECT_EQ(TReportMenu::imageOf(found), c.image);
        EXPECT_TRUE(found->objectName().startsWith(QStringLiteral("MN_")));
        // Folders carry no path, so an empty string is expected for them.
        const QString hint = *c.hint ? res + QStringLiteral("Etats/Individu/") + QString::fromUtf8(c.hint) : QString();
        EXPECT_EQ(TReportMenu::hintOf(found), hint);
    }
}

// Two separate builders read the same folder, so the names must differ across instances and not
// just within one menu.
TEST_F(ReportMenuTest, EntryNamesAreUniqueForTheRun)
{
    build(QStringLiteral("Etats/Individu"));
    QMenu second;
    TReportMenu(res, {}).LoadTreeReport(&second, res + QStringLiteral("Etats/Individu"), false, 0, 68, {});
    QSet<QString> names;
    for (QMenu* menu : {&root, &second})
        for (QAction* action : menu->findChildren<QAction*>())
            if (action->objectName().startsWith(QStringLiteral("MN_"))) {
                EXPECT_FALSE(names.contains(action->objectName())) << action->objectName().toStdString();
                names.insert(action->objectName());
            }
    // Each menu holds 13 entries, 4 folders and 9 files, so passing 20 needs names from both; the
    // uniqueness check cannot succeed on an empty or half-filled set.
    EXPECT_GT(names.size(), 20);
}

TEST_F(ReportMenuTest, TheClickedEntryRebuildsItsPathFromTheCaptions)
{
    build(QStringLiteral("Etats/Individu"));
    // The folder part ends with a slash, or is empty at the root. A file's dash is missing from
    // its caption yet must return in the name.
    struct Case {
        const char* caption;
        const char* folderPart;
        const char* name;
    } const cases[] = {
        {"Synthèse", "", "-Synthèse"},
        {"Relance", "Relances/Clients/", "Relance"},
        {"Liste", "-Annexes/", "Liste"},
        {"Devis & factures", "", "Devis & factures"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        QAction* found = entry(root, QString::fromUtf8(c.caption));
        ASSERT_NE(found, nullptr);
        found->trigger();
        ASSERT_FALSE(clicked.isEmpty());
        EXPECT_EQ(clicked.last(), found);
        const TReportMenu::EntryPath path = TReportMenu::entryPath(found);
        EXPECT_EQ(path.folderPart, QString::fromUtf8(c.folderPart));
        EXPECT_EQ(path.name, QString::fromUtf8(c.name));
        // The rebuilt path names the file the entry stands for.
        EXPECT_TRUE(TReportMenu::hintOf(found).startsWith(res + QStringLiteral("Etats/Individu/") + path.folderPart
                                                          + path.name + u'.'));
        EXPECT_EQ(TReportMenu::rootMenuOf(found), &root);
    }
}

// The list flag adds 2 to file tags only: 20 becomes 22 and 21 becomes 23, while folders stay at
// 20 and 21. The dash must still be restored from the shifted tag.
TEST_F(ReportMenuTest, AllRowsMenusTagTheirFilesAsListReports)
{
    build(QStringLiteral("Etats/Individu"), true);
    EXPECT_EQ(TReportMenu::tagOf(entry(root, QStringLiteral("Fiche"))), 22);
    EXPECT_EQ(TReportMenu::tagOf(entry(root, QStringLiteral("Synthèse"))), 23);
    EXPECT_EQ(TReportMenu::tagOf(entry(root, QStringLiteral("Relances"))), 20);
    EXPECT_EQ(TReportMenu::tagOf(entry(root, QStringLiteral("-Annexes"))), 21);
    EXPECT_EQ(TReportMenu::entryPath(entry(root, QStringLiteral("Synthèse"))).name, QStringLiteral("-Synthèse"));
}

// With -1 the first level gets 10, or 11 when dashed, and deeper entries return to 20. Relances is
// tagged 10, so it is left out of the folder part of Relance, leaving "Clients/".
TEST_F(ReportMenuTest, TopLevelMarkerTagsTheFirstLevelOnly)
{
    TReportMenu(res, {}).LoadTreeReport(&root, res + QStringLiteral("Etats/Individu"), false, -1, 68, {});
    EXPECT_EQ(TReportMenu::tagOf(entry(root, QStringLiteral("Fiche"))), 10);
    EXPECT_EQ(TReportMenu::tagOf(entry(root, QStringLiteral("Synthèse"))), 11);
    EXPECT_EQ(TReportMenu::tagOf(entry(root, QStringLiteral("Relances"))), 10);
    EXPECT_EQ(TReportMenu::tagOf(entry(root, QStringLiteral("Relance"))), 20);
    // Folder parts stop at a top-level entry.
    EXPECT_EQ(TReportMenu::entryPath(entry(root, QStringLiteral("Relance"))).folderPart, QStringLiteral("Clients/"));
}

TEST_F(ReportMenuTest, DashboardSubfoldersFollowTheUsersRights)
{
    // Facturation needs FIC_FACTURE/1, and the two folders on travel and working time both need
    // ADMIN_TPS/1. Ventes and the file Bilan show without any right.
    struct Case {
        QSet<QString> rights;
        QStringList shown;
    } const cases[] = {
        {{}, {QStringLiteral("Ventes/"), QStringLiteral("Bilan")}},
        {{QStringLiteral("FIC_FACTURE/1")},
         {QStringLiteral("Facturation/"), QStringLiteral("Ventes/"), QStringLiteral("Bilan")}},
        {{QStringLiteral("ADMIN_TPS/1")},
         {QStringLiteral("Frais de déplacements/"), QStringLiteral("temps de travaux/"), QStringLiteral("Ventes/"),
          QStringLiteral("Bilan")}},
        {{QStringLiteral("FIC_FACTURE/1"), QStringLiteral("ADMIN_TPS/1")},
         {QStringLiteral("Facturation/"), QStringLiteral("Frais de déplacements/"), QStringLiteral("temps de travaux/"),
          QStringLiteral("Ventes/"), QStringLiteral("Bilan")}},
    };
    for (const Case& c : cases) {
        // The root menu is shared by the cases, so entries of the previous one must go first.
        root.clear();
        build(QStringLiteral("Tableaux de bord"), false, c.rights);
        EXPECT_EQ(layout(root), c.shown);
    }
}

// No right is granted, yet a folder with the same name as a restricted dashboard shows, because it
// lies under another root.
TEST_F(ReportMenuTest, RightsFilterOnlyTheDashboardsRoot)
{
    touch(QStringLiteral("Etats/Divers/Facturation/Liste.fr3"));
    build(QStringLiteral("Etats/Divers"));
    EXPECT_EQ(layout(root), QStringList{QStringLiteral("Facturation/")});
}

// Neither call may leave anything behind, not even a separator.
TEST_F(ReportMenuTest, EmptyOrMissingFolderGivesNoEntry)
{
    TReportMenu(res, {}).LoadTreeReport(&root, QString(), false, 0, 68, {});
    build(QStringLiteral("Etats/Absent"));
    EXPECT_TRUE(root.actions().isEmpty());
}

// The raw search still returns the underscore folder that the menu hides. Ordering by character
// code would put Relances before _Archives and courriers last.
TEST_F(ReportMenuTest, SearchfileSortsWithoutRegardToCase)
{
    const QStringList found =
        TReportMenu::Searchfile(res + QStringLiteral("Etats/Individu"), true, QStringLiteral("*"));
    QStringList names;
    for (const QString& path : found)
        names << QFileInfo(path).fileName();
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("-Annexes"), QStringLiteral("_Archives"), QStringLiteral("courriers"),
                           QStringLiteral("Relances")}));
}
