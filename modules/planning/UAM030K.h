#pragma once
// "Périodicité de rendez-vous": makes one planning element the head of a
// series and copies it on the dates of a daily, weekly, monthly or yearly
// rule. The head's marker and every copy stay in one transaction committed at
// the end of OK, so a cancelled or failed series leaves nothing.

#include "core/framework/URuoForm.h"
#include "modules/planning/URecurrence.h"

#include <QDate>
#include <QTime>

class QButtonGroup;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QStackedWidget;

namespace db {
class Query;
class Transaction;
} // namespace db

class TFAM030K : public TRUOForm {
    Q_OBJECT
public:
    explicit TFAM030K(QWidget* parent = nullptr);
    ~TFAM030K() override;

    // Opens the head; the dialog's dates start on its day.
    void OpenElement(int numPlan);

    db::Transaction* trPlanner;
    db::Query* QPlan;
    db::Query* QMarkHead;
    db::Query* ProcPaste;

    QDate datePlan;
    QTime heureDEB;

    QGroupBox* gbElement;
    QLineEdit* edNumPlan;
    QLineEdit* edDebut;
    QLineEdit* edFin;
    QLineEdit* edLibelle;
    QDateEdit* edDateDebut;
    QRadioButton* cbFinLe;
    QDateEdit* edDateFin;
    QRadioButton* cbOccur;
    QSpinBox* edOccur;
    QGroupBox* rgpPeriod;
    QButtonGroup* periodButtons;
    QStackedWidget* panels;
    QWidget* panQuotidien;
    QRadioButton* rbJoursNb;
    QSpinBox* edJours;
    QRadioButton* rbJoursOuvrable;
    QWidget* panHebdo;
    QSpinBox* edSemaine;
    QCheckBox* cblundi;
    QCheckBox* cbmardi;
    QCheckBox* cbmercredi;
    QCheckBox* cbjeudi;
    QCheckBox* cbvendredi;
    QCheckBox* cbsamedi;
    QCheckBox* cbdimanche;
    QWidget* panMensuel;
    QSpinBox* edMois;
    QWidget* panAnnuel;
    QSpinBox* edAn;
    QPushButton* btAnnuler;
    QPushButton* btOK;

    enum Period { Quotidien = 0, Hebdomadaire = 1, Mensuel = 2, Annuel = 3 };
    void setPeriod(Period period);
    Period period() const;

    // The rule and end the controls describe.
    planning::RecurrenceRule rule() const;
    planning::RecurrenceEnd end() const;

    // Marks the head, makes the copies as a job (progress per copy, "Annuler"
    // rolls the whole series back) and commits; a refused or failed series
    // says why in French and leaves nothing. True when the series was made.
    bool btOKClick();
    // The number of copies the last OK made.
    int madeCopies() const { return m_made; }

    static inline const QString Title = QStringLiteral("Périodicité de rendez-vous");
    static inline const QString CancelledText =
        QStringLiteral("La répétition a été annulée : aucune répétition n'a été créée.");

public slots:
    void done(int result) override;

protected:
    void FormShow() override;

private:
    void buildData();
    void buildControls();
    QWidget* buildDailyPanel();
    QWidget* buildWeeklyPanel();
    QWidget* buildCountPanel(QSpinBox*& edit, const QString& name, const QString& unit);
    void rollBack();

    int m_made = 0;
};
