/*
 * Lets the user pick one sales document from its detail lines, grouped under a caption computed
 * for the document. SetType chooses between models and other documents, and search narrows that
 * choice; both rewrite the query and go through reopen, which loads the rows and lays out the grid
 * again. WhereClause carries the type condition from one search to the next, so SetType must run
 * before search; FormShow sees to it when the query is still closed. btOKClick turns the selected
 * row into the number returned by NUM_SELECT_COM.
 */
#include "modules/sales/UAM002E.h"

#include "core/framework/UFormKit.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/grouped_list.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString OrderLine = QStringLiteral("ORDER BY date_emi_com desc,date_cre_com desc");

// The columns shown, in order, and their captions.
const QStringList ShownFields{QStringLiteral("LIB_COM"),        QStringLiteral("LIBELLE_ART"),
                              QStringLiteral("NB_ART"),         QStringLiteral("M_UNIT_HT_ART"),
                              QStringLiteral("M_TOTAL_HT_ART"), QStringLiteral("NUM_COM")};

} // namespace

TFAM002E::TFAM002E(QWidget* parent) : TRUOForm(parent)
{
    const TFormKit kit(this);
    trFact = kit.transaction(QStringLiteral("trFact"));
    QDetFact = kit.query(QStringLiteral("QDetFact"), trFact);
    QDetFact->setReadOnly(true);
    // The document's caption, on which the lines are grouped.
    QDetFact->addField(QStringLiteral("LIB_COM"), db::FieldType::String, 128, db::FieldKind::Calculated);
    // A type "Facture", number "F12", label "Toiture" and NUM_COM 345 give "Facture n° F12 :
    // Toiture - 345". Ending on NUM_COM keeps two documents with the same label in separate
    // groups.
    QDetFact->events.onCalcFields = [](db::DataSet& data) {
        auto text = [&data](const char* name) { return data.fieldByName(QString::fromLatin1(name))->asString(); };
        data.fieldByName(QStringLiteral("LIB_COM"))
            ->setValue(text("LIB_TYPE_COM") + QStringLiteral(" n° ") + text("NUM_ADM_COM") + QStringLiteral(" : ")
                       + text("LIBELLE_COM") + QStringLiteral(" - ") + text("NUM_COM"));
    };
    // Apart from LIB_COM, the fields come from the query's result, so their formats are set once
    // it is open, and again after each search.
    QDetFact->events.afterOpen = [](db::DataSet& data) {
        data.fieldByName(QStringLiteral("NB_ART"))->setDisplayFormat(QStringLiteral("#0.00"));
        data.fieldByName(QStringLiteral("M_UNIT_HT_ART"))->setDisplayFormat(QStringLiteral("# ##0.00 €"));
        data.fieldByName(QStringLiteral("M_TOTAL_HT_ART"))->setDisplayFormat(QStringLiteral("# ##0.00 €"));
    };
    dsDetFact = kit.dataSource(QStringLiteral("dsDetFact"), QDetFact);

    GridFact = own(new ui::GroupedList(this));
    GridFact->setObjectName(QStringLiteral("GridFact"));
    GridFact->setColumns({QStringLiteral("Facture"), QStringLiteral("Article"), QStringLiteral("Qté"),
                          QStringLiteral("Mnt unit."), QStringLiteral("Mnt total"), QStringLiteral("N° RUO")});
    connect(GridFact, &ui::GroupedList::itemChosen, this, [this] { btOKClick(); });

    edRecherche = new QLineEdit(this);
    edRecherche->setObjectName(QStringLiteral("edRecherche"));
    edRecherche->setPlaceholderText(QStringLiteral("Rechercher"));
    tmSearch = new QTimer(this);
    tmSearch->setSingleShot(true);
    tmSearch->setInterval(600);
    // Each keystroke restarts the timer, so the query runs once typing pauses: four letters typed
    // 200 ms apart give one search, 600 ms after the last. textEdited ignores text set by the
    // program.
    connect(edRecherche, &QLineEdit::textEdited, this, [this] { tmSearch->start(); });
    connect(edRecherche, &QLineEdit::returnPressed, this, [this] {
        tmSearch->stop();
        search(edRecherche->text());
    });
    connect(tmSearch, &QTimer::timeout, this, [this] { search(edRecherche->text()); });

    btOK = kit.button(this, QStringLiteral("btOK"), QStringLiteral("&OK"), 120);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    // In a dialog, Enter would press an auto-default button. Here it must launch the search from
    // the text box without closing the window.
    btOK->setAutoDefault(false);
    btAnnuler->setAutoDefault(false);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btAnnuler, &QPushButton::clicked, this, [this] { btAnnulerClick(); });

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Rechercher :"), this));
    top->addWidget(edRecherche, 1);
    layout->addLayout(top);
    layout->addWidget(GridFact, 1);
    layout->addLayout(TFormKit::buttonRow({btAnnuler, btOK}));
    resize(760, 480);
    // Closing any other way chooses nothing.
    connect(this, &QDialog::rejected, this, [this] {
        if (!btOKCLicked)
            m_selected = -1;
    });
}

TFAM002E::~TFAM002E()
{
    // reopen starts this transaction and leaves it active between searches; it ends here with the
    // window.
    if (trFact->active())
        trFact->commit();
}

void TFAM002E::FormShow()
{
    TRUOForm::FormShow();
    // An open query means that a caller has already used SetType, and its choice must not be
    // replaced by the default.
    if (!QDetFact->active())
        SetType(QString());
}

void TFAM002E::SetType(const QString& mType)
{
    btOKCLicked = false;
    QDetFact->close();
    if (mType == QStringLiteral("Modèle")) {
        m_whereLine = QStringLiteral("where type_com = 4");
        WhereClause = QStringLiteral(" type_com = 4");
        setWindowTitle(QStringLiteral("Choix du modèle"));
    } else {
        m_whereLine = QStringLiteral("where type_com != 4");
        // The condition is also kept without "where", because search adds it behind its own
        // comparisons.
        WhereClause = QStringLiteral(" type_com != 4");
        setWindowTitle(QStringLiteral("Choix d'une facture"));
    }
    QDetFact->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from v_fac_com_detail"), QString(),
                                 m_whereLine, OrderLine});
    reopen();
}

void TFAM002E::search(const QString& typed)
{
    // A search launched by Enter or by a direct call replaces the one the timer had pending.
    tmSearch->stop();
    QString op;
    QString value;
    QString suffix;
    static const QStringList twoCharacters{QStringLiteral(">="), QStringLiteral("<="), QStringLiteral("<>")};
    static const QStringList oneCharacter{QStringLiteral(">"), QStringLiteral("<")};
    // The longer operators are tried first: otherwise ">=120" would be read as ">" followed by
    // "=120". It gives ">=" and "120", while "toit" gives LIKE and "%toit%". An empty text matches
    // no operator and becomes "%%", which any non-null column satisfies.
    if (twoCharacters.contains(typed.left(2))) {
        op = typed.left(2);
        value = typed.mid(2);
    } else if (oneCharacter.contains(typed.left(1))) {
        op = typed.left(1);
        value = typed.mid(1);
    } else {
        op = QStringLiteral(" LIKE ");
        value = QStringLiteral("%") + typed;
        suffix = QStringLiteral("%");
    }
    value.replace(QLatin1Char('/'), QLatin1Char('.'));
    // The typed text is a bound value, never part of the statement; the
    // operator comes from the fixed list above.
    QStringList comparisons;
    // Both sides are compared as text, in upper case, so ">" and "<" follow the order of
    // characters and not that of numbers.
    for (const char* column : {"NUM_ADM_COM", "LIBELLE_COM", "LIBELLE_ART", "TYPE_COM"})
        comparisons
            << QStringLiteral(" UPPER(%1) %2 UPPER(CAST(:PVALUE AS VARCHAR(255))) ").arg(QLatin1String(column), op);
    // The parentheses are needed because "and" binds tighter than "or": without them the type
    // condition would apply to the last comparison alone, and models would show up among the
    // invoices.
    m_whereLine =
        QStringLiteral("where (") + comparisons.join(QStringLiteral(" or ")) + QStringLiteral(") and ") + WhereClause;
    QDetFact->close();
    QDetFact->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from v_fac_com_detail"), QString(),
                                 m_whereLine, OrderLine});
    // Set after setSql, since the parameter belongs to the new statement.
    QDetFact->setParam(QStringLiteral("PVALUE"), value + suffix);
    reopen();
}

QVariant TFAM002E::boundValue() const
{
    // The statement written by SetType has no PVALUE, so an invalid variant means that no search
    // is in force.
    return QDetFact->hasParam(QStringLiteral("PVALUE")) ? QDetFact->param(QStringLiteral("PVALUE")) : QVariant();
}

void TFAM002E::reopen()
{
    if (!trFact->active())
        trFact->start();
    QDetFact->open();
    // All rows are loaded before the grid is given the data, so that its groups are complete.
    QDetFact->fetchAll();
    GridFact->setDataSource(dsDetFact, QStringLiteral("LIB_COM"), ShownFields);
    GridFact->collapseAllGroups();
    const int widths[] = {150, 80, 80, 80};
    // The widths apply to columns 1 to 4; column 0, the group caption, gets its own below.
    for (int column = 0; column < 4; ++column)
        GridFact->setColumnWidth(column + 1, widths[column]);
    GridFact->setColumnWidth(0, 300);
}

// "345" converts at once. "Facture n° F12 : Toiture - 345" does not, so the part after the
// separator is tried and gives 345. A text with neither form gives -1, the value for no document.
int TFAM002E::numberFromText(const QString& text)
{
    bool ok = false;
    const int whole = text.trimmed().toInt(&ok);
    if (ok)
        return whole;
    const int dash = text.indexOf(QStringLiteral(" - "));
    if (dash >= 0) {
        const int after = text.mid(dash + 3).trimmed().toInt(&ok);
        if (ok)
            return after;
    }
    return -1;
}

void TFAM002E::btOKClick()
{
    // The window closes as accepted even when the row yields no number, so it is m_selected, and
    // not the dialog's result, that tells whether a document was chosen.
    btOKCLicked = true;
    // A group row gives its caption; an item its document's number.
    m_selected = numberFromText(GridFact->selectedText(int(ShownFields.indexOf(QStringLiteral("NUM_COM")))));
    accept();
}

void TFAM002E::btAnnulerClick()
{
    m_selected = -1;
    btOKCLicked = false;
    reject();
}
