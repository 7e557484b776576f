/*
 * Builds a modal form whose four radio buttons each own a set of input widgets, and turns the
 * checked set into one connection string. The constructor creates the widgets, fills the source
 * list, then preselects a kind from the text it was given. From then on a toggle, a keystroke or a
 * new list row leads to updateEnabled, which asks connectionString whether the choice is complete
 * and enables the buttons to match. The static choose runs the whole exchange, unless a
 * replacement function has been installed.
 */
#include "platform/ui/data_source_dialog.h"

#include "platform/extdb/connection_string.h"
#include "platform/extdb/data_sources.h"
#include "platform/extdb/source.h"
#include "platform/ui/message_service.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// The function object is created empty on the first call and lives until the program ends.
// Returning a reference lets setChooser assign to the same object that choose tests and calls.
DataSourceDialog::Chooser& installedChooser()
{
    static DataSourceDialog::Chooser chooser;
    return chooser;
}

// Scans the pairs in order and returns the first match, ignoring the case of the key: with a pair
// dsn/Ventes, asking for DSN gives Ventes. A missing key and a key with an empty value both give
// an empty string, so callers cannot tell them apart.
QString valueOf(const QString& connection, const QString& wanted)
{
    for (const auto& [key, value] : extdb::connectionPairs(connection))
        if (key.compare(wanted, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

DataSourceDialog::DataSourceDialog(const QString& initialText, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DataSourceDialog"));
    setWindowTitle(QStringLiteral("Source de données"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid, 1);
    auto* group = new QButtonGroup(this);
    auto radio = [&](const char* name, const QString& text) {
        auto* button = new QRadioButton(text, this);
        button->setObjectName(QLatin1String(name));
        group->addButton(button);
        // Switching kinds fires this twice, once for the button going off and once for the one
        // going on. updateEnabled reads every input widget, so nothing may be checked or filled
        // before all of them exist; that is why startFrom runs at the end of the constructor.
        connect(button, &QRadioButton::toggled, this, [this] { updateEnabled(); });
        return button;
    };
    auto field = [&](const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        connect(edit, &QLineEdit::textChanged, this, [this] { updateEnabled(); });
        return edit;
    };
    auto button = [&](const char* name, const QString& text) {
        auto* push = new QPushButton(text, this);
        push->setObjectName(QLatin1String(name));
        // Push buttons in a QDialog are auto-default, so one with the focus would take the Enter
        // key. Turning that off leaves Enter to the OK button, made the default below.
        push->setAutoDefault(false);
        return push;
    };
    // A label uses row as it stands and the field beside it advances it, so both share a line: the
    // ODBC radio takes row 0, the list row 1, the user label and field row 2, the password row 3,
    // and the Access radio row 4.
    int row = 0;
    rbOdbc = radio("rbOdbc", QStringLiteral("Source de données ODBC"));
    grid->addWidget(rbOdbc, row++, 0, 1, 3);
    lstSources = new QListWidget(this);
    lstSources->setObjectName(QStringLiteral("lstSources"));
    connect(lstSources, &QListWidget::currentRowChanged, this, [this] { updateEnabled(); });
    grid->addWidget(lstSources, row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Utilisateur :"), this), row, 1);
    edUser = field("edUser");
    grid->addWidget(edUser, row++, 2);
    grid->addWidget(new QLabel(QStringLiteral("Mot de passe :"), this), row, 1);
    edPassword = field("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(edPassword, row++, 2);

    rbAccess = radio("rbAccess", QStringLiteral("Base Access (*.mdb)"));
    grid->addWidget(rbAccess, row++, 0, 1, 3);
    edAccessFile = field("edAccessFile");
    btAccessFile = button("btAccessFile", QStringLiteral("..."));
    grid->addWidget(edAccessFile, row, 1);
    grid->addWidget(btAccessFile, row++, 2, Qt::AlignLeft);

    rbSqlite = radio("rbSqlite", QStringLiteral("Fichier SQLite"));
    grid->addWidget(rbSqlite, row++, 0, 1, 3);
    edSqliteFile = field("edSqliteFile");
    btSqliteFile = button("btSqliteFile", QStringLiteral("..."));
    grid->addWidget(edSqliteFile, row, 1);
    grid->addWidget(btSqliteFile, row++, 2, Qt::AlignLeft);

    rbText = radio("rbText", QStringLiteral("Chaîne de connexion"));
    grid->addWidget(rbText, row++, 0, 1, 3);
    edConnection = field("edConnection");
    grid->addWidget(edConnection, row++, 1, 1, 2);
    // Radio buttons start in column 0 and their inputs in column 1, so this width is the indent
    // that shows which inputs belong to which choice.
    grid->setColumnMinimumWidth(0, 16);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    btTest = button("btTest", QStringLiteral("Tester la connexion"));
    btOk = button("btOk", QStringLiteral("OK"));
    btOk->setDefault(true);
    btCancel = button("btCancel", QStringLiteral("Annuler"));
    buttons->addWidget(btTest);
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    buttons->addWidget(btCancel);
    layout->addLayout(buttons);

    connect(btAccessFile, &QPushButton::clicked, this, [this] {
        browse(edAccessFile, QStringLiteral("Base Access"), QStringLiteral("Base de donnée Microsoft Access (*.mdb)"));
    });
    connect(btSqliteFile, &QPushButton::clicked, this, [this] {
        browse(edSqliteFile, QStringLiteral("Fichier SQLite"),
               QStringLiteral("Fichiers SQLite (*.db *.sqlite *.sqlite3);;Tous les fichiers (*)"));
    });
    connect(btTest, &QPushButton::clicked, this, [this] { testConnection(); });
    connect(btOk, &QPushButton::clicked, this, [this] {
        // The string is worked out again at the click, so the dialog is not accepted with an empty
        // result.
        if (!connectionString().isEmpty())
            accept();
    });
    connect(btCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The list must be filled first: startFrom looks for the DSN among its rows, and picks its
    // default kind by whether there are any.
    reloadDataSources();
    startFrom(initialText);
    updateEnabled();
    resize(520, 440);
}

// Clearing the list also drops the selected row. The visible text is decorated, as in "Ventes
// (Base commerciale) - système", so the bare name is kept under Qt::UserRole, where startFrom and
// connectionString read it.
void DataSourceDialog::reloadDataSources()
{
    lstSources->clear();
    for (const extdb::DataSourceName& name : extdb::dataSources()) {
        QString text = name.name;
        if (!name.description.isEmpty())
            text += QStringLiteral(" (") + name.description + QLatin1Char(')');
        text += name.system ? QStringLiteral(" - système") : QStringLiteral(" - utilisateur");
        auto* item = new QListWidgetItem(text, lstSources);
        item->setData(Qt::UserRole, name.name);
    }
}

// The tests run from the most specific to the least: a known DRIVER wins over a DSN in the same
// string, and other text containing "=" is kept whole in the free field. An empty text ends in the
// last branch and leaves m_folder empty.
void DataSourceDialog::startFrom(const QString& initialText)
{
    const QString driver = valueOf(initialText, QStringLiteral("DRIVER"));
    const QString dataSource = valueOf(initialText, QStringLiteral("DSN"));
    if (driver.compare(QStringLiteral("MDBTools"), Qt::CaseInsensitive) == 0) {
        rbAccess->setChecked(true);
        edAccessFile->setText(valueOf(initialText, QStringLiteral("DBQ")));
    } else if (driver.startsWith(QStringLiteral("SQLite"), Qt::CaseInsensitive)) {
        rbSqlite->setChecked(true);
        edSqliteFile->setText(valueOf(initialText, QStringLiteral("Database")));
    } else if (!dataSource.isEmpty()) {
        rbOdbc->setChecked(true);
        // The name must match exactly, case included. If a user and a system source share it, the
        // later row ends up selected; if none matches, no row is selected here.
        for (int index = 0; index < lstSources->count(); ++index)
            if (lstSources->item(index)->data(Qt::UserRole).toString() == dataSource)
                lstSources->setCurrentRow(index);
        edUser->setText(valueOf(initialText, QStringLiteral("UID")));
        edPassword->setText(valueOf(initialText, QStringLiteral("PWD")));
    } else if (initialText.contains(QLatin1Char('='))) {
        rbText->setChecked(true);
        edConnection->setText(initialText);
    } else {
        // A folder (the resources folder): the file choices start there.
        m_folder = initialText;
        (lstSources->count() > 0 ? rbOdbc : rbSqlite)->setChecked(true);
    }
    // A preselected file sets the starting folder for both browse buttons: "/data/ventes.db" gives
    // "/data". With both fields empty, the folder taken from initialText stays.
    for (QLineEdit* file : {edAccessFile, edSqliteFile})
        if (!file->text().isEmpty())
            m_folder = QFileInfo(file->text()).absolutePath();
}

QString DataSourceDialog::connectionString() const
{
    if (rbOdbc->isChecked()) {
        QListWidgetItem* item = lstSources->currentItem();
        if (!item)
            return {};
        return extdb::dataSourceConnectionString(item->data(Qt::UserRole).toString(), edUser->text(),
                                                 edPassword->text());
    }
    if (rbAccess->isChecked())
        return edAccessFile->text().isEmpty() ? QString() : extdb::accessConnectionString(edAccessFile->text());
    if (rbSqlite->isChecked()) {
        if (edSqliteFile->text().isEmpty())
            return {};
        // updateEnabled calls this on each keystroke, so a refused name has to count as incomplete
        // rather than throw out of a signal handler.
        try {
            return extdb::sqliteConnectionString(edSqliteFile->text());
        } catch (const extdb::SourceError&) {
            return {}; // a name the driver cannot take: "Tester la connexion" says why
        }
    }
    // Trimming makes a field of blanks count as empty, which keeps OK disabled.
    return edConnection->text().trimmed();
}

void DataSourceDialog::testConnection()
{
    try {
        // connectionString swallows the SourceError for a refused SQLite name, so the builder is
        // called directly here, its result unused, to let the error reach the catch below.
        if (rbSqlite->isChecked() && !edSqliteFile->text().isEmpty())
            extdb::sqliteConnectionString(edSqliteFile->text()); // says why a name is refused
        const QString connection = connectionString();
        if (connection.isEmpty())
            return;
        // The source is a local, so it is destroyed when the try block ends, after the success
        // message returns.
        extdb::Source source(connection);
        messages().information(TestSucceededText);
    } catch (const extdb::SourceError& error) {
        messages().warning(TestFailedText + QLatin1Char('\n') + error.message());
    }
}

// Only enabled states change here, not texts or checks, so the signals that lead here are not
// raised again. Inputs of the other kinds keep their content and come back when their radio button
// is checked.
void DataSourceDialog::updateEnabled()
{
    lstSources->setEnabled(rbOdbc->isChecked());
    edUser->setEnabled(rbOdbc->isChecked());
    edPassword->setEnabled(rbOdbc->isChecked());
    edAccessFile->setEnabled(rbAccess->isChecked());
    btAccessFile->setEnabled(rbAccess->isChecked());
    edSqliteFile->setEnabled(rbSqlite->isChecked());
    btSqliteFile->setEnabled(rbSqlite->isChecked());
    edConnection->setEnabled(rbText->isChecked());
    const bool complete = !connectionString().isEmpty();
    // A SQLite name the driver refuses gives an empty string, so OK is off, yet the test button
    // stays on because it is what shows the reason.
    btTest->setEnabled(complete || (rbSqlite->isChecked() && !edSqliteFile->text().isEmpty()));
    btOk->setEnabled(complete);
}

void DataSourceDialog::browse(QLineEdit* field, const QString& caption, const QString& filter)
{
    const QString start = field->text().isEmpty() ? m_folder : field->text();
    const QString file = QFileDialog::getOpenFileName(this, caption, start, filter);
    // Cancelling the file dialog returns an empty name, which leaves both the field and m_folder
    // as they were.
    if (!file.isEmpty()) {
        field->setText(QDir::toNativeSeparators(file));
        m_folder = QFileInfo(file).absolutePath();
    }
}

std::optional<QString> DataSourceDialog::choose(QWidget* parent, const QString& initialText)
{
    // An installed function answers before any dialog is built, and its result is passed on
    // unchanged, including an empty optional.
    if (installedChooser())
        return installedChooser()(parent, initialText);
    DataSourceDialog dialog(initialText, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // The dialog is closed by now but still in scope, so its widgets can still be read.
    return dialog.connectionString();
}

// The function applies to every later call of choose in the process, until another call here
// replaces it.
void DataSourceDialog::setChooser(Chooser chooser)
{
    installedChooser() = std::move(chooser);
}

} // namespace ui
