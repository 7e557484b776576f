#pragma once
// The rules of the follow-up type settings window that do not need the
// window: the kinds each item level offers, the caption of an item's
// "Liste de choix" button, the placement of the floating SQL memo, and the
// database checks that guard attribute data (whether an item's storage
// column exists, whether one of the type's attribute views exists, how many
// dossiers a type has, which items share a code). The checks read the
// catalogue with bound names, so no name built from data enters a statement.

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

namespace db {
class Database;
class Transaction;
} // namespace db

class TFollowUpTypeSettings {
public:
    // Item levels: 0 top level, 1 columns of a top-level table, 2 columns of a level-1 table.
    static QStringList kindsOffered(int level);

    // The caption of the "Liste de choix" cell. hasChoices: the item's choice
    // list is not empty; categoryLabel: the label of its category when the
    // item has one that is found among the reference categories.
    static QString choiceCaption(int level, const QString& kind, bool hasChoices,
                                 const std::optional<QString>& categoryLabel);
    // Whether the "Liste de choix" cells of a grid get the window colour: the
    // top-level item that decides is of one of the kinds with a list, table or category.
    static bool choiceCellActive(const QString& topLevelKind);
    // The categories a 'Référentiel' item may take.
    static bool categoryChoosable(int icon, int number) { return icon == 2 || number == 41; }

    // The SQL memo over the CODE_SQL cell: its rectangle in the grid's
    // coordinates (the cell's width plus 2, memoHeight high) and whether its
    // caption bar goes to the bottom (the memo hangs from the cell's top) or
    // to the top (it stands above the cell).
    struct MemoPlace {
        QRect rect;
        bool captionAtBottom = true;
    };
    static constexpr int MemoHeight = 200;
    static constexpr int MemoMinimumHeight = 100;
    static MemoPlace memoPlace(const QRect& cell, int gridHeight);

    // The table that holds the columns of an item of this level: the type's
    // table at the top level, the parent table item's table below it.
    static QString levelTable(int type, int level, int parentItem);
    // Whether the table has the storage column of the item.
    static bool hasStorageColumn(db::Database& database, db::Transaction& transaction, const QString& table, int item);
    // Whether the table item's own table exists (its rows are its storage).
    static bool hasItemTable(db::Database& database, db::Transaction& transaction, int type, int item);
    // The three attribute view names of a type (departmental, regional,
    // national), each with the type's code or its number when the code is empty.
    static QStringList typeViewNames(int type, const QString& codeDep, const QString& codeReg, const QString& codeNat);
    // Whether one of those views exists, matched against every view name of
    // the database with its blanks removed.
    static bool hasAttributeViews(db::Database& database, db::Transaction& transaction, int type);
    static int followUpCount(db::Database& database, db::Transaction& transaction, int type);

    // Items of the type whose departmental code is the code, the given item apart.
    static QList<int> itemsWithCode(db::Database& database, db::Transaction& transaction, int type, const QString& code,
                                    int exceptItem);
    // The codes two or more items of the type share, each with its item numbers.
    struct RepeatedCode {
        QString code;
        QList<int> items;
    };
    static QList<RepeatedCode> repeatedCodes(db::Database& database, db::Transaction& transaction, int type);

    static const QString KindChangeRefused; // followed by the number and KindChangeRefusedEnd
    static const QString KindChangeRefusedEnd;
    static const QString ViewsExistText;
    static const QString RestartText;
    static const QString AddTypeQuestion;
    static const QString TypeLabelTitle;
    static const QString TypeLabelPrompt;
    static QString deleteTypeQuestion(const QString& label);
    static QString dossiersOfTypeQuestion(int count);
    static QString sameCodeWarning(const QString& code, int otherItem);
    static QString repeatedCodesWarning(const QList<RepeatedCode>& repeated);
};
