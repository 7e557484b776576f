#pragma once
// "Database Connection Editor": edits one connection record. From Connect to
// database... it also manages the stored aliases and can ask for the file's
// database to be created; from the connection manager it only edits the
// record it is given. The store is read when the dialog opens and written
// whenever it closes.

#include "admintool/common/ib_connection.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace wyn {

class TIBConnections;

class TdlgDBConnect : public QDialog {
    Q_OBJECT
public:
    // The dialog's results: OK, Create (Yes) or Cancel.
    enum Outcome { mrCancel = 0, mrOk = 1, mrYes = 2 };
    static constexpr const char* kFileFilter = "Interbase/Firebird databases (*.gdb *.ib *.fdb);;All files (*)";

    TdlgDBConnect(TIBConnections& store, bool allowCreate, bool editAliases, QWidget* parent = nullptr);

    // The controls take the record.
    void showConnection(const TIBConnection& connection);
    // The controls as a record; with alias editing it is also put into the store.
    TIBConnection readConnection();
    // The alias, server and file lists from the store.
    void fillLists();

    // What the buttons do; open for the tests.
    void okClicked();
    void createClicked();
    void updateClicked();
    void removeClicked();

    QComboBox* aliasBox() const { return m_alias; }
    QComboBox* fileBox() const { return m_file; }
    QComboBox* serverBox() const { return m_server; }
    QComboBox* protocolList() const { return m_protocol; }

protected:
    void done(int result) override;

private:
    void buildLayout();
    void aliasTextChanged(const QString& text);
    // A new connection's alias follows the database file's name until the
    // user types one of their own.
    void fileTextChanged(const QString& text);
    void setRemote(bool remote);
    void browseFile();
    TIBConnection controlsAsRecord() const;
    void storeRecord(const TIBConnection& connection);

    TIBConnections& m_store;
    bool m_allowCreate;
    bool m_editAliases;
    QComboBox* m_alias = nullptr;
    QString m_proposedAlias;
    QPushButton* m_update = nullptr;
    QPushButton* m_remove = nullptr;
    QComboBox* m_file = nullptr;
    QRadioButton* m_local = nullptr;
    QRadioButton* m_remote = nullptr;
    QComboBox* m_server = nullptr;
    QToolButton* m_serverBrowse = nullptr;
    QComboBox* m_protocol = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_role = nullptr;
    QComboBox* m_charset = nullptr;
    QComboBox* m_dialect = nullptr;
    QPlainTextEdit* m_parameters = nullptr;
    QPushButton* m_create = nullptr;
};

// Shows the editor over the record: OK and Create read the controls back
// into it. With editAliases the store is saved afterwards.
TdlgDBConnect::Outcome ShowConnectionEditor(TIBConnection& connection, bool allowCreate, bool editAliases,
                                            TIBConnections& store, QWidget* parent = nullptr);

} // namespace wyn
