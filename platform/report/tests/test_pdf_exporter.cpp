// The creator an exported PDF names: the one the caller gives, else the
// application's own name, as pdfinfo reads it back.
#include "platform/report/pdf_exporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace report;

// Exports a single empty page to a temporary folder, which is removed on return, and takes the
// name from the Creator line that pdfinfo prints. Without such a line the result is empty.
QString creatorOf(const PdfExporter& exporter)
{
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("creator.pdf"));
    PreparedReport onePage;
    onePage.pages().emplace_back();
    exporter.exportToFile(onePage, path);
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    // Also false when pdfinfo could not be started. The text returned matches no expected name, so
    // the failed comparison shows the cause.
    if (!process.waitForFinished(60000))
        return QStringLiteral("pdfinfo did not finish");
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("Creator:")))
            return line.mid(int(qstrlen("Creator:"))).trimmed();
    return {};
}

TEST(PdfExporter, NamesTheCreatorItIsGivenElseTheApplication)
{
    PdfExporter exporter;
    // Checked before setCreator is called on the same exporter, as the default would no longer
    // show afterwards.
    EXPECT_EQ(creatorOf(exporter), QCoreApplication::applicationName());
    exporter.setCreator(QStringLiteral("Gestion des états"));
    EXPECT_EQ(creatorOf(exporter), QStringLiteral("Gestion des états"));
}

} // namespace
