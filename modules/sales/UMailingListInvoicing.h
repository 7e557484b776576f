#pragma once
// Invoicing a mailing list: one sales document per member, each made by the
// document model as a user makes it in the document window (a new document
// of the chosen type, its administrative number drawn, the model copied in
// silently, the member as customer with its billing address and first
// reminder, and the member's latest open dossier of the chosen dossier type).
// It runs on any attachment, with no window: the list's dialog hands it to a
// database worker. Each member's document is one transaction, committed
// before the next member is handled, so a failure or a cancel keeps every
// document made before it and leaves no half-made one (its drawn number
// stays a gap, as an abandoned document's does).

#include <QList>
#include <QString>

namespace db {
class Database;
class Statement;
} // namespace db

namespace job {
class Progress;
}

namespace sales {
class TNumberDrawer;
}

namespace sales::mailing {

// A member of the loaded list: its contact number (NUM_ADR) and the name the
// messages give it.
struct InvoicedMember {
    int number = 0;
    QString name;
};

// What the dialog's combos chose, and who invoices.
struct InvoicingChoice {
    int type = 0; // the destination document type
    int model = 0; // NUM_COM of the model copied
    int dossierType = -1; // -1: no dossier is looked up
    int consNumber = 0;
    QString userName;
};

struct InvoicingOutcome {
    QList<int> documents; // NUM_COM of the documents made, in the members' order
    bool cancelled = false;
    int failedIndex = -1; // the member whose document could not be made
    QString failure; // its error
    bool failed() const { return failedIndex >= 0; }
};

class TListInvoicing {
public:
    // The open dossiers of a type of one contact, the one that started last first.
    inline static const QString DossierSql = QStringLiteral(
        "select num_suiv\nfrom v_gen_suiv_en_cours\nwhere NUM_ACT_SUIV=:PNUM_ACT\nand NUM_INDIV_SUIV=:PNUM_INDIV\n"
        "order by DATE_DEB_SUIV DESC");

    // Makes every member's document, from the first, stopping at the first
    // failure; a cancel asked through progress is seen before each member.
    static InvoicingOutcome run(db::Database& database, const InvoicingChoice& choice,
                                const QList<InvoicedMember>& members, job::Progress* progress = nullptr);

    // One member's document, committed; returns its NUM_COM. dossiers is
    // the prepared dossier query, or null without a dossier type. Raises on
    // failure, the document then rolled back.
    static int invoiceMember(db::Database& database, const InvoicingChoice& choice, int member, TNumberDrawer& drawer,
                             db::Statement* dossiers);

    // The texts of the run's end.
    static QString progressText(int index, int count, const InvoicedMember& member);
    static QString failureText(const InvoicedMember& member, const QString& error, int made);
    static QString cancelledText(int made, int count);
    static QString memberName(const InvoicedMember& member);
};

} // namespace sales::mailing
