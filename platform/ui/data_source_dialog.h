#pragma once
// The choice of an outside database, in place of the system's data-link
// dialog: an ODBC data source that unixODBC knows (user and system), an
// Access file, an SQLite file or a connection string typed in; "Tester la
// connexion" opens it once. The dialog gives the connection string; its
// caller shows it with the password masked (extdb::maskedConnectionString).

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace ui {

class DataSourceDialog : public QDialog {
    Q_OBJECT
public:
    // initialText: a connection string chosen before (its kind is
    // preselected) or a folder where the file choices start.
    explicit DataSourceDialog(const QString& initialText, QWidget* parent = nullptr);

    // The dialog shown modally; nothing when it is cancelled.
    static std::optional<QString> choose(QWidget* parent, const QString& initialText);
    // Tests answer in place of the modal dialog (nullptr: the dialog again).
    using Chooser = std::function<std::optional<QString>(QWidget* parent, const QString& initialText)>;
    static void setChooser(Chooser chooser);

    // The connection string of the current choice (empty when incomplete).
    QString connectionString() const;
    // "Tester la connexion": opens the source once and says how it went.
    void testConnection();
    void reloadDataSources();

    QRadioButton* rbOdbc;
    QRadioButton* rbAccess;
    QRadioButton* rbSqlite;
    QRadioButton* rbText;
    QListWidget* lstSources;
    QLineEdit* edUser;
    QLineEdit* edPassword;
    QLineEdit* edAccessFile;
    QPushButton* btAccessFile;
    QLineEdit* edSqliteFile;
    QPushButton* btSqliteFile;
    QLineEdit* edConnection;
    QPushButton* btTest;
    QPushButton* btOk;
    QPushButton* btCancel;

    static inline const QString TestSucceededText = QStringLiteral("La connexion à la source de données a réussi.");
    static inline const QString TestFailedText = QStringLiteral("La connexion à la source de données a échoué :");

private:
    void updateEnabled();
    void browse(QLineEdit* field, const QString& caption, const QString& filter);
    void startFrom(const QString& initialText);

    QString m_folder;
};

} // namespace ui
