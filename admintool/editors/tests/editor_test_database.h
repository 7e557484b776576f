#pragma once
// A fresh embedded database for the editors' tests, and a second attachment to look from.

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

namespace wyn::test {

class EditorTestDatabase {
public:
    EditorTestDatabase();

    QString path() const { return m_path; }
    QStringList params() const { return m_params; }
    // Runs statements on an attachment of its own and commits.
    void execute(const QStringList& statements);
    // The first column of the first row, seen from a separate attachment.
    QVariant scalar(const QString& sql);

private:
    QTemporaryDir m_folder;
    QString m_path;
    QStringList m_params;
};

} // namespace wyn::test
