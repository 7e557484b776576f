#pragma once
// A database made for the table window's tests on the embedded engine: a
// table with an array column, a UTF8 text, a BLOB, a default, a compound
// key, a foreign key, a unique and an inactive index; a view over it; a
// table without a key holding two identical rows. The data module is
// connected to it; a recorder answers the message boxes.

#include "admintool/common/message_boxes.h"
#include "admintool/metadata/dm_wyn_main.h"

#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <memory>

namespace wyn::test {

class TableMessageRecorder : public MessageBoxes {
public:
    TableMessageRecorder() { MessageBoxes::install(this); }
    ~TableMessageRecorder() override { MessageBoxes::install(nullptr); }
    bool confirm(const QString& message, const QString&) override
    {
        messages << message;
        return answers.isEmpty() ? answer : answers.takeFirst();
    }
    void show(Kind, const QString& message, const QString&) override { messages << message; }

    QStringList messages;
    bool answer = false;
    QList<bool> answers;
};

class TableFixture {
public:
    TableFixture();
    ~TableFixture();

    QString path() const { return m_path; }
    QString folder() const { return m_folder.path(); }
    Tdm_wyn_Main& dataModule() { return *m_dataModule; }
    // On a second attachment, committing after each.
    void executeElsewhere(const QStringList& statements) const;
    // The first value of the first row, read on a fresh attachment.
    QVariant valueElsewhere(const QString& sql) const;
    // Adds a table BIG of rowCount rows (ID, NAME).
    void addBigTable(int rowCount) const;

private:
    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<Tdm_wyn_Main> m_dataModule;
};

} // namespace wyn::test
