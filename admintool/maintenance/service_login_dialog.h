#pragma once
// The login dialog of the service calls: user name and a masked password,
// filled with what the caller offers.

#include <QDialog>

class QLineEdit;

namespace wyn {

class ServiceLoginDialog : public QDialog {
    Q_OBJECT
public:
    ServiceLoginDialog(const QString& user, const QString& password, QWidget* parent = nullptr);

    QString user() const;
    QString password() const;

private:
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
};

} // namespace wyn
