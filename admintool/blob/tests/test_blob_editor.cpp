// The BLOB editor on the current row of a real table's data page, offscreen.

#include "admintool/blob/blob_windows.h"
#include "admintool/blob/blob_zlib_format.h"
#include "admintool/blob/hex_view.h"
#include "admintool/blob/wnd_wyn_blob_edit.h"
#include "admintool/shell/html_browser.h"
#include "admintool/sql/settings.h"
#include "admintool/table/table_data_page.h"
#include "admintool/table/table_data_set.h"
#include "admintool/table/table_windows.h"
#include "admintool/table/tests/table_fixture.h"
#include "admintool/table/wnd_wyn_table.h"
#include "platform/db/blob.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/code_editor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPixmap>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>
#include <QTimer>

using namespace wyn;
using wyn::test::TableFixture;
using wyn::test::TableMessageRecorder;

namespace {

QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("one page"));
    }
    return bytes;
}

class BlobEditorTest : public ::testing::Test {
protected:
    enum Row { rowPng = 1, rowNull, rowPdf, rowHtml, rowText, rowMarked };

    void SetUp() override
    {
        fixture = std::make_unique<TableFixture>();
        fixture->executeElsewhere({QStringLiteral("create table T_BLOB (ID integer not null primary key, "
                                                  "DATA blob sub_type 0, NOTE blob sub_type 1)")});
        picturePath = QDir(fixture->folder()).filePath(QStringLiteral("local.png"));
        QFile picture(picturePath);
        ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
        picture.write(pngBytes());
        picture.close();
        const QByteArray html =
            "<html><body><p>shown</p><img src=\"" + QUrl::fromLocalFile(picturePath).toEncoded() + "\"></body></html>";
        insertRows({{rowPng, pngBytes()},
                    {rowNull, QVariant()},
                    {rowPdf, pdfBytes()},
                    {rowHtml, html},
                    {rowText, QByteArray("plain text")},
                    {rowMarked, QByteArray("\x78\xDA not a stream", 16)}});
    }

    void insertRows(const QList<std::pair<int, QVariant>>& rows) const
    {
        db::Database other;
        other.setDatabaseName(fixture->path());
        other.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")});
        other.connect();
        db::Transaction transaction(&other);
        transaction.start();
        for (const auto& [id, value] : rows) {
            db::Statement statement(&other, &transaction);
            statement.prepare(QStringLiteral("insert into T_BLOB (ID, DATA, NOTE) values (?, ?, 'memo line')"));
            statement.setParam(0, id);
            statement.setParam(1, value);
            statement.execute();
        }
        transaction.commit();
        other.disconnect();
    }

    QByteArray dataElsewhere(int id) const
    {
        db::Database other;
        other.setDatabaseName(fixture->path());
        other.setParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("lc_ctype=UTF8")});
        other.connect();
        db::Transaction transaction(&other);
        transaction.start();
        QByteArray bytes;
        {
            db::Statement statement(&other, &transaction);
            statement.prepare(QStringLiteral("select DATA from T_BLOB where ID = ?"));
            statement.setParam(0, id);
            statement.execute();
            if (statement.fetch()) {
                const QVariant value = statement.value(0);
                bytes = value.typeId() == qMetaTypeId<db::BlobId>()
                    ? db::Blob::readAll(&other, &transaction, value.value<db::BlobId>())
                    : value.toByteArray();
            }
            statement.close();
        }
        transaction.commit();
        other.disconnect();
        return bytes;
    }

    // The table window on its Data page, the current row the one of the ID.
    TTableDataPage& openRow(int id)
    {
        Twnd_wyn_Table::Services services;
        services.dataModule = &fixture->dataModule();
        services.settings = &settings;
        services.layoutFile = QDir(fixture->folder()).filePath(QStringLiteral("WYN.lay"));
        window = std::make_unique<Twnd_wyn_Table>(services);
        window->ObjectName = QStringLiteral("T_BLOB");
        window->ObjectType = otTable;
        window->resize(900, 600);
        window->Refresh();
        QSignalSpy opened(window->dataPage(), &TTableDataPage::dataOpened);
        window->pages()->setCurrentIndex(Twnd_wyn_Table::pgData);
        EXPECT_TRUE(!opened.isEmpty() || opened.wait(10000));
        TTableDataPage& page = *window->dataPage();
        TTableData& data = page.data();
        data.fetchAll();
        EXPECT_TRUE(data.locate(QStringLiteral("ID"), id));
        return page;
    }

    std::unique_ptr<Twnd_wyn_BLOBEdit> editor(TTableDataPage& page, const QString& field)
    {
        auto made = std::make_unique<Twnd_wyn_BLOBEdit>(page.data());
        made->resize(800, 500);
        made->setBLOBField(field);
        return made;
    }

    static QStringList visibleTabs(const Twnd_wyn_BLOBEdit& editor)
    {
        QStringList tabs;
        for (int index = 0; index < editor.pages()->count(); ++index)
            if (editor.pages()->isTabVisible(index))
                tabs << editor.pages()->tabText(index);
        return tabs;
    }

    static void keepScreenshot(QWidget& widget, const QString& name)
    {
        widget.show();
        QCoreApplication::processEvents();
        const QString shots = qEnvironmentVariable("TAMRO_BINARY_DIR", QDir::tempPath()) + "/screenshots";
        QDir().mkpath(shots);
        const QString file = shots + "/" + name;
        EXPECT_TRUE(widget.grab().save(file)) << file.toStdString();
    }

    std::unique_ptr<TableFixture> fixture;
    std::unique_ptr<Twnd_wyn_Table> window;
    TSettings settings;
    QString picturePath;
};

} // namespace

TEST_F(BlobEditorTest, AMemoColumnShowsOnlyTextAndRichTextWithoutCompression)
{
    TTableDataPage& page = openRow(rowPng);
    auto blob = editor(page, QStringLiteral("NOTE"));
    EXPECT_EQ(visibleTabs(*blob), (QStringList{QStringLiteral(" As Text "), QStringLiteral(" As RTF ")}));
    EXPECT_EQ(blob->pages()->currentIndex(), int(Twnd_wyn_BLOBEdit::pgText));
    EXPECT_FALSE(blob->action("acCompress")->isEnabled());
    EXPECT_FALSE(blob->action("acDecompress")->isEnabled());
    EXPECT_EQ(blob->textEditor()->text(), QStringLiteral("memo line"));
    EXPECT_EQ(blob->richText()->toPlainText(), QStringLiteral("memo line"));
    EXPECT_EQ(blob->windowTitle(), QStringLiteral("BLOB Editor - [NOTE]"));
    EXPECT_FALSE(blob->modified());
}

TEST_F(BlobEditorTest, ANullBinaryValueOpensEmptyWithSaveDisabled)
{
    TTableDataPage& page = openRow(rowNull);
    auto blob = editor(page, QStringLiteral("DATA"));
    EXPECT_FALSE(blob->action("acSave")->isEnabled());
    EXPECT_TRUE(blob->action("acOpen")->isEnabled());
    EXPECT_EQ(blob->statusText(0), QStringLiteral("BLOB Size: 0 B"));
    EXPECT_EQ(blob->pages()->currentIndex(), int(Twnd_wyn_BLOBEdit::pgHex));
    EXPECT_FALSE(blob->action("acCommit")->isEnabled());
}

TEST_F(BlobEditorTest, APngShowsAsPictureAndEveryPageHoldsTheSameBytes)
{
    TTableDataPage& page = openRow(rowPng);
    auto blob = editor(page, QStringLiteral("DATA"));
    const QByteArray png = pngBytes();
    EXPECT_EQ(blob->hexView()->data(), png);
    EXPECT_EQ(blob->statusText(0), QStringLiteral("BLOB Size: %1 B").arg(png.size()));
    EXPECT_TRUE(blob->action("acSave")->isEnabled());
    ASSERT_FALSE(blob->picture()->pixmap().isNull());
    EXPECT_EQ(blob->picture()->pixmap().size(), QSize(40, 30));
    EXPECT_EQ(blob->pdfPageCount(), 0);
    keepScreenshot(*blob, QStringLiteral("wyn_blob_editor_hex.png"));
    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgPicture);
    keepScreenshot(*blob, QStringLiteral("wyn_blob_editor_picture.png"));
    EXPECT_FALSE(blob->modified());
}

TEST_F(BlobEditorTest, AOnePagePdfShowsFromMemory)
{
    if (!Twnd_wyn_BLOBEdit::pdfAvailable())
        GTEST_SKIP() << "built without QtPdf";
    TTableDataPage& page = openRow(rowPdf);
    auto blob = editor(page, QStringLiteral("DATA"));
    EXPECT_TRUE(blob->pages()->isTabVisible(Twnd_wyn_BLOBEdit::pgPdf));
    EXPECT_EQ(blob->pdfPageCount(), 1);
    EXPECT_TRUE(blob->picture()->pixmap().isNull());
}

TEST_F(BlobEditorTest, TextTypedShowsInHexAndCommitWritesIt)
{
    TTableDataPage& page = openRow(rowText);
    auto blob = editor(page, QStringLiteral("DATA"));
    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgText);
    blob->show();
    blob->textEditor()->setFocus();
    blob->textEditor()->SendScintilla(QsciScintilla::SCI_DOCUMENTEND);
    QTest::keyClicks(blob->textEditor(), QStringLiteral(" typed"));
    EXPECT_TRUE(blob->modified());
    EXPECT_TRUE(blob->action("acCommit")->isEnabled());
    EXPECT_EQ(blob->statusText(1), QStringLiteral("Modified"));
    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgHex);
    EXPECT_EQ(blob->hexView()->data(), QByteArray("plain text typed"));
    EXPECT_EQ(blob->statusText(0), QStringLiteral("BLOB Size: 16 B"));

    blob->action("acCommit")->trigger();
    EXPECT_FALSE(blob->modified());
    EXPECT_TRUE(blob->statusText(1).isEmpty());
    EXPECT_EQ(dataElsewhere(rowText), QByteArray("plain text")) << "the commit is the table window's";
    page.commit();
    EXPECT_EQ(dataElsewhere(rowText), QByteArray("plain text typed"));
}

TEST_F(BlobEditorTest, BytesTypedInHexOverwriteAndInsert)
{
    TTableDataPage& page = openRow(rowText);
    auto blob = editor(page, QStringLiteral("DATA"));
    THexView* hex = blob->hexView();
    blob->show();
    hex->setFocus();
    QTest::keyClicks(hex, QStringLiteral("41"));
    EXPECT_EQ(hex->data(), QByteArray("Alain text"));
    QTest::keyClick(hex, Qt::Key_Insert);
    QTest::keyClicks(hex, QStringLiteral("2a"));
    EXPECT_EQ(hex->data(), QByteArray("A*lain text"));
    QTest::keyClick(hex, Qt::Key_Delete);
    EXPECT_EQ(hex->data(), QByteArray("A*ain text"));
    QTest::keyClick(hex, Qt::Key_Backspace);
    EXPECT_EQ(hex->data(), QByteArray("Aain text"));
    EXPECT_EQ(hex->lineText(0).left(20), QStringLiteral("00000000 41 61 69 6E"));
    EXPECT_TRUE(blob->modified());
    EXPECT_EQ(blob->statusText(0), QStringLiteral("BLOB Size: 9 B"));
}

TEST_F(BlobEditorTest, ClearThenCloseAsksAndNoLeavesTheColumn)
{
    TableMessageRecorder boxes;
    boxes.answer = false;
    TTableDataPage& page = openRow(rowText);
    auto blob = editor(page, QStringLiteral("DATA"));
    blob->show();
    blob->action("acClear")->trigger();
    EXPECT_TRUE(blob->modified());
    EXPECT_EQ(blob->statusText(0), QStringLiteral("BLOB Size: 0 B"));
    blob->action("acClose")->trigger();
    EXPECT_EQ(boxes.messages, QStringList{QStringLiteral("Save changes to database?")});
    EXPECT_FALSE(blob->isVisible());
    EXPECT_FALSE(page.data().updatesPending());
    page.commit();
    EXPECT_EQ(dataElsewhere(rowText), QByteArray("plain text"));
}

TEST_F(BlobEditorTest, CompressAndDecompressUseTheStoredForm)
{
    TTableDataPage& page = openRow(rowHtml);
    auto blob = editor(page, QStringLiteral("DATA"));
    const QByteArray original = blob->hexView()->data();
    blob->action("acCompress")->trigger();
    const QByteArray compressed = blob->hexView()->data();
    EXPECT_TRUE(BlobZlibFormat::isMarked(compressed));
    EXPECT_LT(compressed.size(), original.size());
    EXPECT_TRUE(blob->modified());
    blob->action("acCompress")->trigger();
    EXPECT_EQ(blob->hexView()->data(), compressed) << "compressed data does not shrink again";
    blob->action("acDecompress")->trigger();
    EXPECT_EQ(blob->hexView()->data(), original);
    EXPECT_EQ(blob->valuesLeft(), 0);
}

TEST_F(BlobEditorTest, AMarkedValueThatIsNoStreamIsLeftAndCounted)
{
    TTableDataPage& page = openRow(rowMarked);
    auto blob = editor(page, QStringLiteral("DATA"));
    const QByteArray marked = blob->hexView()->data();
    blob->action("acDecompress")->trigger();
    EXPECT_EQ(blob->hexView()->data(), marked);
    EXPECT_EQ(blob->valuesLeft(), 1);
    EXPECT_TRUE(blob->statusText(1).contains(QStringLiteral("1 values left as they are: not a valid zlib stream")));
}

TEST_F(BlobEditorTest, HtmlNamingALocalFileLoadsNothing)
{
    TTableDataPage& page = openRow(rowHtml);
    auto blob = editor(page, QStringLiteral("DATA"));
    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgHtml);
    blob->show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(blob->browser()->toPlainText().contains(QStringLiteral("shown")));
    const QVariant image =
        blob->browser()->document()->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picturePath));
    EXPECT_TRUE(image.isNull() || image.value<QImage>().isNull());
    EXPECT_TRUE(blob->browser()->source().isEmpty());
}

// Laying out a value of megabytes as HTML or as a rich-text document takes
// minutes: those two pages hold the value only while they are shown.
TEST_F(BlobEditorTest, TheHtmlAndRichTextPagesAreFilledOnlyWhileShown)
{
    TTableDataPage& page = openRow(rowHtml);
    auto blob = editor(page, QStringLiteral("DATA"));
    const auto shown = [&](const QString& text) { return text.contains(QStringLiteral("shown")); };
    EXPECT_FALSE(shown(blob->browser()->toPlainText()));
    EXPECT_FALSE(shown(blob->richText()->toPlainText()));
    EXPECT_TRUE(shown(blob->textEditor()->text()));
    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgHtml);
    EXPECT_TRUE(shown(blob->browser()->toPlainText()));
    EXPECT_FALSE(shown(blob->richText()->toPlainText()));
    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgRtf);
    EXPECT_TRUE(shown(blob->richText()->toPlainText()));
    EXPECT_FALSE(shown(blob->browser()->toPlainText()));
    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgHex);
    EXPECT_FALSE(shown(blob->richText()->toPlainText()));
    EXPECT_FALSE(blob->modified());
}

TEST_F(BlobEditorTest, TheHookOpensTheEditorFromTheDataPage)
{
    BlobWindows::installTableHooks([](TCompressionRun::Target&) { return false; });
    ASSERT_TRUE(bool(TableWindows::hooks().blobEditor));
    TTableDataPage& page = openRow(rowText);
    QTimer::singleShot(0, [] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* blob = qobject_cast<Twnd_wyn_BLOBEdit*>(widget); blob && blob->isVisible()) {
                EXPECT_EQ(blob->hexView()->data(), QByteArray("plain text"));
                blob->close();
            }
    });
    TableWindows::hooks().blobEditor(page.data(), QStringLiteral("T_BLOB"), QStringLiteral("DATA"));
    TableWindows::hooks() = {};
}

TEST_F(BlobEditorTest, OpenLoadsEveryPageAndSaveWritesThePagesForm)
{
    TTableDataPage& page = openRow(rowText);
    auto blob = editor(page, QStringLiteral("DATA"));
    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgPicture);
    blob->openFile(picturePath);
    EXPECT_TRUE(blob->modified());
    EXPECT_EQ(blob->hexView()->data(), pngBytes());
    EXPECT_EQ(blob->picture()->pixmap().size(), QSize(40, 30));

    const QString saved = QDir(fixture->folder()).filePath(QStringLiteral("saved.bin"));
    blob->saveFile(saved);
    QImage back;
    EXPECT_TRUE(back.load(saved, "PNG")) << "the picture in its own format";
    EXPECT_EQ(back.size(), QSize(40, 30));

    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgPdf);
    blob->saveFile(saved);
    QFile bytes(saved);
    ASSERT_TRUE(bytes.open(QIODevice::ReadOnly));
    EXPECT_EQ(bytes.readAll(), pngBytes()) << "the PDF page writes the bytes themselves";
}

TEST_F(BlobEditorTest, SavingToAFileThatCannotTakeTheBytesFails)
{
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no device that is always full";
    TTableDataPage& page = openRow(rowText);
    auto blob = editor(page, QStringLiteral("DATA"));
    for (const int shown : {int(Twnd_wyn_BLOBEdit::pgHex), int(Twnd_wyn_BLOBEdit::pgText)}) {
        blob->pages()->setCurrentIndex(shown);
        EXPECT_ANY_THROW(blob->saveFile(QStringLiteral("/dev/full"))) << shown;
    }
}

TEST_F(BlobEditorTest, AMemoEditKeepsCharactersOutsideTheAnsiPage)
{
    TTableDataPage& page = openRow(rowPng);
    auto blob = editor(page, QStringLiteral("NOTE"));
    const QString text = QStringLiteral("memo line \u0416\u20ac");
    blob->textEditor()->setText(text);
    EXPECT_TRUE(blob->modified());
    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgRtf);
    EXPECT_EQ(blob->richText()->toPlainText(), text);
    blob->pages()->setCurrentIndex(Twnd_wyn_BLOBEdit::pgText);
    blob->SaveChanges();
    page.commit();
    EXPECT_EQ(fixture->valueElsewhere(QStringLiteral("select NOTE from T_BLOB where ID = 1")).toString(), text);
}
