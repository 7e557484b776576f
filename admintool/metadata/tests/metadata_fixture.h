#pragma once
// A small database made for the data module's tests on the embedded engine:
// domains of every shape the detail lines know, tables with keys, a check and
// an identity column, an index, a view, procedures (one with a twin in a
// package), a PSQL function, triggers, generators, an exception, a role,
// grants, a secondary file, a shadow and names holding quotes.

#include "admintool/metadata/dm_wyn_main.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace wyn::test {

class MetadataFixture {
public:
    // The full fixture, or an empty database when schema is false.
    explicit MetadataFixture(bool schema = true);
    ~MetadataFixture();

    QString path() const { return m_path; }
    QString folder() const { return m_folder.path(); }
    Tdm_wyn_Main& dataModule() { return *m_dataModule; }
    // Runs statements on a second attachment, committing after each.
    void executeElsewhere(const QStringList& statements) const;
    // A single value read on a fresh attachment.
    QVariant valueElsewhere(const QString& sql, const QVariantList& parameters = {}) const;

    static QString longProcedureLine();
    static const QString quotedTable; // O'Brien "Q"
    static const QString quotedGenerator; // G'Q"

private:
    QStringList schemaStatements() const;

    QTemporaryDir m_folder;
    QString m_path;
    std::unique_ptr<Tdm_wyn_Main> m_dataModule;
};

} // namespace wyn::test
