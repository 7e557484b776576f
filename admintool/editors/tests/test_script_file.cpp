// The SQL editor's script files: old Windows-1252 files read and written as
// before, and no character lost when the text does not fit that code page.

#include "admintool/editors/script_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace wyn;

TEST(ScriptFile, ReadsEachFormAsWritten)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {QByteArrayLiteral("select 1"), QStringLiteral("select 1")},
        // Windows-1252: é is E9, € is 80.
        {QByteArrayLiteral("select '\xE9\x80'"), QStringLiteral(u"select 'é€'")},
        // UTF-8 without a mark, as most editors write it.
        {QByteArrayLiteral("select '\xC3\xA9'"), QStringLiteral(u"select 'é'")},
        {QByteArrayLiteral("\xEF\xBB\xBFselect '\xD0\x96'"), QStringLiteral(u"select 'Ж'")},
    };
    for (const Case& test : cases)
        EXPECT_EQ(TScriptFile::decode(test.bytes), test.text) << test.bytes.toHex().toStdString();
}

TEST(ScriptFile, KeepsWindows1252WhileTheTextFitsItAndEveryCharacterOtherwise)
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("script.sql"));
    struct Case {
        QString line;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QStringLiteral(u"select 'é€'"), QByteArrayLiteral("select '\xE9\x80'\r\n")},
        {QStringLiteral(u"select 'Привет', '日本' from rdb$database"),
         QByteArrayLiteral("\xEF\xBB\xBF") + QStringLiteral(u"select 'Привет', '日本' from rdb$database\r\n").toUtf8()},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.line.toStdString());
        for (const bool userOnly : {false, true}) {
            ASSERT_TRUE(TScriptFile::write(file, {test.line}, userOnly));
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll(), test.bytes);
            QStringList lines;
            ASSERT_TRUE(TScriptFile::read(file, lines));
            EXPECT_EQ(lines, QStringList{test.line});
        }
    }
    QStringList none;
    EXPECT_FALSE(TScriptFile::read(QDir(folder.path()).filePath(QStringLiteral("missing.sql")), none));
}
