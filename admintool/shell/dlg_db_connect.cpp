/*
 * Edits one connection record in a modal dialog and keeps its alias list in step with the store.
 * ShowConnectionEditor drives it: the record goes into the controls, the dialog runs, and unless
 * it was cancelled the controls are read back. Typing a stored alias loads that record, and
 * changing the file may propose an alias, so these handlers write the alias box behind signal
 * blockers to keep from setting each other off. The alias list is filled in store order, and its
 * indexes are used as store positions.
 */
#include "admintool/shell/dlg_db_connect.h"

#include "admintool/common/comma_text.h"
#include "admintool/common/fast_connect_settings.h"
#include "admintool/common/ib_connections.h"
#include "admintool/common/message_boxes.h"
#include "admintool/common/message_table.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace wyn {

namespace {

QComboBox* editableCombo(const char* name, QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(true);
    // Enter in the box must not add the typed text as an item: an extra alias would shift the list
    // against the store positions.
    box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

// The index of the first item equal to the text apart from case, or -1. It keeps duplicates out of
// the server and file lists and finds a typed alias for removal.
int findIgnoringCase(const QComboBox* box, const QString& text)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

TdlgDBConnect::TdlgDBConnect(TIBConnections& store, bool allowCreate, bool editAliases, QWidget* parent)
    : QDialog(parent),
      m_store(store),
      m_allowCreate(allowCreate),
      m_editAliases(editAliases)
{
    setObjectName(QStringLiteral("dlgDBConnect"));
    setWindowTitle(QStringLiteral("Database Connection Editor"));
    buildLayout();
    m_store.Load();
    fillLists();
    // Adding the items selected the first one; a new connection starts with no protocol chosen.
    m_protocol->setCurrentIndex(-1);
    m_create->setVisible(allowCreate);
    m_update->setVisible(editAliases);
    m_remove->setVisible(editAliases);
    // Without alias editing the alias is typed only.
    if (!editAliases)
        m_alias->setStyleSheet(QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }"));
    // Connected only after the lists are filled, so that filling them cannot load a stored record
    // into the controls.
    connect(m_alias, &QComboBox::editTextChanged, this, &TdlgDBConnect::aliasTextChanged);
}

void TdlgDBConnect::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_alias = editableCombo("cbAlias", this);
    m_alias->setToolTip(QStringLiteral("Alias"));
    auto* aliasLabel = new QLabel(QStringLiteral("Al&ias:"), this);
    aliasLabel->setObjectName(QStringLiteral("lbAlias"));
    aliasLabel->setBuddy(m_alias);
    top->addWidget(aliasLabel);
    top->addWidget(m_alias, 1);
    m_update = new QPushButton(QStringLiteral("Update"), this);
    m_update->setObjectName(QStringLiteral("btnUpdate"));
    m_update->setToolTip(QStringLiteral("Update"));
    m_remove = new QPushButton(QStringLiteral("Remove"), this);
    m_remove->setObjectName(QStringLiteral("btnRemove"));
    m_remove->setToolTip(QStringLiteral("Remove"));
    top->addWidget(m_update);
    top->addWidget(m_remove);
    layout->addLayout(top);

    auto* connection = new QGroupBox(QStringLiteral(" Connection "), this);
    auto* connectionForm = new QFormLayout(connection);
    auto* fileRow = new QHBoxLayout;
    m_file = editableCombo("cbFile", connection);
    auto* fileBrowse = new QToolButton(connection);
    fileBrowse->setObjectName(QStringLiteral("btnBrowseFile"));
    fileBrowse->setText(QStringLiteral("..."));
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(fileBrowse);
    // A row of several widgets gets no buddy from the form: the label names its box itself.
    auto* fileLabel = new QLabel(QStringLiteral("Database &file:"), connection);
    fileLabel->setBuddy(m_file);
    connectionForm->addRow(fileLabel, fileRow);
    auto* siteRow = new QHBoxLayout;
    m_local = new QRadioButton(QStringLiteral("&Local Server"), connection);
    m_local->setObjectName(QStringLiteral("rbLocal"));
    m_remote = new QRadioButton(QStringLiteral("&Remote Server"), connection);
    m_remote->setObjectName(QStringLiteral("rbRemote"));
    m_local->setChecked(true);
    siteRow->addWidget(m_local);
    siteRow->addWidget(m_remote);
    connectionForm->addRow(siteRow);
    auto* serverRow = new QHBoxLayout;
    m_server = editableCombo("cbServer", connection);
    // No network neighbourhood to browse here: the server is typed.
    m_serverBrowse = new QToolButton(connection);
    m_serverBrowse->setObjectName(QStringLiteral("btnBrowseServer"));
    m_serverBrowse->setText(QStringLiteral("..."));
    m_serverBrowse->hide();
    serverRow->addWidget(m_server, 1);
    serverRow->addWidget(m_serverBrowse);
    auto* serverLabel = new QLabel(QStringLiteral("&Server:"), connection);
    serverLabel->setBuddy(m_server);
    connectionForm->addRow(serverLabel, serverRow);
    m_protocol = new QComboBox(connection);
    m_protocol->setObjectName(QStringLiteral("cbProto"));
    m_protocol->addItems({QStringLiteral("NetBEUI"), QStringLiteral("Novell SPX"), QStringLiteral("TCP/IP")});
    connectionForm->addRow(QStringLiteral("&Protocol:"), m_protocol);
    layout->addWidget(connection);

    auto* parameters = new QGroupBox(QStringLiteral(" Parameters "), this);
    auto* parametersForm = new QFormLayout(parameters);
    m_user = new QLineEdit(parameters);
    m_user->setObjectName(QStringLiteral("edUsername"));
    m_password = new QLineEdit(parameters);
    m_password->setObjectName(QStringLiteral("edPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk, shown in place of the style's own mask character.
    m_password->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    m_role = new QLineEdit(parameters);
    m_role->setObjectName(QStringLiteral("edRole"));
    m_charset = new QComboBox(parameters);
    m_charset->setObjectName(QStringLiteral("cbCharset"));
    m_charset->addItems(FastConnectSettings::characterSets());
    m_charset->setCurrentIndex(-1);
    m_dialect = new QComboBox(parameters);
    m_dialect->setObjectName(QStringLiteral("cbDialect"));
    m_dialect->addItems(FastConnectSettings::dialects());
    // If the list had no "3", nothing would be selected and controlsAsRecord would still use 3.
    m_dialect->setCurrentIndex(m_dialect->findText(QStringLiteral("3")));
    m_parameters = new QPlainTextEdit(parameters);
    m_parameters->setObjectName(QStringLiteral("memParams"));
    m_parameters->setMaximumHeight(60);
    parametersForm->addRow(QStringLiteral("&Username:"), m_user);
    parametersForm->addRow(QStringLiteral("&Password:"), m_password);
    parametersForm->addRow(QStringLiteral("Role:"), m_role);
    parametersForm->addRow(QStringLiteral("&Charset:"), m_charset);
    parametersForm->addRow(QStringLiteral("SQL &Dialect:"), m_dialect);
    parametersForm->addRow(QStringLiteral("&Additional parameters:"), m_parameters);
    layout->addWidget(parameters);

    auto* buttons = new QHBoxLayout;
    m_create = new QPushButton(QStringLiteral("Create"), this);
    m_create->setObjectName(QStringLiteral("btnCreate"));
    buttons->addWidget(m_create);
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Holds the dialog at its layout's size, so it shrinks when the constructor hides buttons and
    // the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &TdlgDBConnect::okClicked);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &TdlgDBConnect::createClicked);
    connect(m_update, &QPushButton::clicked, this, &TdlgDBConnect::updateClicked);
    connect(m_remove, &QPushButton::clicked, this, &TdlgDBConnect::removeClicked);
    connect(fileBrowse, &QToolButton::clicked, this, &TdlgDBConnect::browseFile);
    connect(m_file, &QComboBox::editTextChanged, this, &TdlgDBConnect::fileTextChanged);
    // The two radio buttons share a parent and exclude each other, so watching this one catches a
    // switch in either direction.
    connect(m_remote, &QRadioButton::toggled, this, &TdlgDBConnect::setRemote);
    // The remote button has not toggled yet, so the local state is applied by hand.
    setRemote(false);
}

// Disabling leaves the server and protocol in place, so switching to local and back loses nothing
// typed; controlsAsRecord ignores them while local is checked.
void TdlgDBConnect::setRemote(bool remote)
{
    m_server->setEnabled(remote);
    m_serverBrowse->setEnabled(remote);
    m_protocol->setEnabled(remote);
}

void TdlgDBConnect::fillLists()
{
    // Taken before clear() empties the box, and put back at the end, so a refill does not lose
    // what the user typed.
    const QString alias = m_alias->currentText();
    // Clearing and filling change the edit text; unblocked, that could load a stored record over
    // the controls halfway through.
    const QSignalBlocker blocker(m_alias);
    m_alias->clear();
    for (int i = 0; i < m_store.Count(); ++i) {
        const TIBConnection connection = m_store.GetConnection(i);
        m_alias->addItem(connection.Alias);
        // Servers are listed trimmed and in capitals, so "db1" and "DB1 " make one entry.
        const QString server = connection.Server.trimmed().toUpper();
        if (!server.isEmpty() && findIgnoringCase(m_server, server) < 0)
            m_server->addItem(server);
        if (!connection.Filename.trimmed().isEmpty() && findIgnoringCase(m_file, connection.Filename.trimmed()) < 0)
            m_file->addItem(connection.Filename);
    }
    // Selecting an index also replaces the edit text, so the alias is written back after it. An
    // alias that is not stored selects nothing but stays visible.
    m_alias->setCurrentIndex(m_store.IndexOf(alias));
    m_alias->setEditText(alias);
}

void TdlgDBConnect::showConnection(const TIBConnection& connection)
{
    const bool remote = connection.Protocol != TIBConnection::Local;
    (remote ? m_remote : m_local)->setChecked(true);
    // Checking a button that is already checked sends no toggled signal, so the enabled state is
    // set here in either case.
    setRemote(remote);
    // A remote protocol is stored one above its list index: 3 selects index 2, TCP/IP.
    // controlsAsRecord adds the one back.
    m_protocol->setCurrentIndex(remote ? connection.Protocol - 1 : -1);
    m_server->setEditText(connection.Server);
    // This runs fileTextChanged, which may put a proposed alias in the box. The alias therefore
    // has to be set after the file.
    m_file->setEditText(connection.Filename);
    {
        // Without the blocker the new text would run aliasTextChanged, which calls this method
        // again.
        const QSignalBlocker blocker(m_alias);
        m_alias->setCurrentIndex(m_store.IndexOf(connection.Alias));
        m_alias->setEditText(connection.Alias);
        // A shown connection's alias is its own, not a proposal to follow the file.
        m_proposedAlias.clear();
    }
    m_charset->setCurrentIndex(m_charset->findText(connection.Charset, Qt::MatchExactly));
    m_dialect->setCurrentIndex(m_dialect->findText(QString::number(connection.SQLDialect), Qt::MatchExactly));
    m_password->setText(connection.Password);
    m_user->setText(connection.Username);
    m_role->setText(connection.Role);
    // The stored comma text is shown one parameter to a line: "a,b" becomes two lines, and
    // controlsAsRecord joins them again.
    m_parameters->setPlainText(CommaText::split(connection.Parameters).join(u'\n'));
}

// Reads the controls without touching the store. A local connection keeps an empty server even
// when the disabled box still holds text.
TIBConnection TdlgDBConnect::controlsAsRecord() const
{
    TIBConnection connection;
    connection.Alias = m_alias->currentText();
    connection.Filename = m_file->currentText();
    if (m_local->isChecked()) {
        connection.Protocol = TIBConnection::Local;
    } else {
        // Index 0 gives 1 and index 2 gives 3; with nothing chosen the record gets 0.
        connection.Protocol = m_protocol->currentIndex() >= 0 ? m_protocol->currentIndex() + 1 : 0;
        connection.Server = m_server->currentText();
    }
    connection.Username = m_user->text();
    connection.Role = m_role->text();
    connection.Charset = m_charset->currentText();
    // No dialect chosen (a stored one other than 1 or 3): the current dialect.
    connection.SQLDialect = m_dialect->currentIndex() >= 0 ? std::uint8_t(m_dialect->currentText().toInt()) : 3;
    QStringList lines = m_parameters->toPlainText().split(u'\n');
    // Drops empty lines, such as one after a trailing line break, which would become empty
    // parameters. A line of spaces is kept.
    lines.removeAll(QString());
    connection.Parameters = CommaText::join(lines);
    connection.Password = m_password->text();
    return connection;
}

// The alias is the key: a stored one has its record replaced, a new one is appended. Changing the
// alias of a shown connection therefore adds a second entry and leaves the old one. Nothing is
// written to disk here.
void TdlgDBConnect::storeRecord(const TIBConnection& connection)
{
    const int index = m_store.IndexOf(connection.Alias);
    if (index < 0)
        m_store.Add(connection);
    else
        m_store.SetConnection(index, connection);
}

// Call it after the dialog has closed with OK or Create; with alias editing it changes the store
// in memory, and the caller has to save.
TIBConnection TdlgDBConnect::readConnection()
{
    const TIBConnection connection = controlsAsRecord();
    if (m_editAliases)
        storeRecord(connection);
    return connection;
}

// Runs on each change of the alias text; text that matches no stored alias leaves the other
// controls as they are.
void TdlgDBConnect::aliasTextChanged(const QString& text)
{
    const int index = m_store.IndexOf(text);
    if (index < 0)
        return;
    // showConnection writes the stored spelling into the box, so the user's own is kept and put
    // back, or it could change under the cursor.
    const QString typed = text;
    showConnection(m_store.GetConnection(index));
    const QSignalBlocker blocker(m_alias);
    m_alias->setEditText(typed);
}

void TdlgDBConnect::fileTextChanged(const QString& text)
{
    const QString current = m_alias->currentText().trimmed();
    // Only an empty alias or the last proposal still standing is replaced. "/data/sales.gdb"
    // proposes "sales", and changing the file to "/data/stock.gdb" turns it into "stock"; an alias
    // typed as "main" stays.
    if (!current.isEmpty() && current != m_proposedAlias)
        return;
    // Only the last suffix is cut: "sales.old.gdb" proposes "sales.old".
    m_proposedAlias = QFileInfo(text.trimmed()).completeBaseName();
    // A proposal may equal a stored alias; unblocked, it would load that connection over the file
    // being typed.
    const QSignalBlocker blocker(m_alias);
    m_alias->setEditText(m_proposedAlias);
}

void TdlgDBConnect::okClicked()
{
    if (m_alias->currentText().trimmed().isEmpty()) {
        // A blank alias keeps the dialog open, since the record is stored and found by its alias.
        WarningDlg(lc("lc_AliasWarn"));
        return;
    }
    done(mrOk);
}

// Creates nothing itself: it closes with mrYes, and the caller acts on that result after the
// record is read back.
void TdlgDBConnect::createClicked()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Only a local file can be looked at here; a remote server refuses an existing file itself.
    const bool exists = m_local->isChecked() && QFileInfo::exists(m_file->currentText());
    // Restored before the message below, which would otherwise appear under the wait cursor.
    QApplication::restoreOverrideCursor();
    if (exists) {
        InfoDlg(lc("lc_CannotUseFile"));
        return;
    }
    done(mrYes);
}

void TdlgDBConnect::updateClicked()
{
    // A blank alias ends here without a question, because the test comes before the confirmation.
    if (m_alias->currentText().trimmed().isEmpty() || !ConfirmDlg(lc("lc_UpdateAliasQuery")))
        return;
    storeRecord(controlsAsRecord());
    // Gives a newly added alias its list item, so list indexes and store positions agree again.
    fillLists();
}

void TdlgDBConnect::removeClicked()
{
    // Typing does not move the current index, so it may still point at the item picked earlier. It
    // is used only if its text matches what the box shows; otherwise the typed alias is looked up,
    // so that another connection is not deleted.
    int index = m_alias->currentIndex();
    if (index < 0 || m_alias->itemText(index).compare(m_alias->currentText(), Qt::CaseInsensitive) != 0)
        index = findIgnoringCase(m_alias, m_alias->currentText().trimmed());
    if (index < 0 || !ConfirmDlg(lc("lc_RemoveAliasQuery")))
        return;
    // The same index serves the store and the list, so both must lose the entry together.
    m_store.Delete(index);
    const QSignalBlocker blocker(m_alias);
    m_alias->removeItem(index);
    // Removing the current item can select a neighbour; the box is emptied instead. The other
    // controls keep the removed record's values, so typing an alias and pressing Update stores
    // them again.
    m_alias->setCurrentIndex(-1);
    m_alias->setEditText(QString());
}

// Starts in the folder of the file now in the box and offers existing files only; the path of a
// database yet to be created is typed.
void TdlgDBConnect::browseFile()
{
    QFileDialog dialog(this, QString(), QFileInfo(m_file->currentText()).absolutePath(),
                       QString::fromLatin1(kFileFilter));
    dialog.setDefaultSuffix(QStringLiteral("gdb"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Setting the text runs fileTextChanged, so a picked file can propose the alias just as a
    // typed one does.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        m_file->setEditText(dialog.selectedFiles().first());
}

// OK, Create, Cancel and Escape all pass through here, so Cancel does not undo an earlier Update
// or Remove.
void TdlgDBConnect::done(int result)
{
    QDialog::done(result);
    // However it closes, the store keeps what the dialog changed.
    m_store.Save();
}

TdlgDBConnect::Outcome ShowConnectionEditor(TIBConnection& connection, bool allowCreate, bool editAliases,
                                            TIBConnections& store, QWidget* parent)
{
    // The constructor loads the store, so the dialog has to exist before the alias is looked up
    // below.
    TdlgDBConnect dialog(store, allowCreate, editAliases, parent);
    // A stored record with this alias replaces the caller's, and the caller keeps it even after
    // Cancel.
    const int index = store.IndexOf(connection.Alias);
    if (index >= 0)
        connection = store.GetConnection(index);
    dialog.showConnection(connection);
    // The cast fits because the dialog closes with its own three values, and QDialog's rejected
    // result is 0, the same as mrCancel.
    const auto outcome = TdlgDBConnect::Outcome(dialog.exec());
    if (outcome != TdlgDBConnect::mrCancel)
        connection = dialog.readConnection();
    // done() saved before readConnection put the edited record into the store, so a second save is
    // needed to keep it.
    if (editAliases)
        store.Save();
    return outcome;
}

} // namespace wyn
