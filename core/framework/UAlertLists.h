#pragma once
// The user's current alerts as the main window's last good pass read them,
// one list per domain, for the windows that show and act on them (the alert
// manager lives in a module that cannot see the main window). Read-only to
// them: only the main window's pass fills it.
//
// An alert item is thirteen text lines: 0 the image ("0" within a week of its
// date, "1" beyond), 1 DATE_SHOW_ALERT, 2 DATE_ECHEANCE_ALERT, 3 the user who
// raised it, 4 the addressee, 5 the contact, 6 the message, 7 the domain code,
// 8 NUM_ALERT, 9 the message as HTML, 10 ORIGIN_NUM_ALERT, 11 the record the
// alert is about, 12 the addressee's user number.

#include <QList>
#include <QStringList>

class TAlertLists {
public:
    using Items = QList<QStringList>;

    const Items& ListEch() const { return mEch; } // "ECH": dossier deadlines
    const Items& ListAppel() const { return mAppel; } // "TEL": contact requests
    const Items& ListPlan() const { return mPlan; } // "PLAN": appointments
    const Items& ListFact() const { return mFact; } // "FAC": invoice reminders
    const Items& ListInvit() const { return mInvit; } // "INV": invitations
    const Items& ListResa() const { return mResa; } // "RES": answers to reservations
    const Items& ListDem() const { return mDem; } // "DEM": reservation requests
    // The number of alerts on display (0 before the first pass).
    int NbAlertes() const { return mNbAlertes; }

    // The list of a domain code; null for a domain no list holds.
    const Items* listOf(const QString& domain) const { return const_cast<TAlertLists*>(this)->listFor(domain); }

protected:
    Items* listFor(const QString& domain)
    {
        if (domain == QLatin1String("ECH"))
            return &mEch;
        if (domain == QLatin1String("TEL"))
            return &mAppel;
        if (domain == QLatin1String("PLAN"))
            return &mPlan;
        if (domain == QLatin1String("FAC"))
            return &mFact;
        if (domain == QLatin1String("INV"))
            return &mInvit;
        if (domain == QLatin1String("RES"))
            return &mResa;
        if (domain == QLatin1String("DEM"))
            return &mDem;
        return nullptr;
    }

    Items mEch;
    Items mAppel;
    Items mPlan;
    Items mFact;
    Items mInvit;
    Items mResa;
    Items mDem;
    int mNbAlertes = 0;
};
