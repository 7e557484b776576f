#pragma once
// "Sauvegarde en ligne": the online backup's settings. The user accepts the
// service's terms, sees the date of the last backup, asks for a backup now
// (the dialog then closes with OK and the caller starts it) and chooses the
// weekly backup offered at start-up; the second page lists the backups the
// service holds for the installation, read without freezing the dialog.

#include "core/framework/UBackupFtp.h"
#include "core/framework/URuoForm.h"

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

class TFAM003A : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM003A(QWidget* parent = nullptr);
    ~TFAM003A() override;

    void btSauvegarderClick();
    void cbAutoClick(bool checked);
    // Lists the service's backup files of the installation; a failure goes to
    // the application's handler.
    void RefreshBackupList();

    // The backup service's server (net::FtpClient unless a test says).
    TBackupFtp::Factory openFtp = TBackupFtp::open;

    static inline const QString AcceptTermsText =
        QStringLiteral("Merci de bien vouloir accepter les conditions d'utilisation pour pouvoir utiliser ce service");
    static inline const QString NoBackupYetText = QStringLiteral("Dernière sauvegarde : non effectuée");
    static inline const QString LastBackupText = QStringLiteral("Dernière sauvegarde : ");
    static inline const QString GroupText = QStringLiteral("Sauvegardes...");
    static inline const QString NoServerText =
        QStringLiteral("Aucun serveur de sauvegarde en ligne n'est défini pour cette installation : les sauvegardes "
                       "ne peuvent pas être consultées.\r\n\r\nL'adresse du serveur se règle dans le fichier "
                       "Tamro_Install.ini de l'installation (section BACKUP, clé Host).");
    static const QString TermsOfUse;

    QLabel* lbEntete;
    QTabWidget* pgSauvegarde;
    QWidget* tsSauvegarde;
    QWidget* tsConsultation;
    QLabel* lbConditions;
    QPlainTextEdit* mmConditions;
    QCheckBox* cbAccept;
    QLabel* lbDerniere;
    QPushButton* btSauvegarder;
    QCheckBox* cbAuto;
    QLabel* lbListe;
    QTreeWidget* lvSauvegardes;
    QPushButton* btAnnuler;

protected:
    void FormShow() override;

private:
    QWidget* buildBackupPage();
    QWidget* buildConsultationPage();
    QTreeWidgetItem* addGroup();
};
