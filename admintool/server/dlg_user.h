#pragma once
// "Add User": one server user's name, password (typed twice) and name parts.
// The name can be typed only for a new user; OK needs a name and both
// passwords. The boxes are emptied when the dialog closes, so no password
// stays behind in a widget.

#include "admintool/server/user_statements.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace wyn {

class TdlgUser : public QDialog {
    Q_OBJECT
public:
    explicit TdlgUser(const TUserRec& user, QWidget* parent = nullptr);
    ~TdlgUser() override;

    // The boxes' values; valid after OK.
    TUserRec user() const { return m_result; }

    QLineEdit* edName = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edConfirm = nullptr;
    QLineEdit* edFirst = nullptr;
    QLineEdit* edMiddle = nullptr;
    QLineEdit* edLast = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    void done(int result) override;

private:
    void updateOK();
    void okClicked();
    void clearBoxes();

    TUserRec m_result;
};

// True on OK, the record then holding the dialog's values.
bool ShowUserDialog(TUserRec& user, QWidget* parent = nullptr, const std::function<void(TdlgUser&)>& beforeShow = {});

} // namespace wyn
