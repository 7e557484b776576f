/*
 * Lends a connection's account to a service component for one piece of work. use sets server and
 * account, attaches and runs the work; the lease's destructor undoes this.
 */
#include "admintool/shell/service_components.h"

namespace wyn {

namespace {

// Whatever the work does, the account leaves the component with it.
class AccountLease {
public:
    AccountLease(db::Services& service, const TIBConnection& connection) : m_service(service)
    {
        QStringList params{QStringLiteral("user_name=") + connection.Username};
        // An empty password is left out of the parameters altogether.
        if (!connection.Password.isEmpty())
            params << QStringLiteral("password=") + connection.Password;
        m_service.setServer(ServiceComponents::serverOf(connection));
        m_service.setParams(params);
    }
    ~AccountLease()
    {
        // If attach threw, there is nothing to detach and only the parameters are cleared.
        if (m_service.attached())
            m_service.detach();
        m_service.setParams({});
    }
    AccountLease(const AccountLease&) = delete;
    AccountLease& operator=(const AccountLease&) = delete;

private:
    db::Services& m_service;
};

} // namespace

QString ServiceComponents::serverOf(const TIBConnection& connection)
{
    return connection.Protocol == TIBConnection::Local ? QString() : connection.Server;
}

void ServiceComponents::use(db::Services& service, const TIBConnection& connection,
                            const std::function<void(db::Services&)>& work)
{
    // Must be a named local: it lives to the end of the function, also when the work throws.
    AccountLease lease(service, connection);
    service.attach();
    work(service);
}

} // namespace wyn
