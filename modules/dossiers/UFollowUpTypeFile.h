#pragma once
// The follow-up type file (ID_XML "SUIVI_XML") that carries a type's
// definition between databases: its settings row and its attribute items,
// depth-first, each with its choices. Written as ISO-8859-1 with character
// references for what that page lacks; read as the file declares, without
// any DTD or external entity.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace db {
class Database;
}

class TFollowUpTypeFile {
public:
    // One element of a read file: its name, attributes, own text and children.
    struct Element {
        QString name;
        QList<QPair<QString, QString>> attributes;
        QString text;
        QList<Element> children;

        std::optional<QString> attribute(const QString& attributeName) const;
        const Element* child(const QString& childName) const;
        // The text of a child, empty when it is missing.
        QString childText(const QString& childName) const;
    };

    struct Choice {
        int number = 0; // the item's number
        QString label;
        QString order;
    };
    struct Item {
        // Column name and value as text, in the file's order (calc_Lst among them).
        QList<QPair<QString, QString>> fields;
        QString label;
        int number = 0;
        QList<Choice> choices;
    };
    struct Definition {
        int type = 0;
        QString label;
        QString departmentCode;
        QDate date;
        QList<QPair<QString, QString>> settings; // the REF_SUIVI row; empty elements without one
        QList<Item> items; // depth-first
    };

    static const QString KindId; // "SUIVI_XML"
    static const QString NotATypeFileForImport;
    static const QString NotATypeFileForViewer;

    // The settings columns and item columns as the file lists them.
    static const QStringList& settingsColumns();
    static const QStringList& itemColumns();

    // The type's definition as it stands in the database (date: today).
    static Definition read(db::Database& database, int type, const QString& departmentCode);
    static QByteArray write(const Definition& definition);
    // "Site A0" + department code + " - Structure du suivi individu " + label.
    static QString proposedName(const QString& departmentCode, const QString& label);

    // A type file holds a few dozen items of a few short values each. A file
    // from elsewhere far beyond that is refused before it is read whole: its
    // size, the attributes of one element and the text of one element have
    // the same bounds as the analysis domain file's.
    static constexpr qint64 kMaximumFileMegabytes = 64;
    static constexpr int kMaximumAttributes = 256;
    static constexpr qsizetype kMaximumTextCharacters = qsizetype(1) << 20;

    // Raises text::TextError with the parser's line and message for a file
    // that is not well-formed or is beyond the bounds above.
    static Element parse(const QByteArray& bytes);
    // The file at path, its size checked before it is read; raises text::TextError.
    static Element readFile(const QString& path);
    static bool isFollowUpTypeFile(const Element& root);
};
