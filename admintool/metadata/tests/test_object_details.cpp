// Detail lines of domains, columns, indices, constraints, triggers, files and
// routines against the fixture.

#include "admintool/metadata/tests/metadata_fixture.h"

#include <gtest/gtest.h>

#include <functional>

namespace wyn::test {
namespace {

// One fixture serves the whole suite, so its tests only read. A test that changed the database
// would alter what the others see, depending on their order.
class ObjectDetailsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fixture = new MetadataFixture(); }
    static void TearDownTestSuite()
    {
        delete fixture;
        fixture = nullptr;
    }
    Tdm_wyn_Main& dm() { return fixture->dataModule(); }
    static MetadataFixture* fixture;
};

MetadataFixture* ObjectDetailsTest::fixture = nullptr;

// Turns a list into one line, so that a failed comparison prints both sides in full.
QString joined(const QStringList& list)
{
    return list.join(QLatin1Char('|'));
}

// Compares complete lists, so the order of the lines and the absence of those that do not apply
// count as well: a BOOLEAN domain has no Charset line. Columns declared without a domain get one
// named by the engine, so the expected name is read from the catalogue on another attachment. An
// unknown procedure and a packaged function both give an empty list.
TEST_F(ObjectDetailsTest, DetailLinesOfEveryKind)
{
    using Lines = std::function<void(QStringList&)>;
    // Each case wraps its call in a lambda, because the readers differ in name and in the number
    // of arguments.
    struct Case {
        const char* what;
        Lines read;
        QStringList expected;
    };
    // The description column is on: the domain lines end with Description.
    const Case cases[] = {
        {"VARCHAR domain",
         [&](QStringList& l) { dm().GetDomainInfo("D_NAME", l); },
         {"Type: VARCHAR(20)", "Not Null: False", "Default: 'x'", "Charset: UTF8", "Collation: UTF8",
          "Validation: (VALUE > '')", "Description: "}},
        {"array domain",
         [&](QStringList& l) { dm().GetDomainInfo("D_MATRIX", l); },
         {"Type: INTEGER", "Array: [1:10,0:5]", "Not Null: False", "Description: "}},
        {"BLOB domain",
         [&](QStringList& l) { dm().GetDomainInfo("D_MEMO", l); },
         {"Type: TEXT BLOB", "Not Null: False", "Charset: UTF8", "Segment Length: 80", "Description: "}},
        {"BOOLEAN domain",
         [&](QStringList& l) { dm().GetDomainInfo("D_FLAG", l); },
         {"Type: BOOLEAN", "Not Null: False", "Description: "}},
        {"own NOT NULL, domain default",
         [&](QStringList& l) { dm().GetFieldInfo("CUSTOMER", "CODE", l); },
         {"Type: INTEGER", "Domain: D_CODE", "Not Null: True"}},
        {"BLOB column",
         [&](QStringList& l) { dm().GetFieldInfo("CUSTOMER", "NOTES", l); },
         {"Type: TEXT BLOB", "Domain: D_MEMO", "Not Null: False", "Charset: UTF8", "Segment Length: 80"}},
        {"key column",
         [&](QStringList& l) { dm().GetFieldInfo("CUSTOMER", "ID", l); },
         {"Type: INTEGER",
          QString("Domain: ")
              + fixture
                    ->valueElsewhere("select rdb$field_source from rdb$relation_fields where rdb$relation_name = "
                                     "'CUSTOMER' and rdb$field_name = 'ID'")
                    .toString()
                    .trimmed(),
          "Not Null: True", "Primary: PK_CUSTOMER"}},
        {"quoted column",
         [&](QStringList& l) { dm().GetFieldInfo(MetadataFixture::quotedTable, "say \"hi\"", l); },
         {"Type: VARCHAR(10)",
          QString("Domain: ")
              + fixture
                    ->valueElsewhere(
                        "select rdb$field_source from rdb$relation_fields where rdb$field_name = 'say \"hi\"'")
                    .toString()
                    .trimmed(),
          // A column without a collation of its own joins no collation row.
          "Not Null: False", "Charset: UTF8", "Collation: "}},
        {"inactive descending index",
         [&](QStringList& l) { dm().GetIndexInfo("ORDERS", "IX_ORDERS_CREATED", l); },
         {"Unique: False", "Active: False", "Descending: True"}},
        {"foreign key",
         [&](QStringList& l) { dm().GetForeignInfo("ORDERS", "FK_ORDERS_CUSTOMER", l); },
         {"On Field: CUSTOMER_ID", "Foreign Table: CUSTOMER", "Foreign Field: ID", "Update Rule: RESTRICT",
          "Delete Rule: CASCADE"}},
        {"primary key", [&](QStringList& l) { dm().GetPKInfo("ORDERS", "PK_ORDERS", l); }, {"On Field: ID"}},
        {"unique",
         [&](QStringList& l) { dm().GetUniqueInfo("CUSTOMER", "UQ_CUSTOMER_EMAIL", l); },
         {"On Field: EMAIL"}},
        {"check",
         [&](QStringList& l) { dm().GetCheckInfo("CUSTOMER", "CK_CUSTOMER_CODE", l); },
         {"On Field: CHECK (CODE > 0)"}},
        {"trigger",
         [&](QStringList& l) { dm().GetTriggerInfo("TR_ORDERS_AU", l); },
         {"Relation name: ORDERS", "Sequence: 0", "Type: AFTER UPDATE", "Active: False"}},
        {"procedure",
         [&](QStringList& l) { dm().GetProcParams("ADD_ORDER", l); },
         {"CUSTOMER_ID=INTEGER", "AMOUNT=NUMERIC(15, 2)", "NEW_ID=OUT INTEGER"}},
        {"procedure without parameters", [&](QStringList& l) { dm().GetProcParams("NO_SUCH", l); }, {}},
        {"PSQL function",
         [&](QStringList& l) { dm().GetFuncParams("NET_AMOUNT", l); },
         {"ARG0=OUT NUMERIC(15, 2)", "GROSS=NUMERIC(15, 2)", "RATE=INTEGER"}},
        {"external function",
         [&](QStringList& l) { dm().GetFuncParams("UDF_ABS", l); },
         {"ARG0=OUT DOUBLE PRECISION", "ARG1=DOUBLE PRECISION", "ARG2=CSTRING"}},
        {"packaged function", [&](QStringList& l) { dm().GetFuncParams("PKG_FN", l); }, {}},
    };
    for (const Case& c : cases) {
        // Filled beforehand to prove that each reader empties the list first. Without this the
        // cases that expect nothing would pass even if the reader never touched the list.
        QStringList list{QStringLiteral("stale")};
        c.read(list);
        EXPECT_EQ(joined(list).toStdString(), joined(c.expected).toStdString()) << c.what;
    }
}

TEST_F(ObjectDetailsTest, FilesShowTheirNumbersAndAShadowOnlyItsNumber)
{
    // The flags column separates the two kinds: nonzero picks the shadow and zero the secondary
    // file. The names are read back because the database lies in a temporary folder whose path
    // changes with each run.
    const QString shadow =
        fixture->valueElsewhere("select rdb$file_name from rdb$files where rdb$file_flags <> 0").toString().trimmed();
    const QString second =
        fixture->valueElsewhere("select rdb$file_name from rdb$files where rdb$file_flags = 0").toString().trimmed();
    QStringList list;
    dm().GetFileInfo(shadow, list);
    // The list must hold this one line only; the start page belongs to ordinary files.
    EXPECT_EQ(list, QStringList{"Number: 1"});
    dm().GetFileInfo(second, list);
    // Fatal on purpose: the next check reads index 1, which a shorter list would not have.
    ASSERT_EQ(list.size(), 3) << joined(list).toStdString();
    EXPECT_EQ(list.at(1), QStringLiteral("Start at page: 5000"));
    // The list still holds the three lines of the previous call, so an unknown name must clear it
    // as well.
    dm().GetFileInfo(QStringLiteral("no such file"), list);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(ObjectDetailsTest, DomainRecord)
{
    TDomainInfo info;
    // This overload fills separate members where the other gives display lines: "Type:
    // VARCHAR(20)" is split into the type name and the length 20.
    dm().GetDomainInfo(QStringLiteral("D_NAME"), info);
    EXPECT_EQ(info.Name, QStringLiteral("D_NAME"));
    EXPECT_EQ(info.Typ, QStringLiteral("VARCHAR"));
    EXPECT_EQ(info.Length, 20);
    EXPECT_EQ(info.SQLTyp, 37);
    // The source keywords are already gone from both values: what remains is the literal after
    // DEFAULT and the condition after CHECK, as KeywordCuts tests on their own.
    EXPECT_EQ(info.Default, QStringLiteral("'x'"));
    EXPECT_EQ(info.Check, QStringLiteral("(VALUE > '')"));
    EXPECT_FALSE(info.NullFlag);
    // A new record for each domain, so no value of D_NAME can be mistaken for one of this domain.
    TDomainInfo matrix;
    dm().GetDomainInfo(QStringLiteral("D_MATRIX"), matrix);
    // One pair of lower and upper bound per dimension, in declared order; the display line for the
    // same domain is "Array: [1:10,0:5]".
    EXPECT_EQ(matrix.ArrayBounds, (QList<QPair<int, int>>{{1, 10}, {0, 5}}));
    EXPECT_TRUE(matrix.Default.isEmpty());
    TDomainInfo memo;
    dm().GetDomainInfo(QStringLiteral("D_MEMO"), memo);
    EXPECT_EQ(memo.Segment, 80);
    // The word that the display line joins with BLOB to "TEXT BLOB" is kept apart here.
    EXPECT_EQ(memo.SubType, QStringLiteral("TEXT"));
}

// Each cut trims the source and removes its own keyword only, in capitals only: "default 1" passes
// through both. The default is also limited to 255 characters, counted after the keyword is gone,
// so 300 letters become 255. The check has no such limit and keeps all 308 characters of the same
// source.
TEST_F(ObjectDetailsTest, KeywordCuts)
{
    struct Case {
        QString source;
        QString defaultCut;
        QString checkCut;
    };
    const Case cases[] = {
        {"  DEFAULT 'x'  ", "'x'", "DEFAULT 'x'"},
        {"CHECK (VALUE > 0)", "CHECK (VALUE > 0)", "(VALUE > 0)"},
        {"default 1", "default 1", "default 1"},
        {"DEFAULT " + QString(300, 'a'), QString(255, 'a'), "DEFAULT " + QString(300, 'a')},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectDetails::cutDefault(c.source), c.defaultCut);
        EXPECT_EQ(ObjectDetails::cutCheck(c.source), c.checkCut);
    }
}

} // namespace
} // namespace wyn::test
