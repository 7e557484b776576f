/*
 * Takes a follow-up type through the whole life of its XML file: read from the tables, written as
 * bytes, parsed into elements, then imported item by item through a target that stands for the
 * settings window. The fixture builds a small type 900001 and an empty type 900002; exporting the
 * first feeds the imports into the second, and some tests alter the bytes in between to get faulty
 * files. The tests without the fixture check the writer and the parser alone: character encoding,
 * French error messages, and the bounds on nesting, attributes, text and file size.
 */
#include "modules/dossiers/UFollowUpTypeFile.h"
#include "modules/dossiers/UFollowUpTypeImport.h"
#include "modules/dossiers/UFollowUpTypeImportTarget.h"

#include "db/testing/committed_statement.h"
#include "db/testing/embedded_test_database.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/text_error.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using testdb::execute;
using testdb::firstValue;
using File = TFollowUpTypeFile;

// The settings window's rows, as a test writes them: straight into the tables.
class TableImportTarget : public TFollowUpTypeImportTarget {
public:
    TableImportTarget(db::Database& database, int type) : m_database(database), m_type(type) {}

    int chosenType() const override { return m_type; }
    void setTypeCode(const QString& column, const QString& value) override
    {
        // Called once per column. The first call may insert the type's row and later ones update
        // the same row, since it is matched on NUM_ACT_SUIV. The column's name is put into the
        // text because a parameter cannot stand for it.
        execute(
            m_database,
            QStringLiteral("update or insert into REF_SUIVI (NUM_ACT_SUIV, %1) values (?, ?) matching (NUM_ACT_SUIV)")
                .arg(column),
            {m_type, value});
    }
    // Builds the insert from whichever columns the import passes, at least one. With two columns
    // the values part reads (?, ?,?), the first mark being the new number. Values are passed as
    // text and left to the database to convert.
    int appendItem(const QList<QPair<QString, QString>>& columns) override
    {
        QStringList names;
        QStringList marks;
        QVariantList values;
        for (const auto& [name, value] : columns) {
            names << name;
            marks << QStringLiteral("?");
            values << value;
        }
        // The number is drawn from the generator and returned, because the caller needs it to
        // attach choices to the item and children to a table item. The file's own numbers play no
        // part.
        const int number =
            firstValue(m_database, QStringLiteral("select gen_id(INC_NUM_MOD_DON, 1) from RDB$DATABASE")).toInt();
        execute(m_database,
                QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, %1) values (?, %2)")
                    .arg(names.join(u','), marks.join(u',')),
                QVariantList{number} + values);
        return number;
    }
    // An empty order is stored as null, not as 0, so a choice without an order stays without one.
    void appendChoice(int item, const QString& label, const QString& order) override
    {
        execute(m_database,
                QStringLiteral("insert into REF_MODELE_DON_CHOIX (NUM_MOD_DON_CH, LIB_MOD_DON_CH, ORDER_MOD_DON_CH) "
                               "values (?, ?, ?)"),
                {item, label, order.isEmpty() ? QVariant() : QVariant(order.toInt())});
    }

private:
    db::Database& m_database;
    int m_type;
};

// The source type has seven items on three levels: 11, 12, 14 and 15 at the top, 13 and 16 inside
// table 12, and 17 inside table 16. Many expectations, and the golden file, follow from this set,
// so a change here reaches them all.
class FollowUpTypeFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = testdb::EmbeddedTestDatabase::connect(testdb::EmbeddedTestDatabase::freshCopy());
        execute(*database,
                QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values "
                               "(900001, 900, 'Grandes cultures')"));
        execute(*database,
                QStringLiteral("insert into REF_SP (NUM_REF_SP, NUM_CAT_REF_SP, LIBELLE_REF_SP) values "
                               "(900002, 900, 'Vide')"));
        // Only 900001 gets a row in REF_SUIVI. As 900002 has none, a test can see whether an
        // import wrote the type's codes.
        execute(*database,
                QStringLiteral("insert into REF_SUIVI (NUM_ACT_SUIV, ONG_DONNEE, CODE_REG_SUIV, "
                               "CODE_NAT_SUIV, CODE_DEP_SUIV, LIB_COMM_1_SUIV) values "
                               "(900001, 1, 'GC_REG', 'GC_NAT', 'GC', 'Bilan')"));
        // The category that item 14 refers to; item 15 is of the same kind but has no category, so
        // both cases are exported.
        execute(*database,
                QStringLiteral("insert into REF_CATEGORIE_SP (NUM_CAT, LIBELLE_CAT, ICON_CAT) values "
                               "(41, 'Labels', 2)"));
        addItem(11, "Quantité récoltée", "Texte", 1, {}, "QTE", "t");
        addItem(12, "Parcelles", "Tableau", 2, {});
        addItem(13, "Surface", "Flottant", 1, 12, "SURF");
        // Orders count within one parent: this 1 is the first place in table 12 and does not clash
        // with item 11's 1 at the top.
        addItem(14, "Label de gamme", "Référentiel", 3, {}, {}, {}, 41);
        addItem(15, "Sans catégorie", "Référentiel", 4, {});
        addItem(16, "Haies", "Tableau", 2, 12);
        addItem(17, "Longueur", "Entier", 1, 16);
        // Both choices belong to item 11 and have no order.
        for (const char* choice : {"Faible", "Forte"})
            execute(*database,
                    QStringLiteral("insert into REF_MODELE_DON_CHOIX (NUM_MOD_DON_CH, LIB_MOD_DON_CH) values (11, ?)"),
                    {QString::fromUtf8(choice)});
    }

    // Empty texts for the code and the unit are stored as null. The labels are UTF-8 literals and
    // are converted as such, since they carry accents.
    void addItem(int number, const char* label, const char* kind, int order, const QVariant& parent,
                 const QString& depCode = {}, const QString& unit = {}, const QVariant& category = {})
    {
        execute(*database,
                QStringLiteral("insert into REF_MODELE_DON (NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, "
                               "LIB_MOD_DON, TYPE_MOD_DON, ORDER_MOD_DON, CODE_DEP_DON, UNITE_MOD_DON, "
                               "NUM_CAT_REF_MOD_DON) values (?, 900001, ?, ?, ?, ?, ?, ?, ?)"),
                {number, parent, QString::fromUtf8(label), QString::fromUtf8(kind), order,
                 depCode.isEmpty() ? QVariant() : depCode, unit.isEmpty() ? QVariant() : unit, category});
    }

    QByteArray exported()
    {
        File::Definition definition = File::read(*database, 900001, QStringLiteral("29"));
        // Fixes the date, which is part of the file: otherwise the bytes would differ from the
        // golden file from one day to the next.
        definition.date = QDate(2024, 3, 5);
        return File::write(definition);
    }

    // label|kind|parent label, of the items of a type, by label.
    QStringList itemsOf(int type)
    {
        // Two more parts follow the three named above: the item's code and its number of choices,
        // as in "Surface|Flottant|Parcelles|SURF|0". The parent is given by its label and not by
        // its number, so that the lists of two types can be compared directly.
        QStringList rows;
        db::Transaction transaction(database.get());
        transaction.start();
        db::Statement select(database.get(), &transaction);
        // The coalesce calls matter: joined with ||, a single null would make the whole row null.
        select.prepare(
            QStringLiteral("select D.LIB_MOD_DON || '|' || D.TYPE_MOD_DON || '|' || coalesce(P.LIB_MOD_DON, '') "
                           "|| '|' || coalesce(D.CODE_DEP_DON, '') || '|' || (select count(*) from "
                           "REF_MODELE_DON_CHOIX where NUM_MOD_DON_CH = D.NUM_MOD_DON) "
                           "from REF_MODELE_DON D left join REF_MODELE_DON P on P.NUM_MOD_DON = "
                           "D.NUM_PARENT_MOD_DON where D.ACTIVITE_MOD_DON = ? order by D.LIB_MOD_DON"));
        select.setParam(0, type);
        select.execute();
        while (select.fetch())
            rows << select.value(0).toString();
        transaction.commit();
        return rows;
    }

    std::unique_ptr<db::Database> database;
};

TEST_F(FollowUpTypeFileTest, TheExportMatchesItsGoldenFile)
{
    QFile golden(QStringLiteral(TAMRO_DOSSIERS_TEST_DATA "/follow_up_type.xml"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Compared byte for byte, so encoding, line ends and the order of elements count as well as
    // the content.
    EXPECT_EQ(exported(), golden.readAll());
    // The site number is padded to three digits in the name: 29 becomes A029.
    EXPECT_EQ(File::proposedName(QStringLiteral("29"), QStringLiteral("Bio")),
              QStringLiteral("Site A029 - Structure du suivi individu Bio"));
}

TEST_F(FollowUpTypeFileTest, AnImportIntoAnEmptyTypeKeepsLabelsNestingAndChoicesUnderNewNumbers)
{
    const QByteArray bytes = exported();
    // The file is in ISO-8859-1, where é is the single byte E9. The literal is cut after some
    // escapes because a following c or e is a hexadecimal digit and would be read as part of them.
    EXPECT_TRUE(bytes.contains("Quantit\xe9 r\xe9"
                               "colt\xe9"
                               "e"));

    const File::Element root = File::parse(bytes);
    ASSERT_TRUE(File::isFollowUpTypeFile(root));
    // Ticks go by position in this list, where an item is followed at once by what it contains:
    // "Parcelles", then "Surface", "Haies" and, inside "Haies", "Longueur". Only then comes "Label
    // de gamme".
    const QStringList ticks = TFollowUpTypeImport::tickList(root);
    EXPECT_EQ(ticks,
              (QStringList{"Quantité récoltée", "Parcelles", "Surface", "Haies", "Longueur", "Label de gamme",
                           "Sans catégorie"}));
    TableImportTarget target(*database, 900002);
    // All items are ticked; the false leaves the type's own codes out of the import.
    const TFollowUpTypeImport::Report report =
        TFollowUpTypeImport::run(root, QList<bool>(ticks.size(), true), false, target);
    EXPECT_EQ(report.imported, 7);
    EXPECT_TRUE(report.summary().isEmpty()) << qPrintable(report.summary());
    // Equal lists mean that labels, kinds, nesting, codes and numbers of choices all survived the
    // trip.
    EXPECT_EQ(itemsOf(900002), itemsOf(900001));
    // The file's numbers are not reused: each item took a new one.
    EXPECT_EQ(firstValue(*database,
                         QStringLiteral("select count(*) from REF_MODELE_DON where ACTIVITE_MOD_DON = 900002 "
                                        "and NUM_MOD_DON between 11 and 17"))
                  .toInt(),
              0);
    // Without "Identification du dossier" the type's codes stay as they are.
    EXPECT_TRUE(firstValue(*database, QStringLiteral("select CODE_REG_SUIV from REF_SUIVI where NUM_ACT_SUIV = 900002"))
                    .isNull());
}

TEST_F(FollowUpTypeFileTest, AChildTickedWithoutItsTableItemArrivesAtTheTopLevel)
{
    const File::Element root = File::parse(exported());
    // One entry per item, all unticked to begin with.
    QList<bool> ticks(TFollowUpTypeImport::tickList(root).size(), false);
    ticks[2] = true; // "Surface", a column of "Parcelles"
    TableImportTarget target(*database, 900002);
    // With true the type's codes are written as well, even though a single item is imported.
    TFollowUpTypeImport::run(root, ticks, true, target);
    // The empty third part is the parent: with "Parcelles" not imported there is nothing to attach
    // the column to, so it goes to the top level instead of being dropped.
    EXPECT_EQ(itemsOf(900002), QStringList{"Surface|Flottant||SURF|0"});
    EXPECT_EQ(firstValue(*database,
                         QStringLiteral("select CODE_REG_SUIV || CODE_NAT_SUIV || CODE_DEP_SUIV "
                                        "from REF_SUIVI where NUM_ACT_SUIV = 900002"))
                  .toString(),
              QStringLiteral("GC_REGGC_NATGC"));
}

TEST_F(FollowUpTypeFileTest, AnUnknownKindAndABadCodeAreReported)
{
    QByteArray bytes = exported();
    // Replaces every occurrence, so "Haies" becomes a "Grille" too. It is nevertheless reported as
    // an element of a table that was not imported: the missing parent is what counts for it,
    // before its own kind.
    bytes.replace("<TYPE_MOD_DON>Tableau</TYPE_MOD_DON>", "<TYPE_MOD_DON>Grille</TYPE_MOD_DON>");
    // A code with a blank in it is not accepted.
    bytes.replace("<CODE_DEP_DON>QTE</CODE_DEP_DON>", "<CODE_DEP_DON>A B</CODE_DEP_DON>");
    const File::Element root = File::parse(bytes);
    TableImportTarget target(*database, 900002);
    const TFollowUpTypeImport::Report report =
        TFollowUpTypeImport::run(root, QList<bool>(TFollowUpTypeImport::tickList(root).size(), true), false, target);
    // "Parcelles" (first table item) is no longer a known kind: it and what it holds stay out.
    EXPECT_EQ(report.skipped,
              (QStringList{"Parcelles : type « Grille » inconnu", "Surface : élément d'un tableau non importé",
                           "Haies : élément d'un tableau non importé", "Longueur : élément d'un tableau non importé"}));
    // A bad code costs only the code: the item itself is imported, with its two choices, as the
    // list below shows.
    EXPECT_EQ(report.emptied, QStringList{"CODE_DEP_DON de Quantité récoltée : « A B »"});
    // The lines of the summary are separated by a carriage return and a line feed.
    EXPECT_TRUE(report.summary().contains(QStringLiteral("Eléments non importés :\r\nParcelles")));
    EXPECT_EQ(itemsOf(900002),
              (QStringList{"Label de gamme|Référentiel|||0", "Quantité récoltée|Texte|||2",
                           "Sans catégorie|Référentiel|||0"}));
}

TEST_F(FollowUpTypeFileTest, AValueItsColumnCannotHoldRefusesTheWholeFileBeforeAnythingIsWritten)
{
    // Belongs to the last item of the file, so several good items come before the fault. If the
    // import wrote as it checked, they would be found in the table afterwards.
    const QByteArray lastLabel = "<LIB_MOD_DON>Sans cat\xe9gorie</LIB_MOD_DON>";
    // Each case replaces one valid piece of the export by a faulty one and names the cause
    // expected in the message. The label of 51 characters is one more than its column's 50.
    const struct {
        const char* name;
        QByteArray from;
        QByteArray to;
        QString cause;
    } cases[] = {
        {"a choice twice in one list", "<LIB_MOD_DON_CH>Forte</LIB_MOD_DON_CH>",
         "<LIB_MOD_DON_CH>Faible</LIB_MOD_DON_CH>", QStringLiteral("Quantité récoltée : choix « Faible » en double")},
        {"an order that is no number", "<ORDER_MOD_DON>4</ORDER_MOD_DON>", "<ORDER_MOD_DON>quatre</ORDER_MOD_DON>",
         QStringLiteral("Sans catégorie : ORDER_MOD_DON « quatre » n'est pas un nombre entier")},
        {"a label longer than its column", lastLabel, "<LIB_MOD_DON>" + QByteArray(51, 'x') + "</LIB_MOD_DON>",
         QStringLiteral("Sans catégorie : LIB_MOD_DON dépasse 50 caractères")},
        {"no label", lastLabel, "<LIB_MOD_DON></LIB_MOD_DON>", QStringLiteral("Sans catégorie : LIB_MOD_DON manquant")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = exported();
        // Makes sure that the piece to be replaced is really in the export; otherwise the file
        // would stay valid and the case would test nothing.
        ASSERT_TRUE(bytes.contains(c.from));
        bytes.replace(c.from, c.to);
        const File::Element root = File::parse(bytes);
        TableImportTarget target(*database, 900002);
        try {
            // The type's codes are asked for here, so the count in REF_SUIVI below can tell
            // whether they were written before the refusal.
            TFollowUpTypeImport::run(root, QList<bool>(TFollowUpTypeImport::tickList(root).size(), true), true, target);
            ADD_FAILURE() << "the file was imported";
        } catch (const text::TextError& error) {
            EXPECT_TRUE(error.message().contains(c.cause)) << qPrintable(error.message());
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
        // Also what lets the next case start from an empty type, as the database is shared by all
        // of them.
        EXPECT_EQ(itemsOf(900002), QStringList());
        EXPECT_EQ(
            firstValue(*database, QStringLiteral("select count(*) from REF_SUIVI where NUM_ACT_SUIV = 900002")).toInt(),
            0);
    }
}

TEST(FollowUpTypeFileWriting, WhatIso88591LacksTravelsAsACharacterReference)
{
    File::Definition definition;
    definition.type = 900001;
    // Neither œ nor € exists in ISO-8859-1. They are written by their code points, U+0153 being
    // 339 and U+20AC being 8364.
    definition.label = QString::fromUtf8("Cœur de gamme €");
    definition.date = QDate(2024, 3, 5);
    const QByteArray bytes = File::write(definition);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
    EXPECT_TRUE(bytes.contains("<NOM>C&#339;ur de gamme &#8364;</NOM>")) << bytes.constData();
    // The parser turns the references back, so the label read is the one that was written.
    EXPECT_EQ(File::parse(bytes).child(QStringLiteral("SUIVI"))->childText(QStringLiteral("NOM")), definition.label);
    // Day, month and year, with zeros in front.
    EXPECT_EQ(File::parse(bytes).child(QStringLiteral("SUIVI"))->childText(QStringLiteral("DATE")),
              QStringLiteral("05/03/2024"));
}

TEST(FollowUpTypeFileReading, OtherFilesAreRefusedOrFailWithTheParsersLine)
{
    // Same root element as a type file but another ID_XML: the identifier decides, not the root's
    // name.
    const File::Element programme =
        File::parse("<?xml version=\"1.0\" "
                    "encoding=\"ISO-8859-1\"?>\n<Tamro><VERSION>1</VERSION><ID_XML>PRG_A_XML</ID_XML></Tamro>");
    EXPECT_FALSE(File::isFollowUpTypeFile(programme));
    // Whatever its version and site.
    EXPECT_TRUE(File::isFollowUpTypeFile(File::parse("<Tamro><VERSION>9</VERSION><ID_XML>SUIVI_XML</ID_XML></Tamro>")));
    EXPECT_EQ(File::NotATypeFileForImport, QStringLiteral("Ceci n'est pas un fichier\r\nde configuration de suivi !"));

    try {
        // The closing tag that does not match is on the third line, which is the line the message
        // must give.
        File::parse("<Tamro>\n<SUIVI>\n</Tamro>");
        FAIL() << "a file that is not well-formed was read";
    } catch (const text::TextError& error) {
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Fichier XML mal formé, ligne 3 : ")))
            << qPrintable(error.message());
    }
    // An entity declared as the content of an outside file makes parse() throw; no element is
    // returned with that content in it.
    EXPECT_THROW(File::parse("<?xml version=\"1.0\"?>\n<!DOCTYPE Tamro [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
                             "<Tamro><ID_XML>&x;</ID_XML></Tamro>"),
                 text::TextError);
}

TEST(FollowUpTypeFileReading, ATruncatedOrWronglyEncodedFileIsToldInFrench)
{
    // In the second case the byte E9 announces a longer UTF-8 sequence, but the next byte is the <
    // of the closing tag, so the text cannot be decoded.
    const struct {
        const char* name;
        QByteArray bytes;
        QString cause;
    } cases[] = {
        {"cut short", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<Tamro><ID_XML>SUIVI_XML</ID_XML>\n<SUIVI>",
         QStringLiteral(" : le fichier s'arrête avant la fin du document (fichier tronqué ?)")},
        {"Latin-1 bytes declared as UTF-8",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Tamro><NOM>Quantit\xe9</NOM></Tamro>",
         QStringLiteral(" : des octets ne correspondent pas au codage déclaré par le fichier")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            File::parse(c.bytes);
            ADD_FAILURE() << "the file was read";
        } catch (const text::TextError& error) {
            // Only the beginning and the end are compared; the line number between them is left
            // open.
            EXPECT_TRUE(error.message().startsWith(QStringLiteral("Fichier XML mal formé, ligne "))
                        && error.message().endsWith(c.cause))
                << error.message().toStdString();
        }
    }
}

TEST(FollowUpTypeFileReading, ElementsNestedBeyondAnyTypeFileAreRefusedWithoutExhaustingTheStack)
{
    // A type file is five levels deep; a file from elsewhere may be nested at will.
    const struct {
        // 64 levels are read and 65 are not, which fixes the bound exactly. The 200000 levels must
        // be given up during the reading, well before a recursion over them could exhaust the
        // stack.
        int depth;
        bool read;
    } cases[] = {{5, true}, {64, true}, {65, false}, {200000, false}};
    for (const auto& c : cases) {
        // A depth of 2 gives <a><a></a></a>, well-formed at any depth, so the nesting is the only
        // ground for a refusal.
        const QByteArray bytes = QByteArray("<a>").repeated(c.depth) + QByteArray("</a>").repeated(c.depth);
        try {
            File::parse(bytes);
            EXPECT_TRUE(c.read) << c.depth;
        } catch (const text::TextError& error) {
            EXPECT_FALSE(c.read) << c.depth;
            EXPECT_TRUE(error.message().contains(QStringLiteral("imbriqués sur plus de 64 niveaux")))
                << qPrintable(error.message());
        }
    }
}

} // namespace

namespace {

TEST(FollowUpTypeFileReading, FilesBeyondAnyTypeFileAreRefusedInFrenchWithoutBeingReadWhole)
{
    // tagWith(2) gives <SUIVI a0="1" a1="1"/>. The names are numbered because XML forbids the same
    // attribute twice in one element, which would be another error.
    const auto tagWith = [](int attributes) {
        QByteArray tag("<SUIVI");
        for (int i = 0; i < attributes; ++i)
            tag += " a" + QByteArray::number(i) + "=\"1\"";
        return tag + "/>";
    };
    // One character over the bound; left() cuts it to exactly the bound for the case that must be
    // read.
    const QByteArray text(File::kMaximumTextCharacters + 1, 'x');
    // The bounds are tested on both sides, and text is measured wherever it can stand: in an
    // element, in character data and in an attribute's value. The equal signs show that attributes
    // are counted as such and not by looking for the sign.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* cause; // empty: the file is read
    } cases[] = {
        {"attributes up to the bound", "<Tamro>" + tagWith(File::kMaximumAttributes) + "</Tamro>", ""},
        {"one attribute more", "<Tamro>\n" + tagWith(File::kMaximumAttributes + 1) + "</Tamro>",
         "ligne 2 : un élément porte plus de 256 attributs"},
        {"a million attributes", "<Tamro>" + tagWith(1000000) + "</Tamro>", "un élément porte plus de 256 attributs"},
        {"equal signs inside values and comments are no attributes",
         "<Tamro><!-- " + QByteArray("=").repeated(1000) + " --><SUIVI a=\"" + QByteArray("=").repeated(1000)
             + "\"/></Tamro>",
         ""},
        {"text up to the bound", "<Tamro><NOM>" + text.left(File::kMaximumTextCharacters) + "</NOM></Tamro>", ""},
        {"text beyond the bound", "<Tamro><NOM>" + text + "</NOM></Tamro>",
         "le texte d'un élément dépasse 1048576 caractères"},
        {"text in character data beyond the bound", "<Tamro><NOM><![CDATA[" + text + "]]></NOM></Tamro>",
         "le texte d'un élément dépasse 1048576 caractères"},
        {"an attribute value beyond the bound", "<Tamro><SUIVI a=\"" + text + "\"/></Tamro>",
         "la valeur d'un attribut dépasse 1048576 caractères"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            File::parse(c.bytes);
            // Reaching this line means that the file was read, which is right only for the cases
            // without a cause.
            EXPECT_EQ(qstrlen(c.cause), 0u);
        } catch (const text::TextError& error) {
            EXPECT_TRUE(qstrlen(c.cause) > 0 && error.message().startsWith(QStringLiteral("Fichier XML mal formé"))
                        && error.message().endsWith(QString::fromUtf8(c.cause)))
                << qPrintable(error.message());
        }
    }
}

TEST(FollowUpTypeFileReading, AFileLargerThanAnyTypeFileIsRefusedBeforeItIsRead)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("suivi.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Tamro><ID_XML>SUIVI_XML</ID_XML></Tamro>");
    file.close();
    // The small file is read first, so the refusal further down can only come from the size.
    EXPECT_TRUE(File::isFollowUpTypeFile(File::readFile(path)));
    // 100 MB without writing them: the file is sparse.
    ASSERT_TRUE(file.resize(qint64(100) << 20));
    // 100 shifted by 20 bits is 104857600 bytes, over the 64 MB allowed. The exact message shows
    // that the size was the ground: the bytes added would also have made the XML invalid.
    try {
        File::readFile(path);
        ADD_FAILURE() << "read";
    } catch (const text::TextError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("Le fichier dépasse 64 Mo : ce n'est pas un fichier de configuration de suivi."));
    }
    // A file that cannot be opened is reported by the same type of exception, so a caller needs
    // one handler for both.
    EXPECT_THROW(File::readFile(folder.filePath(QStringLiteral("absent.xml"))), text::TextError);
}

} // namespace
