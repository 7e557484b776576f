#pragma once
// The third data module: the datasets several windows of the main
// application share (version, session journal, follow-up types, scripts,
// the organisation, web favourites, a free statement), each in a transaction
// of its own on DBBrelac, and the user pick-lists restricted to a right.
// It owns the script engine stored scripts run on (fsScript), which the
// script host prepares with the application's classes before a run; the
// maintenance watch lives with the maintenance mode.

#include <QObject>
#include <QString>

#include <memory>

namespace db {
class Database;
class Query;
class Statement;
class Transaction;
class UpdateSQL;
} // namespace db

namespace script {
class Engine;
}

class TGlobalFunction;

class TMainData : public QObject {
    Q_OBJECT
public:
    explicit TMainData(TGlobalFunction* globalFunction = nullptr, QObject* parent = nullptr);
    ~TMainData() override;

    db::Query* QVersion; // pNom
    db::Transaction* trVersion;
    db::Query* QSession; // pNUM_CONS
    db::Transaction* trSession;
    db::Query* QSuiv; // PNUM_CONS, set by openQSuiv
    db::Transaction* trSuiv;
    db::Query* QScript;
    db::Transaction* trScript;
    db::Query* QEntreprise;
    db::Transaction* trEntreprise;
    db::Query* QFavoris; // pNUM_CONS
    db::Transaction* trFavoris;
    db::Transaction* trSQL;
    std::unique_ptr<db::Statement> IBSQL; // filled by its caller, in trSQL

    // The engine of the telephony script, the plug-ins' scripts and the script editor's runs.
    std::unique_ptr<script::Engine> fsScript;

    // Opens QSuiv for the logged-in user.
    void openQSuiv();

    // Rewrites the query (closed, not reopened) into the users offered by a
    // pick-list: those shown at login who hold mDroit at level 1 (every one
    // of them when mDroit is empty), plus the user(s) already chosen.
    static void GetSQLCons(db::Query* mQuery, const QString& mDroit, int mConsValue);
    // mConsValues: "(1, 4, 7)"; anything but numbers in brackets raises db::DatabaseError.
    static void GetSQLCons(db::Query* mQuery, const QString& mDroit, const QString& mConsValues);

private:
    static void rewriteConsQuery(db::Query* mQuery, const QString& mDroit, const QString& chosenCondition);
    db::Query* makeQuery(const char* name, db::Transaction*& transaction, const QString& sql);

    db::Database* mDatabase;
};

// The instance the main block creates after the main window; null before and after.
extern TMainData* MainData;
