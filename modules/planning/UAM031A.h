#pragma once
// "AM031-A: Notes de frais": the current user's expense notes and, for those
// who validate and pay them or answer for advisers, the notes they handle;
// each opened in its note (TFAM031B). A new note may start on this month or
// the previous one.

#include "core/framework/UMainLstData.h"

#include <QDate>

class QMenu;
class QTabBar;
class QToolButton;

class TFAM031A : public TFMainLstData {
    Q_OBJECT
public:
    explicit TFAM031A(QWidget* parent = nullptr);

    void ApplyModules() override;
    // The add action itself (scripts, the keyboard) opens a blank note; the
    // button drops its menu down.
    void btAddClick() override { createNote(nullptr); }
    void btDetailClick() override;
    void btDelClick() override;

    QTabBar* tabNotes;
    QToolButton* btVoirEnCours;
    QMenu* popCreer;
    QAction* acMoisEnCours;
    QAction* acMoisPrecedent;
    QAction* acNouvelle;

    // Reads the list again for the tab and the check button.
    void refreshNotes();

    // The period and label of a note on the month of today (previous false)
    // or on the month before it.
    struct MonthNote {
        QDate start;
        QDate end;
        QString label;
    };
    static MonthNote monthNote(const QDate& today, bool previous);
    // Opens a new note, on a month when asked (the record put in edit with
    // its period and label; saved only when the user saves it).
    TFMainMDI* createNote(const MonthNote* month);

    static inline const QString DeleteQuestion = QStringLiteral("Supprimer l'enregistrement ?");
    static constexpr int kImage = 131;
    static constexpr int kNoteImage = 60;

protected:
    void FormShow() override;
};
