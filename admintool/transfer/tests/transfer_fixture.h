/*
 * Gives a test a database with a temporary folder beside it and takes the place of the message
 * boxes. TransferDatabase opens further attachments to that database and names files in the
 * folder, which goes away with the object. MessageRecorder installs itself for its lifetime, so
 * code that shows a box gets its answer at once instead of waiting for a user.
 */
#pragma once
// What the transfer tests share: a fresh database with an attachment of its
// own, a locale that writes decimal commas, file helpers and a message
// recorder for the wizards.

#include "admintool/common/locale_format.h"
#include "admintool/common/message_boxes.h"
#include "admintool/sql/tests/sql_test_database.h"
#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace wyn::test {

// Fixed values keep the expected texts independent of the machine's locale.
inline LocaleFormat commaDecimalLocale()
{
    LocaleFormat locale;
    locale.decimalSeparator = u',';
    locale.thousandSeparator = u' ';
    locale.dateSeparator = u'.';
    locale.shortDateFormat = QStringLiteral("dd.MM.yyyy");
    locale.longTimeFormat = QStringLiteral("HH:mm:ss");
    return locale;
}

struct TransferDatabase {
    SqlTestDatabase database;
    QTemporaryDir folder;

    std::unique_ptr<db::Database> connect(const QStringList& params = {}) const
    {
        auto attachment = std::make_unique<db::Database>();
        attachment->setDatabaseName(database.path());
        // Empty params stand for the database's own parameters, not for none.
        attachment->setParams(params.isEmpty() ? database.params() : params);
        attachment->connect();
        return attachment;
    }
    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }
};

// A file that cannot be opened gives the same empty array as an empty file; check for existence
// separately where that matters.
inline QByteArray fileBytes(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

inline void writeFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
}

// Keep one alive at a time: the destructor installs nullptr, not the recorder that was there
// before.
class MessageRecorder : public MessageBoxes {
public:
    struct Shown {
        Kind kind;
        QString message;
    };
    MessageRecorder() { MessageBoxes::install(this); }
    ~MessageRecorder() override { MessageBoxes::install(nullptr); }

    bool confirm(const QString& message, const QString&) override
    {
        shown.append({Kind::Confirmation, message});
        return answer;
    }
    void show(Kind kind, const QString& message, const QString&) override { shown.append({kind, message}); }
    QStringList messages() const
    {
        QStringList texts;
        for (const Shown& box : shown)
            texts << box.message;
        return texts;
    }

    QList<Shown> shown;
    // No is the default, so a test has to allow explicitly what a wizard asks for.
    bool answer = false;
};

} // namespace wyn::test
