#pragma once
// The shipped SQL scripts: db/schema/*.sql (the schema, applied in file-name
// order) and db/demo/*.sql (the demonstration data). They are looked for beside
// the program (an installed copy), then in the source tree the program was
// built from; TAMRO_DB_SCRIPTS_DIR names another folder holding schema/ and demo/.

#include <QString>
#include <QStringList>

class SchemaScripts {
public:
    enum class Set { Schema, Demo };

    explicit SchemaScripts(QString rootFolder);
    // The first folder holding a schema/ subfolder; empty when none is found.
    static QString findRootFolder();

    QString rootFolder() const { return m_root; }
    bool isValid() const;
    // Names as recorded in the database ("schema/010-application.sql"), in order.
    QStringList names(Set set) const;
    QString filePath(const QString& name) const;

private:
    QString m_root;
};
