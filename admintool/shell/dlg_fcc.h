#pragma once
// "Fast Connect Configuration": the user, password, character set and dialect
// of the connection the tool opens for a database file on its command line.

#include "admintool/common/fast_connect_settings.h"

#include <QDialog>

class QComboBox;
class QLineEdit;

namespace wyn {

class TdlgFCC : public QDialog {
    Q_OBJECT
public:
    explicit TdlgFCC(const FastConnectSettings& settings, QWidget* parent = nullptr);

    FastConnectSettings result() const;

private:
    QLineEdit* m_user;
    QLineEdit* m_password;
    QComboBox* m_charset;
    QComboBox* m_dialect;
};

// True on OK, after writing the four fields back.
bool EditFastConnectSettings(FastConnectSettings& settings, QWidget* parent = nullptr);

} // namespace wyn
