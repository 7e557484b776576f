#pragma once
// The attribute views' manager: builds the views of one kind for one type or
// for all, and drops a type's views or all the views it makes, on an
// administrator attachment of its own that lives on a worker thread. Each
// statement runs in a transaction of its own; a refusal is reported and the
// run goes on. Steps, results and progress come back as the three events,
// queued to the owner's thread, so the window that drives it stays live.

#include "modules/dossiers/UAttribViewBuilder.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

namespace db {
class ConnectionWorker;
class Database;
} // namespace db

class TViewsManager : public QObject {
    Q_OBJECT
public:
    using TViewType = TAttribViewBuilder::ViewKind;

    // An attachment to databasePath with connectionParams (the administrator's), made at each run.
    TViewsManager(QObject* owner, const QString& databasePath, const QStringList& connectionParams,
                  const QString& preLoginUser);
    ~TViewsManager() override;

    // Under the installation's administrator account and pre-login account.
    static TViewsManager* Create(QObject* owner, const QString& databasePath);

    // mSuivi -1: every follow-up type. Creates only; existing views fail and are reported.
    void CreateViews(TViewType mTypeView, int mSuivi);
    // mSuivi -1: every view this manager makes; otherwise the type's own views, by exact name.
    void DeleteViews(int mSuivi);
    // Stops the running statement; the queued runs still report their end.
    void cancel();

    // Statements refused since the manager was made.
    int FErreur() const { return m_errors.load(); }

signals:
    // code: "0" a step or the connection, "1" the end of a run, otherwise the statement's text.
    void OnError(const QString& errormsg, const QString& code);
    void OnMessage(const QString& msg, const QString& code);
    void OnProgress(int pos, int max);
    // A run is over; error is the failure that stopped it (empty when it ran to its end).
    void runFinished(const QString& error);

private:
    class Run;
    void post(std::function<void(Run&)> body);

    std::unique_ptr<db::ConnectionWorker> m_worker;
    QString m_databasePath;
    QStringList m_connectionParams;
    QString m_preLoginUser;
    std::atomic_int m_errors{0};
};
