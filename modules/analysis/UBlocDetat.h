#pragma once
// The report block dialog: a name and the lines of a block file, each a
// report of the window's report folder relative to it, added from a
// drop-down of that folder's reports or typed; "&Ok" writes the block
// beside the reports, where the report menus list and print it.

#include "core/framework/URuoForm.h"
#include "core/framework/UReportBlockRole.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;

class TFBlocDetat : public TRUOForm, public TReportBlockRole {
    Q_OBJECT
public:
    explicit TFBlocDetat(QWidget* parent = nullptr);

    static inline const QString CaptionText = QStringLiteral("Créer un nouveau bloc d'états...");
    static inline const QString NoteText =
        QStringLiteral("Les blocs d'états permettent de regrouper plusieurs états en un seul fichier.");
    static inline const QString RefusedNameText =
        QStringLiteral("Le nom du bloc d'état contient des caractères non autorisés.");
    static inline const QString WriteErrorText = QStringLiteral("Impossible d'écrire le bloc d'état \"%1\".");
    static constexpr int kReportImage = 68;

    // The report folder of the calling window, with its final separator.
    QString ReportPath;
    void SetReportPath(const QString& mReportPath) override { ReportPath = mReportPath; }

    QLineEdit* edNom;
    QLabel* lbNote;
    QPlainTextEdit* meLignes;
    QPushButton* btAjouter;
    QMenu* pmEtats;
    QPushButton* btOk;
    QPushButton* btAnnuler;

    // Fills the drop-down with the report tree of ReportPath (nothing without one).
    void FillReports();
    // Appends the line of the clicked report: its enclosing folders each
    // followed by "\", its name, ".fr3" when that file exists, else ".fr4".
    void ClickTreeAddBloc(QAction* Sender);
    // A name that stays one file of ReportPath: no separator, no "..", no
    // character a file name may not hold.
    static bool isAllowedName(const QString& name);
    // The block file's bytes: the lines as they stand, Windows-1252, CR LF.
    static QByteArray blockBytes(const QStringList& lines);
    QStringList lines() const;
    // Writes the block and closes; a refused name or a write error is shown
    // and the dialog closes without a file.
    void btOkClick();
};
