/*
 * Checks the domain file format in both directions, without a database. Documents are written and
 * read back for equality, the written bytes are compared with a fixed text, and hand-made XML
 * shows which elements the reader takes and which kind of error it raises. The hand-made files go
 * through fileWithDomain(), which supplies a valid envelope so that a case varies just the marker
 * or the domain element; failureOf() reduces a refusal to its kind.
 */
#include "modules/analysis/domainfile/AnalysisDomainFile.h"
#include "modules/analysis/domainfile/AnalysisDomainFileError.h"

#include <gtest/gtest.h>

namespace {

using analysis::AnalysisDomainDocument;
using analysis::AnalysisDomainFile;
using analysis::AnalysisDomainFileError;
using analysis::AxisEntry;

// Both arguments are pasted in as raw XML without escaping, so a case can pass several DOMAINE
// elements or none.
QByteArray fileWithDomain(const QByteArray& marker, const QByteArray& domainElement)
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Tamro><VERSION>4.2</VERSION><SITE>35</SITE><ID_XML>"
        + marker + "</ID_XML>" + domainElement + "</Tamro>";
}

// ADD_FAILURE marks the test as failed but does not leave the function; the value returned after
// it just satisfies the signature. An exception of another type passes through and fails the test
// too.
AnalysisDomainFileError::Kind failureOf(const QByteArray& bytes)
{
    try {
        AnalysisDomainFile::read(bytes);
    } catch (const AnalysisDomainFileError& error) {
        return error.kind();
    }
    ADD_FAILURE() << "read without error: " << bytes.constData();
    return AnalysisDomainFileError::Kind::Unreadable;
}

TEST(AnalysisDomainFile, ValuesReadBackAsWritten)
{
    // Line breaks and tabs matter because an XML parser turns raw ones in an attribute into
    // spaces; they come back intact only if written as character references.
    const QString sqlWithEverything = QStringLiteral("select a \"Attr : é\",\r\n\tb\r\nfrom T where x < 1 & y > 'z'");
    struct Case {
        const char* name;
        AnalysisDomainDocument domain;
    };
    const Case cases[] = {
        {"sql with line breaks, tab and markup characters",
         {QStringLiteral("Suivi PAC"),
          QStringLiteral("SUIV_12"),
          {AxisEntry{QStringLiteral("Données principales"),
                     sqlWithEverything,
                     {{QStringLiteral("Par agent"), QStringLiteral("<schema a=\"1\"/>\n")}}}}}},
        {"characters outside Latin-1", {QStringLiteral("Cœur à 10 €"), QStringLiteral("X"), {}}},
        {"empty right and an axis without cube definitions",
         {QStringLiteral("Domaine"),
          QString(),
          {AxisEntry{QStringLiteral("Axe"), QStringLiteral("select 1 from rdb$database"), {}}}}},
        {"domain without axes", {QStringLiteral("Vide"), QStringLiteral("DR"), {}}},
        {"later siblings of any name",
         {QStringLiteral("D"),
          QString(),
          {AxisEntry{QStringLiteral("A1"), {}, {}}, AxisEntry{QStringLiteral("A2"), {}, {}}}}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const AnalysisDomainDocument read = AnalysisDomainFile::read(AnalysisDomainFile::write(testCase.domain, "35"));
        EXPECT_EQ(read.label, testCase.domain.label);
        EXPECT_EQ(read.right, testCase.domain.right); // null and empty compare equal
        // Fatal, unlike the EXPECT lines, because the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(read.axes.size(), testCase.domain.axes.size());
        for (qsizetype i = 0; i < read.axes.size(); ++i) {
            EXPECT_EQ(read.axes[i].label, testCase.domain.axes[i].label);
            EXPECT_EQ(read.axes[i].sql, testCase.domain.axes[i].sql);
            ASSERT_EQ(read.axes[i].cubes.size(), testCase.domain.axes[i].cubes.size());
            for (qsizetype j = 0; j < read.axes[i].cubes.size(); ++j) {
                EXPECT_EQ(read.axes[i].cubes[j].label, testCase.domain.axes[i].cubes[j].label);
                EXPECT_EQ(read.axes[i].cubes[j].schema, testCase.domain.axes[i].cubes[j].schema);
            }
        }
    }
}

TEST(AnalysisDomainFile, DocumentBytesAreLatin1WithTheFixedShape)
{
    const QByteArray bytes = AnalysisDomainFile::write(
        {QStringLiteral("é€"), {}, {AxisEntry{QStringLiteral("A"), QStringLiteral("x\r\ny"), {}}}},
        QStringLiteral("00"));
    // é is U+00E9 and fits Latin-1 as the single byte E9. The euro sign, U+20AC, does not, so it
    // becomes the reference 8364 in decimal; CR and LF become 13 and 10. A null right is still
    // written, as an empty attribute.
    EXPECT_EQ(bytes,
              QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Tamro><VERSION>4.2</VERSION><SITE>00</SITE>"
                         "<ID_XML>DOM_ANALYSE_XML</ID_XML><DOMAINE LIBELLE_DOM=\"\xE9&#8364;\" DROIT_DOM=\"\">"
                         "<AXE LIBELLE_AXE=\"A\" SQL_AXE=\"x&#13;&#10;y\"/></DOMAINE></Tamro>"));
}

TEST(AnalysisDomainFile, LaterDomainsAreIgnoredAndAxesFollowTheFirstAxe)
{
    // NOTE stands before the first AXE and is passed over. AUTRE stands after it and counts as an
    // axis whatever its name, just as SCHEMA after the first CUBE counts as a cube definition: two
    // axes, the first with two cubes.
    const AnalysisDomainDocument read = AnalysisDomainFile::read(
        fileWithDomain("DOM_ANALYSE_XML",
                       "<DOMAINE LIBELLE_DOM=\"Premier\"><NOTE/><AXE LIBELLE_AXE=\"A\"><CUBE LIB_CUBE_DEF=\"C1\"/>"
                       "<SCHEMA LIB_CUBE_DEF=\"C2\"/></AXE><AUTRE LIBELLE_AXE=\"B\"/></DOMAINE>"
                       "<DOMAINE LIBELLE_DOM=\"Second\"/>"));
    EXPECT_EQ(read.label, QStringLiteral("Premier"));
    ASSERT_EQ(read.axes.size(), 2);
    EXPECT_EQ(read.axes[0].cubes.size(), 2);
    EXPECT_EQ(read.axes[1].label, QStringLiteral("B"));
}

TEST(AnalysisDomainFile, RefusedFiles)
{
    using Kind = AnalysisDomainFileError::Kind;
    struct Case {
        const char* name;
        QByteArray bytes;
        Kind kind;
    };
    // A wrong or absent marker gives NotADomainFile even when the domain itself is complete, while
    // a file that breaks off after a right marker, or an empty one, is Unreadable. The nested case
    // is 1,000,000 times 3 plus 4 bytes, about 7 MB, well under kMaximumFileMegabytes: its depth
    // has to be refused, not its size, and without exhausting the stack.
    const Case cases[] = {
        {"marker in lower case", fileWithDomain("dom_analyse_xml", "<DOMAINE LIBELLE_DOM=\"D\"/>"),
         Kind::NotADomainFile},
        {"no marker", "<?xml version=\"1.0\"?><Tamro><DOMAINE LIBELLE_DOM=\"D\"/></Tamro>", Kind::NotADomainFile},
        {"domain without its label", fileWithDomain("DOM_ANALYSE_XML", "<DOMAINE DROIT_DOM=\"X\"/>"), Kind::Unreadable},
        {"no domain", fileWithDomain("DOM_ANALYSE_XML", ""), Kind::Unreadable},
        {"not well formed", "<?xml version=\"1.0\"?><Tamro><ID_XML>DOM_ANALYSE_XML</ID_XML>", Kind::Unreadable},
        {"empty", "", Kind::Unreadable},
        {"a DTD with an entity",
         "<?xml version=\"1.0\"?><!DOCTYPE Tamro [<!ENTITY e \"x\">]><Tamro><ID_XML>DOM_ANALYSE_XML</ID_XML>"
         "<DOMAINE LIBELLE_DOM=\"&e;\"/></Tamro>",
         Kind::Unreadable},
        {"nested far beyond a domain file",
         "<Tamro><ID_XML>DOM_ANALYSE_XML</ID_XML>" + QByteArray("<a>").repeated(1000000)
             + QByteArray("</a>").repeated(1000000) + "</Tamro>",
         Kind::Unreadable},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(failureOf(testCase.bytes), testCase.kind);
    }
}

} // namespace
