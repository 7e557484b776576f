/*
 * Builds the small in-memory report that the designer tests start from and resolves the names of
 * their fixture files. twoBandTemplate composes its two memos with designMemo and returns a fresh
 * value on each call, so a test may change its copy and still compare against an untouched one.
 */
#include "platform/report/designer/tests/designer_test_support.h"

#include <QDir>

namespace report::test {

ReportObject designMemo(const QString& name, double left, double top, double width, double height, const QString& text)
{
    ReportObject memo;
    memo.name = name;
    memo.left = left;
    memo.top = top;
    memo.width = width;
    memo.height = height;
    memo.text = text;
    return memo;
}

ReportTemplate twoBandTemplate()
{
    ReportTemplate result;
    ReportQueryDefinition query;
    query.name = QStringLiteral("QSuivi");
    query.sql = {QStringLiteral("SELECT NOM FROM SUIVI")};
    result.queries.push_back(query);
    ReportPage page;
    page.name = QStringLiteral("Page1");
    ReportBand title;
    title.kind = BandKind::ReportTitle;
    title.name = QStringLiteral("ReportTitle1");
    title.top = 20;
    title.height = 60;
    title.objects.push_back(designMemo(QStringLiteral("Titre"), 0, 0, 400, 30, QStringLiteral("Suivis de l'année")));
    ReportBand data;
    data.kind = BandKind::MasterData;
    data.name = QStringLiteral("MasterData1");
    data.dataSetName = QStringLiteral("QSuivi");
    // The title band spans 20 to 80, so 30 units stay free above this band; tests that change the
    // title's height count on 110.
    data.top = 110;
    data.height = 40;
    data.objects.push_back(designMemo(QStringLiteral("Nom"), 0, 0, 300, 20, QStringLiteral("[QSuivi.\"NOM\"]")));
    page.bands = {title, data};
    result.pages.push_back(page);
    return result;
}

QString designerDataPath(const QString& fileName)
{
    return QDir(QStringLiteral(REPORT_TEST_DATA_DIR)).filePath(fileName);
}

} // namespace report::test
