#pragma once
// The condition grids' SQL writer, as pure functions: from the rows a user
// filled (a source, a data item, an operator, a value) and the catalogue of a
// follow-up type to the SQL text of the mailing-list wizard and of the query
// assistant, with the drop-down lists of each column and the statements of
// the value lists. Lookups by label (adviser, end reason, individual,
// reference row) are given as functions, so the texts are tested without a
// database.
//
// The text is stored and run later by other windows (a dynamic list's
// definition), so its values cannot be bound: they are written as quoted
// literals by quoteValue, or, for the kinds the text compares unquoted
// (numbers, yes/no, ages, INSEE codes), checked first and refused when they
// are not what the kind holds. A refused row is never dropped silently: a
// stored selection losing a condition would widen it.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TConditionSql {
public:
    // One attribute item of a follow-up type (REF_MODELE_DON).
    struct Item {
        int number = 0; // NUM_MOD_DON: the column C_<number>
        QString label; // LIB_MOD_DON
        QString kind; // TYPE_MOD_DON: "Texte", "Entier", ... "Tableau"
        int parent = 0; // 0 for a top-level item, else the table item that holds it
        int refCategory = 0; // NUM_CAT_REF_MOD_DON of a 'Référentiel' item
        int order = 0; // ORDER_MOD_DON
    };
    // A follow-up type with its items.
    struct Type {
        int number = 0; // NUM_REF_SP of category 900
        QString label;
        QList<Item> items;
    };

    // The lookups of a label to a key number; none found gives nothing.
    struct Lookups {
        std::function<std::optional<qint64>(const QString& fullName)> adviser;
        std::function<std::optional<qint64>(const QString& label)> endReason;
        std::function<std::optional<qint64>(const QString& fullName)> individual;
        std::function<std::optional<qint64>(int category, const QString& label)> reference;
    };

    // A row of the wizard's grid, as its five fields read.
    struct WizardRow {
        QString condition; // "Quand", "et", "ou"
        QString suivi; // a type label, "Individu" or "Zone"
        QString donnee;
        QString operateur;
        QString valeur;
    };
    // A row of the assistant's grid.
    struct AssistantRow {
        QString donnee;
        QString operateur;
        QString valeur;
    };

    // What a builder wrote. invalidRows holds the 1-based numbers of the rows
    // whose value or operator could not be written; their conditions are
    // missing from the text, so the text must not be used while any remains.
    struct Result {
        bool written = false; // false: the builder left the memo as it was
        QString text;
        QList<int> invalidRows;
    };

    // Texts of the grids.
    static const QString Individu;
    static const QString Zone;
    static const QString Libelle;
    static const QString Quand;
    static const QString Et;
    static const QString Ou;
    static const QString AnneeEgal;
    // The five header items of a follow-up, in catalogue order.
    static const QStringList& headerLabels();
    // The labelled fields of the individuals view: (label, field).
    static const QList<QPair<QString, QString>>& individualFields();
    // The assistant's fixed items, "Conseiller" only for the time analyser.
    static QStringList assistantFixedLabels(bool withAdviser);

    // --- value forms and checks
    // 'text' with its quotes doubled: the one writer of values as literals.
    static QString quoteValue(const QString& value);
    // A date typed dd/mm/yyyy or dd.mm.yyyy (a real day) as dd.mm.yyyy.
    static std::optional<QString> dateValue(const QString& value);
    // A number as SQL reads it ("," read as "."), or none.
    static std::optional<QString> numberValue(const QString& value);
    // A whole number, or none.
    static std::optional<QString> integerValue(const QString& value);
    // 0, 1, "Oui" or "Non" as 1 or 0, or none.
    static std::optional<QString> yesNoValue(const QString& value);
    // An INSEE code: digits as they stand, letters and digits (Corsica) quoted.
    static std::optional<QString> inseeValue(const QString& value);
    // The number of a Zone entry "Communes du Val (12)": 12; -1 when unreadable.
    static int zoneNumber(const QString& value);

    // The SQL of an operator label, or none for a label no grid offers.
    static std::optional<QString> operatorSql(const QString& label);
    static bool isNullOperator(const QString& sql);
    // The connector of a wizard row: "WHERE ", " AND ", " OR ", or none.
    static std::optional<QString> connectorSql(const QString& condition);

    // --- catalogues
    // The items of a wizard row on a follow-up type: header items, top-level
    // items that are not tables, then "<table> - <item>" table items.
    static QStringList wizardCatalogue(const Type& type);
    // The items of a wizard row by its source (types: every known type).
    static QStringList wizardCatalogueOf(const QString& suivi, const QList<Type>& types);
    // The assistant's items on one type: the fixed items, then the type's
    // top-level items that are not tables (only they are columns of ATTR_<type>).
    static QStringList assistantCatalogue(const Type& type, bool withAdviser);
    // The attribute item a catalogue label names (a table item by its
    // "<table> - <item>" label), or none.
    static std::optional<Item> itemOfLabel(const Type& type, const QString& label);
    static std::optional<Item> topLevelItemOfLabel(const Type& type, const QString& label);
    // The date-like rule: an item of kind "Date", or a label beginning "DATE".
    static bool isDateLike(const QString& label, const std::optional<Item>& item);
    static const Type* typeOfLabel(const QList<Type>& types, const QString& label);

    // --- drop-down lists
    static QStringList wizardOperators(const QString& suivi, const QString& label, const std::optional<Item>& item);
    static QStringList assistantOperators(const QString& label, const std::optional<Item>& item);
    static QStringList wizardConnectors() { return {Et, Ou}; }

    // The statement of a value list; empty when the row takes the date picker
    // or has no list. Type and item numbers are numbers, names go through
    // db::quoteIdentifier.
    static QString wizardValueStatement(const QString& suivi, const QString& label, const QList<Type>& types);
    static QString assistantValueStatement(const Type& type, const QString& label);
    // The statement of a 'Référentiel' item's labels used in a table.
    static QString referenceValueStatement(int category, const QString& table, int item);
    // The statement finding a reference row by label within a category
    // (category 41: the categories two levels below it); parameter :LABEL.
    static QString referenceLookupStatement(int category);
    // The name of a type's attribute table, and of a table item's child table.
    static QString attributeTable(int type);
    static QString attributeChildTable(int type, int tableItem);
    static QString attributeColumn(int item);

    // --- builders
    static Result wizardSql(const QList<WizardRow>& rows, const QList<Type>& types, const Lookups& lookups);
    // The where part of the wizard's text, before its lines are assembled.
    static Result wizardWhere(const QList<WizardRow>& rows, const QList<Type>& types, const Lookups& lookups,
                              QString* joins = nullptr);
    static Result assistantIndividualsSql(const QList<AssistantRow>& rows, const Type& type, const Lookups& lookups);
    // view: the follow-up list's current view (V_GEN_SUIV_ENTETE_EC, _PAS or _ALL).
    static Result assistantFollowUpSql(const QList<AssistantRow>& rows, const Type& type, const QString& view);
    // The "22A" starting query of a type.
    static QString assistantStartingSql(int type);
    // The follow-up list's statement with the assistant's filter (three lines);
    // a filter that is only "WHERE " filters nothing.
    static QString followUpListStatement(const QString& view, int type, const QString& filter);

    // The error of a wizard source that is neither a type, "Individu" nor
    // "Zone" (empty for those and for an empty source).
    static QString sourceError(const QString& suivi, const QList<Type>& types);
    // The refusal of an action while a row is invalid (empty when none is).
    static QString invalidRowMessage(const QList<int>& invalidRows);
};
