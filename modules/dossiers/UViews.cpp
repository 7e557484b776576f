/*
 * Turns follow-up type and item definitions read from the database into CREATE VIEW and GRANT
 * statements, or into DROP VIEW statements, and executes them on a worker's attachment. A public
 * call only queues a closure; on the worker, post wraps it in a Run that connects, executes the
 * closure and disconnects. View names and view SQL come from TAttribViewBuilder, while the code
 * here reads its input and executes its output. A failed read throws and ends the run, whereas a
 * refused create, grant or drop is counted, reported and passed over.
 */
#include "modules/dossiers/UViews.h"

#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"

#include "platform/db/connection_worker.h"
#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <functional>

namespace {

using Builder = TAttribViewBuilder;

const QString kConnectionFailed = QStringLiteral("Erreur de connexion à la base de données.");

// Deleting one type's views goes through all three kinds, while a creation run makes a single
// kind.
constexpr Builder::ViewKind kKinds[] = {Builder::vtDEP, Builder::vtREG, Builder::vtNAT};

QString text(const db::Statement& row, const char* column)
{
    return row.value(QString::fromLatin1(column)).toString();
}

} // namespace

// One run on the worker's attachment: reads in a transaction of its own,
// each statement in another, events through the manager.
class TViewsManager::Run {
public:
    Run(TViewsManager& manager, db::Database& database) : m_manager(manager), m_database(database) {}

    // A failed connection is reported with code "0" but neither thrown nor counted in FErreur, so
    // post goes on to call the body.
    void connect()
    {
        try {
            m_database.setDatabaseName(m_manager.m_databasePath);
            m_database.setParams(m_manager.m_connectionParams);
            m_database.connect();
        } catch (const db::DatabaseError&) {
            emit m_manager.OnError(kConnectionFailed, QStringLiteral("0"));
        }
    }

    // Called on both ways out of post, so it has to accept an attachment that was never opened.
    void disconnect()
    {
        if (m_database.connected())
            m_database.disconnect();
    }

    // Works in two passes, each restarting the progress count: one view per type from its
    // top-level items, then one view per table item from that item's children. With three types
    // the first pass reports 0/3, 1/3, 2/3 and 3/3, whether or not each view was accepted.
    void createViews(Builder::ViewKind kind, int mSuivi)
    {
        const QString word = Builder::kindWord(kind);
        emit m_manager.OnMessage(QStringLiteral("Création des vues ") + word, QStringLiteral("0"));
        const QList<Builder::Type> types = readTypes(mSuivi);
        progress(0, types.size());
        for (const Builder::Type& type : types) {
            build(kind, type,
                  Builder::typeView(kind, type,
                                    readItems(QStringLiteral("ACTIVITE_MOD_DON = :P and "
                                                             "NUM_PARENT_MOD_DON is null"),
                                              type.number),
                                    m_manager.m_preLoginUser));
            progress(m_position + 1, m_max);
        }

        emit m_manager.OnMessage(QStringLiteral("Création des vues tableaux ") + word, QStringLiteral("0"));
        // There is no condition on the parent here, so nested table items get a view of their own
        // as well as top-level ones.
        const QList<Builder::Item> tables = readTableItems(mSuivi);
        progress(0, tables.size());
        for (const Builder::Item& table : tables) {
            // The owning type is needed because its code is part of the table view's name. Passing
            // false keeps the filter on the number even if it is -1, which would otherwise read
            // every type.
            const QList<Builder::Type> owner = readTypes(table.activite, false);
            const Builder::Type type = owner.isEmpty() ? Builder::Type{table.activite, {}} : owner.first();
            build(kind, type,
                  Builder::tableItemView(kind, type, table,
                                         readItems(QStringLiteral("NUM_PARENT_MOD_DON = :P"), table.number),
                                         m_manager.m_preLoginUser));
            progress(m_position + 1, m_max);
        }
        // An empty second pass only reports 0 out of 0, so this brings the progress to its end in
        // that case too.
        progress(1, 1);
        emit m_manager.OnMessage(QStringLiteral("Création des vues terminée"), QStringLiteral("1"));
    }

    void deleteViews(int mSuivi)
    {
        emit m_manager.OnMessage(QStringLiteral("Suppression des vues"), QStringLiteral("0"));
        const QStringList views = readViewNames();
        // For all types the database catalogue is the starting point, not the definitions, so
        // views whose type or code has since gone are dropped too. The name test keeps other views
        // out, and those still count as progress steps.
        if (mSuivi == -1) {
            progress(0, views.size());
            for (const QString& view : views) {
                if (Builder::isManagedViewName(view))
                    drop(view);
                progress(m_position + 1, m_max);
            }
        } else {
            QStringList names;
            const QList<Builder::Type> types = readTypes(mSuivi);
            // A type that is no longer found is given empty codes, so its names are built from its
            // number, as in V_ATTR_REG_900001.
            const Builder::Type type = types.isEmpty() ? Builder::Type{mSuivi, {}} : types.first();
            for (const Builder::ViewKind kind : kKinds)
                if (const auto name = Builder::typeViewName(kind, type))
                    names << *name;
            for (const Builder::Item& table : readTableItems(mSuivi))
                for (const Builder::ViewKind kind : kKinds)
                    if (const auto name = Builder::tableItemViewName(kind, type, table))
                        names << *name;
            progress(0, names.size());
            for (const QString& name : names) {
                // Only one kind may have been created, so a name absent from the catalogue is
                // skipped without counting as a refusal.
                if (views.contains(name))
                    drop(name);
                progress(m_position + 1, m_max);
            }
        }
        emit m_manager.OnMessage(QStringLiteral("Suppression des vues terminée"), QStringLiteral("1"));
    }

private:
    void progress(int position, int max)
    {
        m_position = position;
        m_max = max;
        emit m_manager.OnProgress(position, max);
    }

    // Runs on the worker thread while FErreur may be read from another, hence the atomic counter.
    void refuse(const QString& step, const QString& reason, const QString& code)
    {
        m_manager.m_errors.fetch_add(1);
        emit m_manager.OnError(QStringLiteral("Erreur : ") + step + QStringLiteral(" : ") + reason, code);
    }

    void build(Builder::ViewKind kind, const Builder::Type& type, const Builder::Outcome& outcome)
    {
        if (!outcome.view) {
            // The builder gives no name when the type's own code is the invalid one. The fallback
            // joins the raw code to the prefix for the message only; it never goes into a
            // statement.
            const QString name =
                Builder::typeViewName(kind, type)
                    .value_or(QStringLiteral("V_ATTR_") + Builder::kindWord(kind) + u'_' + type.codes[kind]);
            refuse(QStringLiteral("Création de la vue ") + name, QStringLiteral("code invalide ") + outcome.invalidCode,
                   outcome.invalidCode);
            return;
        }
        execute(QStringLiteral("Création de la vue ") + outcome.view->name, outcome.view->createSql);
        // Grants are issued even when the create was refused, so a view that already exists still
        // has its rights set again. Each refused grant adds its own error.
        for (const QString& grant : outcome.view->grants)
            execute(QStringLiteral("Définition des droits pour ") + outcome.view->name, grant);
    }

    void drop(const QString& view)
    {
        execute(QStringLiteral("Suppression de la vue ") + view,
                QStringLiteral("DROP VIEW ") + db::quoteIdentifier(view));
    }

    // Executes one statement in its own transaction and swallows database errors after reporting
    // them, so earlier statements stay committed and later ones still run. The inner block
    // destroys the statement before the commit.
    void execute(const QString& step, const QString& sql)
    {
        db::Transaction transaction(&m_database);
        transaction.setDefaultAction(db::EndAction::Rollback);
        try {
            transaction.start();
            {
                db::Statement statement(&m_database, &transaction);
                statement.prepare(sql);
                statement.execute();
            }
            transaction.commit();
        } catch (const db::DatabaseError& error) {
            // The start itself may be what failed, in which case there is no transaction to roll
            // back.
            if (transaction.active())
                transaction.rollback();
            refuse(step, error.message(), sql);
            return;
        }
        emit m_manager.OnMessage(step + QStringLiteral(" exécutée avec succès"), sql);
    }

    // Runs a select in a read transaction of its own.
    void select(const QString& sql, const QVariantList& params, const std::function<void(db::Statement&)>& row)
    {
        // Unlike execute, nothing is caught here: an error leaves through the run's body to post
        // and stops the run. The rows are handed over one by one while the statement is open, so
        // callers copy them into a list and act on it after the commit.
        db::Transaction transaction(&m_database);
        transaction.setParams(
            {QStringLiteral("read_committed"), QStringLiteral("rec_version"), QStringLiteral("read")});
        transaction.setDefaultAction(db::EndAction::Rollback);
        transaction.start();
        {
            db::Statement statement(&m_database, &transaction);
            statement.prepare(sql);
            for (int i = 0; i < params.size(); ++i)
                statement.setParam(i, params[i]);
            statement.execute();
            while (statement.fetch())
                row(statement);
        }
        transaction.commit();
    }

    // Every type when mSuivi is -1 (and all is true), otherwise the one type.
    QList<Builder::Type> readTypes(int mSuivi, bool all = true)
    {
        // The left join keeps a type that has no REF_SUIVI row. Distinct merges only identical
        // rows, so rows with different codes for one type all remain.
        QString sql = QStringLiteral("select distinct NUM_REF_SP, LIBELLE_REF_SP, VUE_REF_SP, CODE_REG_SUIV, "
                                     "CODE_NAT_SUIV, CODE_DEP_SUIV from REF_SP "
                                     "left join REF_SUIVI on REF_SP.NUM_REF_SP = REF_SUIVI.NUM_ACT_SUIV "
                                     "where NUM_CAT_REF_SP = 900");
        QVariantList params;
        // With all true, -1 adds no filter and 900001 restricts to that type; with all false even
        // -1 is bound as a number.
        if (!all || mSuivi != -1) {
            sql += QStringLiteral(" and NUM_REF_SP = ?");
            params << mSuivi;
        }
        QList<Builder::Type> types;
        select(sql + QStringLiteral(" order by NUM_REF_SP"), params, [&types](db::Statement& row) {
            // Codes are fetched by column name because the builder indexes them by kind in the
            // order DEP, REG, NAT, which differs from the order of the select.
            types << Builder::Type{
                row.value(0).toInt(),
                {text(row, "CODE_DEP_SUIV"), text(row, "CODE_REG_SUIV"), text(row, "CODE_NAT_SUIV")}};
        });
        return types;
    }

    QList<Builder::Item> readItemsWhere(const QString& condition, const QVariantList& params)
    {
        QList<Builder::Item> items;
        select(QStringLiteral("select NUM_MOD_DON, ACTIVITE_MOD_DON, NUM_PARENT_MOD_DON, TYPE_MOD_DON, CODE_DEP_DON, "
                              "CODE_REG_DON, CODE_NAT_DON from REF_MODELE_DON where ")
                   + condition + QStringLiteral(" order by NUM_MOD_DON"),
               params, [&items](db::Statement& row) {
                   Builder::Item item;
                   item.number = row.value(0).toInt();
                   item.activite = row.value(1).toInt();
                   // The parent stays unset for a top-level item; converting the null would give
                   // 0, which reads as a real parent number.
                   if (!row.isNull(2))
                       item.parent = row.value(2).toInt();
                   item.kind = row.value(3).toString();
                   item.codes = {text(row, "CODE_DEP_DON"), text(row, "CODE_REG_DON"), text(row, "CODE_NAT_DON")};
                   items << item;
               });
        return items;
    }

    // The items under a condition on one number (":P"), other than table items.
    QList<Builder::Item> readItems(QString condition, int number)
    {
        // Parameters are bound by position, so the readable marker becomes a question mark before
        // the statement is prepared.
        condition.replace(QStringLiteral(":P"), QStringLiteral("?"));
        // Table items are left out because they hold rows of their own and get a separate view. In
        // SQL this comparison also drops items whose kind is null.
        return readItemsWhere(condition + QStringLiteral(" and TYPE_MOD_DON <> 'Tableau'"), {number});
    }

    QList<Builder::Item> readTableItems(int mSuivi)
    {
        if (mSuivi == -1)
            return readItemsWhere(QStringLiteral("TYPE_MOD_DON = 'Tableau'"), {});
        return readItemsWhere(QStringLiteral("TYPE_MOD_DON = 'Tableau' and ACTIVITE_MOD_DON = ?"), {mSuivi});
    }

    QStringList readViewNames()
    {
        QStringList names;
        // System relations are excluded and a non-null view definition tells views from tables.
        // The names come from a blank-padded column, so without trimming the exact comparisons in
        // deleteViews would miss.
        select(QStringLiteral("select RDB$RELATION_NAME from RDB$RELATIONS "
                              "where RDB$VIEW_BLR is not null and RDB$SYSTEM_FLAG = 0 order by RDB$RELATION_NAME"),
               {}, [&names](db::Statement& row) { names << row.value(0).toString().trimmed(); });
        return names;
    }

    TViewsManager& m_manager;
    db::Database& m_database;
    int m_position = 0;
    int m_max = 0;
};

TViewsManager::TViewsManager(QObject* owner, const QString& databasePath, const QStringList& connectionParams,
                             const QString& preLoginUser)
    : QObject(owner),
      m_worker(std::make_unique<db::ConnectionWorker>()),
      m_databasePath(databasePath),
      m_connectionParams(connectionParams),
      m_preLoginUser(preLoginUser)
{
    // The worker's outcome is turned into one string, empty on success, which is how listeners
    // tell a completed run from a stopped one.
    connect(m_worker.get(), &db::ConnectionWorker::finished, this,
            [this](quint64, bool succeeded, const QString& error) { emit runFinished(succeeded ? QString() : error); });
}

// m_worker is the first member declared, so default destruction would remove it last, after the
// strings and the counter that a task uses.
TViewsManager::~TViewsManager()
{
    // The running task reads this manager's fields: it ends before they go.
    m_worker.reset();
}

TViewsManager* TViewsManager::Create(QObject* owner, const QString& databasePath)
{
    return new TViewsManager(owner, databasePath, TGlobalFunction::administratorParams(true),
                             Session::current().installation.preLoginUser);
}

// Queues a body with a fresh attachment for each run. Any exception is rethrown after
// disconnecting, so the worker still sees the failure and can report it through its finished
// signal.
void TViewsManager::post(std::function<void(Run&)> body)
{
    m_worker->post([this, body = std::move(body)](db::Database& database) {
        Run run(*this, database);
        run.connect();
        try {
            body(run);
        } catch (...) {
            run.disconnect();
            throw;
        }
        run.disconnect();
    });
}

void TViewsManager::CreateViews(TViewType mTypeView, int mSuivi)
{
    // Arguments are captured by value because the closure runs after this call has returned.
    post([mTypeView, mSuivi](Run& run) { run.createViews(mTypeView, mSuivi); });
}

void TViewsManager::DeleteViews(int mSuivi)
{
    post([mSuivi](Run& run) { run.deleteViews(mSuivi); });
}

void TViewsManager::cancel()
{
    m_worker->cancel();
}
