#pragma once
// Helpers of the report engine's tests: an embedded Firebird database in a
// temporary folder, small template builders, and the text pdftotext reads
// back from a PDF export.

#include "platform/db/database.h"
#include "platform/report/prepared_report.h"
#include "platform/report/report_template.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace report::test {

class TestDatabase {
public:
    TestDatabase();
    ~TestDatabase();
    db::Database& database() { return *m_database; }
    // Runs statements in one transaction (DDL committed as it goes).
    void execute(const QStringList& statements);
    QString folder() const { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<db::Database> m_database;
};

ReportObject memo(const QString& name, double left, double top, double width, double height, const QString& text);
ReportBand band(BandKind kind, const QString& name, double top, double height, const QString& dataSetName = {});
ReportPage a4Page(const QString& name = QStringLiteral("Page1"));
ReportQueryDefinition query(const QString& name, const QStringList& sql);

// The text of the PDF export of the pages, as pdftotext reads it.
QString pdfText(const PreparedReport& report);
QString dataPath(const QString& fileName);

} // namespace report::test
