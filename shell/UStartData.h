#pragma once
// What the home page reads and keeps: the user's last choices on the page
// (one "name=value" line each in GEN_CONSEILLER.PAGE_DFM_ACCUEIL_CONS) and the
// figures of its charts, each one statement with bound values in the
// transaction the window gives, so that the window stays a thin view over them.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace db {
class Database;
class Transaction;
} // namespace db

// The page's choices as the memo holds them.
struct TStartSettings {
    int tab = 0; // ONG_SELECTED: the pager's page, in the order of the pages
    QDate from; // ACT_DATEDEB; null: the picker is empty
    QDate to; // ACT_DATEFIN
    QString activity; // ACT_BTNDOWN: "RDV", "ACT", "PROG" or empty
    QString salesType; // FAC_TYP: LIB_TYP of the document type
    int year = 0; // FAC_ANNEE; 0 when the memo has none
    bool previousYear = false; // FAC_N

    // The choices of a first opening: the whole current year, the
    // appointments series, the other values left to the window's defaults.
    static TStartSettings firstOpening(const QDate& today);
    // Reads a memo; an empty one gives the first opening. A date the memo
    // holds in neither dd/mm/yyyy nor dd.mm.yyyy (written by a workstation
    // with another short date format) takes the first opening's date instead
    // of stopping the window; an empty value leaves the picker empty.
    static TStartSettings parse(const QString& memo, const QDate& today);
    // The seven lines, always in the same order and the dates always as
    // dd/mm/yyyy, whatever the workstation's formats.
    QString format() const;

    static QDate readDate(const QString& text);
    static QString writeDate(const QDate& date);

    // PAGE_DFM_ACCUEIL_CONS of the user, empty when null; the memo is written
    // whole in one statement, so that of two workstations closing the page the
    // last one's seven lines stand, never a mixture.
    static QString load(db::Database* database, db::Transaction* transaction, int numCons);
    static void save(db::Database* database, db::Transaction* transaction, int numCons, const QString& memo);

    bool operator==(const TStartSettings&) const = default;
};

class TStartData {
public:
    struct Bar {
        QString label;
        double value = 0;
    };
    struct Month {
        int number = 0;
        QString label;
        double amount = 0; // MONTANT_COM
        double cumulative = 0; // CUMUL_COM
    };
    enum class Activity { Appointments, Actions, Programmes };

    static const QString UndefinedLabel; // "Indéterminé"

    // Contacts (the main row of each, seq_indiv 0) per status, most first.
    static QList<Bar> contactsByStatus(db::Database* database, db::Transaction* transaction);
    // Current dossiers per follow-up type, by label.
    static QList<Bar> followUpsByType(db::Database* database, db::Transaction* transaction);
    // Hours of one user in the inclusive range (a null bound is open).
    static QList<Bar> activityHours(db::Database* database, db::Transaction* transaction, Activity series, int numCons,
                                    const QDate& from, const QDate& to);
    // The twelve months of year for the document type, empty months at 0.
    static QList<Month> salesByMonth(db::Database* database, db::Transaction* transaction, int numTyp, int year);

    struct SalesType {
        int number = 0;
        QString label;
    };
    // REF_FAC_TYP by ORDER_TYP, LIB_TYP.
    static QList<SalesType> salesTypes(db::Database* database, db::Transaction* transaction);

    // The years offered by the sales chart: ten before the current one to the next.
    static QList<int> years(int currentYear);

    // Whether a view or table stands in the database: the dossier and planning
    // views are created by their own modules, and until they are the chart
    // that reads one stays empty instead of failing the page.
    static bool relationExists(db::Database* database, db::Transaction* transaction, const QString& name);

    static QString activityCode(Activity series);
    // "RDV", "ACT", "PROG"; anything else gives the appointments.
    static Activity activityOf(const QString& code);
};
