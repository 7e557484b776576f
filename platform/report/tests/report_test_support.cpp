/*
 * Gives the report tests a Firebird database of their own, short builders for template parts, and
 * the text of an exported PDF. The builders fill in just the fields they are given and leave the
 * rest at their defaults. pdfText runs the real exporter and then the external pdftotext program,
 * which must be on the path of the machine running the tests.
 */
#include "platform/report/tests/report_test_support.h"

#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/report/pdf_exporter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace report::test {

TestDatabase::TestDatabase()
{
    const QString path = QDir(m_folder.path()).filePath(QStringLiteral("report.fdb"));
    const QStringList params{QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")};
    m_database = std::make_unique<db::Database>();
    m_database->setDatabaseName(path);
    // The page size and character set matter only when the database is created. It is then closed
    // and opened again with the plain connection parameters.
    m_database->setParams(params
                          + QStringList{QStringLiteral("page_size=8192"), QStringLiteral("set_db_charset=UTF8")});
    m_database->create();
    m_database->disconnect();
    m_database->setParams(params);
    m_database->connect();
}

TestDatabase::~TestDatabase() = default;

void TestDatabase::execute(const QStringList& statements)
{
    db::Transaction transaction(m_database.get());
    transaction.start();
    for (const QString& sql : statements) {
        db::Statement statement(m_database.get(), &transaction);
        statement.prepare(sql);
        statement.execute();
        // A new table can be used by later statements only once its DDL is committed. Retaining
        // keeps the same transaction going for them, so the list may create a table and fill it.
        if (statement.kind() == db::StatementKind::Ddl)
            transaction.commitRetaining();
    }
    transaction.commit();
}

ReportObject memo(const QString& name, double left, double top, double width, double height, const QString& text)
{
    ReportObject object;
    object.kind = ObjectKind::Memo;
    object.name = name;
    object.left = left;
    object.top = top;
    object.width = width;
    object.height = height;
    object.text = text;
    return object;
}

ReportBand band(BandKind kind, const QString& name, double top, double height, const QString& dataSetName)
{
    ReportBand result;
    result.kind = kind;
    result.name = name;
    result.top = top;
    result.height = height;
    result.dataSetName = dataSetName;
    return result;
}

ReportPage a4Page(const QString& name)
{
    ReportPage page;
    page.name = name;
    return page;
}

ReportQueryDefinition query(const QString& name, const QStringList& sql)
{
    ReportQueryDefinition definition;
    definition.name = name;
    // The dataset gets one name for both roles, so a test can refer to it either way.
    definition.userName = name;
    definition.sql = sql;
    return definition;
}

QString pdfText(const PreparedReport& report)
{
    // The temporary file lasts until the end of the function, so it is still there for pdftotext
    // and for the copy.
    QTemporaryFile file(QDir::temp().filePath(QStringLiteral("report-XXXXXX.pdf")));
    EXPECT_TRUE(file.open());
    PdfExporter().exportToFile(report, file.fileName());
    QProcess process;
    // The "-" sends the text to standard output, where it is read below.
    process.start(QStringLiteral("pdftotext"), {file.fileName(), QStringLiteral("-")});
    EXPECT_TRUE(process.waitForFinished(60000));
    // REPORT_TEST_PDF_DIR keeps the exports for a look at them.
    const QString keepFolder = qEnvironmentVariable("REPORT_TEST_PDF_DIR");
    if (!keepFolder.isEmpty()) {
        // Numbers the exports within one run of the program. QFile::copy does not overwrite, so
        // files of an earlier run in that folder stay as they were.
        static int exportNumber = 0;
        QFile::copy(file.fileName(), QDir(keepFolder).filePath(QStringLiteral("export-%1.pdf").arg(++exportNumber)));
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString dataPath(const QString& fileName)
{
    // The macro has to be defined by the build as a string literal.
    return QDir(QStringLiteral(REPORT_TEST_DATA_DIR)).filePath(fileName);
}

} // namespace report::test
