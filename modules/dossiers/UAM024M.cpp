/*
 * Sets one field to one value on the follow-ups of a list, in a single update. SetParam comes
 * first: it records the type, view and WHERE text of the list and builds m_choices, whose order is
 * also that of cbDonnee. Picking a field sets table, champ and from; from then decides which value
 * control showValueControl displays and how currentValue reads it. btAppliquerClick checks the
 * input, counts the rows in scope, asks for confirmation, then updates and commits on trLot, the
 * transaction the lookups also use.
 */
#include "modules/dossiers/UAM024M.h"

#include "core/framework/UFormKit.h"
#include "modules/dossiers/UByTypeEdit.h"
#include "platform/db/database.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/sql_quoting.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Besides naming the table of the four fixed fields, this is what scopeText compares with to
// decide whether the type condition is needed.
const QString kFollowUps = QStringLiteral("GEN_SUIVI_INDIV");

// The views a list by type shows; any other name is no view of the list.
bool isHeaderView(const QString& view)
{
    // The match is exact, case included. The view name ends up in the text of the SQL, so
    // btAppliquerClick goes no further with a name that is not one of these three.
    return view == QStringLiteral("V_GEN_SUIV_ENTETE_EC") || view == QStringLiteral("V_GEN_SUIV_ENTETE_PAS")
        || view == QStringLiteral("V_GEN_SUIV_ENTETE_ALL");
}

} // namespace

TFAM024M::TFAM024M(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM024M"));
    setWindowTitle(QStringLiteral("Modification de données par lot"));
    const TFormKit kit(this);
    trLot = kit.transaction(QStringLiteral("trLot"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Donnée :"), this), 0, 0);
    cbDonnee = new QComboBox(this);
    cbDonnee->setObjectName(QStringLiteral("cbDonnee"));
    cbDonnee->setMinimumWidth(300);
    layout->addWidget(cbDonnee, 0, 1);
    lbValeur = new QLabel(QStringLiteral("Valeur :"), this);
    layout->addWidget(lbValeur, 1, 0);
    auto* values = new QHBoxLayout;
    edTexte = new QLineEdit(this);
    edTexte->setObjectName(QStringLiteral("edTexte"));
    cbMotif = new QComboBox(this);
    cbMotif->setObjectName(QStringLiteral("cbMotif"));
    edDate = new QLineEdit(this);
    edDate->setObjectName(QStringLiteral("edDate"));
    edDate->setInputMask(QStringLiteral("99/99/0000;_"));
    cbCons = new QComboBox(this);
    cbCons->setObjectName(QStringLiteral("cbCons"));
    cbChoix = new QComboBox(this);
    cbChoix->setObjectName(QStringLiteral("cbChoix"));
    cbRef = new QComboBox(this);
    cbRef->setObjectName(QStringLiteral("cbRef"));
    ckOuiNon = new QCheckBox(QStringLiteral("Oui/Non"), this);
    ckOuiNon->setObjectName(QStringLiteral("ckOuiNon"));
    // The seven controls share one cell of the grid and start hidden; showValueControl later shows
    // the one that suits the chosen field.
    for (QWidget* control :
         std::initializer_list<QWidget*>{edTexte, cbMotif, edDate, cbCons, cbChoix, cbRef, ckOuiNon}) {
        values->addWidget(control);
        control->hide();
    }
    layout->addLayout(values, 1, 1);
    ckNull = new QCheckBox(QStringLiteral("Valeur NULL"), this);
    ckNull->setObjectName(QStringLiteral("ckNull"));
    layout->addWidget(ckNull, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btAppliquer = new QPushButton(QStringLiteral("Appliquer aux suivis de la liste"), this);
    btAppliquer->setObjectName(QStringLiteral("btAppliquer"));
    btAnnuler = new QPushButton(QStringLiteral("&Annuler"), this);
    btAnnuler->setObjectName(QStringLiteral("btAnnuler"));
    buttons->addWidget(btAppliquer);
    buttons->addWidget(btAnnuler);
    layout->addLayout(buttons, 3, 0, 1, 2);
    // Matches the state before a field is chosen: from is empty, for which showValueControl also
    // shows the text box.
    edTexte->show();

    connect(cbDonnee, &QComboBox::currentIndexChanged, this, [this](int index) { cbDonneeChange(index); });
    connect(ckNull, &QCheckBox::toggled, this, [this](bool checked) { ckNullClick(checked); });
    connect(btAppliquer, &QPushButton::clicked, this, [this] { btAppliquerClick(); });
    connect(btAnnuler, &QPushButton::clicked, this, [this] { reject(); });
    adjustSize();
    setFixedSize(sizeHint().expandedTo(QSize(520, 150)));
}

TFAM024M::~TFAM024M()
{
    // Closing the dialog without applying can leave trLot active, through a refused confirmation
    // for instance. It is ended here, with nothing kept.
    if (trLot->active())
        trLot->rollback();
}

// Fills a combo from a query whose column 0 is the key, kept as item data, and column 1 the label
// shown. The parameter is bound when valid, so a query without one is called with an invalid
// QVariant. currentValue reads the key back through currentData.
void TFAM024M::fillLookup(QComboBox* combo, const QString& sql, const QVariant& param)
{
    combo->clear();
    db::Query query(trLot->database(), trLot);
    query.setSql(sql);
    if (param.isValid())
        query.setParam(0, param);
    query.open();
    for (; !query.eof(); query.next())
        combo->addItem(query.field(1)->asString(), query.field(0)->value());
    query.close();
    // Adding the first item to an empty combo selects it. Going back to -1 makes "nothing chosen"
    // visible to currentValue, which would otherwise take the first row as the user's choice.
    combo->setCurrentIndex(-1);
}

void TFAM024M::SetParam(int mActivite, const QStringList& liste, const QString& view, const QString& mWhere)
{
    type = mActivite;
    selected = liste;
    vue = view;
    OldWhere = mWhere;
    // These four are offered whatever the type. Their kind stays empty, since it is read from the
    // type's items only, and their from value says which control applies.
    m_choices = {
        {QStringLiteral("Date de début de suivi"), kFollowUps, QStringLiteral("DATE_DEB_SUIV"), QStringLiteral("date")},
        {QStringLiteral("Date de fin de suivi"), kFollowUps, QStringLiteral("DATE_FIN_SUIV"), QStringLiteral("date")},
        {QStringLiteral("Motif de fin de suivi"), kFollowUps, QStringLiteral("NUM_MOTIF_FIN_SUIV"),
         QStringLiteral("motif")},
        {QStringLiteral("Conseiller"), kFollowUps, QStringLiteral("NUM_CONS_SUIV"), QStringLiteral("cons")},
    };
    if (type > 0) {
        // Only the items whose value lives in the type's attribute table, and
        // that one value control can give.
        db::Query items(trLot->database(), trLot);
        // Items that have a parent item are left out by the null test on NUM_PARENT_MOD_DON.
        items.setSql(QStringLiteral(
            "select NUM_MOD_DON, LIB_MOD_DON, TYPE_MOD_DON, NUM_CAT_REF_MOD_DON from REF_MODELE_DON "
            "where ACTIVITE_MOD_DON = :T and NUM_PARENT_MOD_DON is null order by ORDER_MOD_DON, LIB_MOD_DON"));
        items.setParam(0, type);
        items.open();
        db::Query choiceRows(trLot->database(), trLot);
        // The query is set once and reopened for each text item with a new parameter, which is why
        // it is closed after each reading.
        choiceRows.setSql(QStringLiteral("select LIB_MOD_DON_CH from REF_MODELE_DON_CHOIX where NUM_MOD_DON_CH = :N "
                                         "order by ORDER_MOD_DON_CH"));
        for (; !items.eof(); items.next()) {
            Choice choice;
            choice.label = items.field(1)->asString();
            // Names are built from the numbers: for type 12, item 345 is column C_345 of table
            // ATTR_12.
            choice.table = QStringLiteral("ATTR_") + QString::number(type);
            choice.column = QStringLiteral("C_") + QString::number(items.field(0)->asInteger());
            choice.kind = items.field(2)->asString();
            if (choice.kind == QStringLiteral("Texte")) {
                choiceRows.setParam(0, items.field(0)->asInteger());
                choiceRows.open();
                for (; !choiceRows.eof(); choiceRows.next())
                    choice.choices << choiceRows.field(0)->asString();
                choiceRows.close();
                // A text item with predefined choices is picked from a list; one without any is
                // typed freely.
                choice.from = choice.choices.isEmpty() ? QStringLiteral("texte") : QStringLiteral("liste");
            } else if (choice.kind == QStringLiteral("Date")) {
                choice.from = QStringLiteral("date");
            } else if (choice.kind == QStringLiteral("Entier") || choice.kind == QStringLiteral("Flottant")) {
                choice.from = QStringLiteral("nombre");
            } else if (choice.kind == QStringLiteral("Oui/Non")) {
                choice.from = QStringLiteral("bool");
            } else if (choice.kind == QStringLiteral("Conseiller")) {
                choice.from = QStringLiteral("cons");
            } else if (choice.kind == QStringLiteral("Référentiel")) {
                choice.from = QStringLiteral("ref");
                choice.refCategory = items.field(3)->asInteger();
            } else {
                continue; // a table, a contact or a farm: not one value of the attribute table
            }
            m_choices << choice;
        }
        items.close();
    }
    {
        // Clearing and filling the combo would emit currentIndexChanged and run cbDonneeChange on
        // half-built contents, with lookup queries for a field nobody chose.
        const QSignalBlocker quiet(cbDonnee);
        cbDonnee->clear();
        for (const Choice& choice : m_choices)
            cbDonnee->addItem(choice.label);
        cbDonnee->setCurrentIndex(-1);
    }
    fillLookup(cbMotif,
               QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = 910 "
                              "order by ORDER_REF_SP"));
    fillLookup(cbCons, QStringLiteral("select NUM_CONS, FULL_NOM_CONS from V_GEN_CONSEILLER order by FULL_NOM_CONS"));
    // The signals were blocked above, so cbDonneeChange has not reset these; a second SetParam
    // would otherwise keep the field of the previous list.
    table.clear();
    champ.clear();
    from.clear();
}

void TFAM024M::cbDonneeChange(int index)
{
    edTexte->clear();
    // No selection is treated as no field: champ becomes empty, which btAppliquerClick reports as
    // a missing field, and the text box comes back.
    if (index < 0 || index >= m_choices.size()) {
        table.clear();
        champ.clear();
        from.clear();
    } else {
        const Choice& choice = m_choices[index];
        table = choice.table;
        champ = choice.column;
        from = choice.from;
        // Choice lists and reference lists depend on the item, so they are loaded here; the
        // reasons and advisers are the same for any field and were loaded by SetParam.
        if (from == QStringLiteral("liste")) {
            cbChoix->clear();
            cbChoix->addItems(choice.choices);
            cbChoix->setCurrentIndex(-1);
        } else if (from == QStringLiteral("ref")) {
            // The productions (category 41) are the rows two levels of categories
            // under it, as the follow-up's own page lists them.
            if (choice.refCategory == 41)
                fillLookup(cbRef,
                           QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP in "
                                          "(select NUM_CAT from REF_CATEGORIE_SP where MASTER_CAT in "
                                          "(select NUM_CAT from REF_CATEGORIE_SP where MASTER_CAT = 41)) "
                                          "order by LIBELLE_REF_SP"));
            else
                fillLookup(cbRef,
                           QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP from REF_SP where NUM_CAT_REF_SP = :C "
                                          "order by ORDER_REF_SP, LIBELLE_REF_SP"),
                           choice.refCategory);
        }
    }
    showValueControl();
}

void TFAM024M::showValueControl()
{
    // With NULL ticked no value control is shown, nor its label. Otherwise the tests on from
    // exclude one another, so at most one control is visible.
    const bool none = ckNull->isChecked();
    lbValeur->setVisible(!none);
    edTexte->setVisible(!none
                        && (from.isEmpty() || from == QStringLiteral("texte") || from == QStringLiteral("nombre")));
    cbMotif->setVisible(!none && from == QStringLiteral("motif"));
    edDate->setVisible(!none && from == QStringLiteral("date"));
    cbCons->setVisible(!none && from == QStringLiteral("cons"));
    cbChoix->setVisible(!none && from == QStringLiteral("liste"));
    cbRef->setVisible(!none && from == QStringLiteral("ref"));
    ckOuiNon->setVisible(!none && from == QStringLiteral("bool"));
}

void TFAM024M::ckNullClick(bool)
{
    showValueControl();
}

// Two kinds of emptiness must stay apart: nullopt means the user gave no value and blocks the
// update, while an invalid QVariant inside the optional means NULL was asked for and is written.
std::optional<QVariant> TFAM024M::currentValue() const
{
    if (ckNull->isChecked())
        return QVariant();
    // An unselected combo has no key; without the index test its missing data would read as 0 and
    // pass for a real key.
    auto keyOf = [](const QComboBox* combo) -> std::optional<QVariant> {
        if (combo->currentIndex() < 0)
            return std::nullopt;
        return QVariant(combo->currentData().toInt());
    };
    if (from == QStringLiteral("motif"))
        return keyOf(cbMotif);
    if (from == QStringLiteral("cons"))
        return keyOf(cbCons);
    if (from == QStringLiteral("ref"))
        return keyOf(cbRef);
    if (from == QStringLiteral("liste")) {
        if (cbChoix->currentIndex() < 0)
            return std::nullopt;
        // A predefined choice is stored as its text, not as a key, because the list was filled
        // with labels alone.
        return QVariant(cbChoix->currentText());
    }
    if (from == QStringLiteral("bool"))
        return QVariant(ckOuiNon->isChecked() ? 1 : 0);
    if (from == QStringLiteral("date")) {
        static const QRegularExpression digit(QStringLiteral("\\d"));
        // The input mask keeps its slashes in text(), so an untouched date reads "//" and a plain
        // test for empty text would miss it.
        if (!edDate->text().contains(digit))
            return std::nullopt;
        return bytype::valueOfText(edDate->text(), db::FieldType::Date);
    }
    if (edTexte->text().isEmpty())
        return std::nullopt;
    if (from == QStringLiteral("nombre")) {
        const int index = cbDonnee->currentIndex();
        // Entier and Flottant share the "nombre" control, so the item's kind, found by the combo's
        // index in m_choices, decides between a whole number and a decimal one.
        const bool whole = index >= 0 && m_choices[index].kind == QStringLiteral("Entier");
        return bytype::valueOfText(edTexte->text(), whole ? db::FieldType::Integer : db::FieldType::Float);
    }
    return QVariant(edTexte->text());
}

// Builds the condition shared by the count and the update. With type 12, the table GEN_SUIVI_INDIV
// and an oldWhere of "where X = 1", it gives WHERE NUM_SUIV in (select num_suiv_et from the view
// where X = 1) AND NUM_ACT_SUIV = 12. The text of oldWhere is inserted as it stands, so it must
// bring its own WHERE keyword or be empty. An attribute table belongs to one type already and gets
// no type condition.
QString TFAM024M::scopeText(const QString& vue, const QString& oldWhere, const QString& table, int type)
{
    QString scope = QStringLiteral(" WHERE NUM_SUIV in (select num_suiv_et from ") + db::quoteIdentifier(vue) + u' '
        + oldWhere + u')';
    if (table == kFollowUps)
        scope += QStringLiteral(" AND NUM_ACT_SUIV = ") + QString::number(type);
    return scope;
}

QString TFAM024M::questionText(const QString& label, int count)
{
    return QStringLiteral("Cette action modifiera la valeur du champ \"") + label + QStringLiteral("\"\r\npour ")
        + QString::number(count) + QStringLiteral(" suivis.\r\nEtes vous sûr de vouloir continuer ?");
}

void TFAM024M::btAppliquerClick()
{
    // A typed value the column's type cannot take is a value not given.
    const bool chosen = !champ.isEmpty() && !cbDonnee->currentText().isEmpty();
    // A check box has a state at any time, so a Oui/Non field counts as given. Before a field is
    // chosen, the text box alone tells whether a value was entered, which selects between the
    // first and the third message below.
    const bool given = ckNull->isChecked() || from == QStringLiteral("bool")
        || (from.isEmpty() ? !edTexte->text().isEmpty() : currentValue().has_value());
    if (!given && !chosen) {
        ui::messages().error(NoFieldNoValueText);
        return;
    }
    if (chosen && !given) {
        ui::messages().error(NoValueText);
        return;
    }
    if (!chosen) {
        ui::messages().error(NoFieldText);
        return;
    }
    if (!isHeaderView(vue))
        return; // opened without a list: nothing in scope
    // The optional holds a value here: the checks above let through NULL, Oui/Non or a value that
    // currentValue could read.
    const QVariant value = *currentValue();
    where = scopeText(vue, OldWhere, table, type);
    const QString target = db::quoteIdentifier(table);
    // Refusing the question below leaves the transaction open, so a second press can find it
    // active already.
    if (!trLot->active())
        trLot->start();
    try {
        db::Query count(trLot->database(), trLot);
        // Count and update use the same where text in the same transaction, so the number in the
        // question is that of the rows the update aims at.
        count.setSql(QStringLiteral("select count(*) from ") + target + where);
        count.open();
        nbRecord = count.field(0)->asString();
        count.close();
        // A refusal keeps the dialog open with its input, so the user can correct it and apply
        // again.
        if (!ui::messages().confirm(questionText(cbDonnee->currentText(), nbRecord.toInt())))
            return;
        db::Query update(trLot->database(), trLot);
        update.setSql(QStringLiteral("update ") + target + QStringLiteral(" set ") + db::quoteIdentifier(champ)
                      + QStringLiteral(" = :VALEUR") + where);
        // The value travels as a parameter, so its text needs no quoting and an invalid QVariant
        // stands for NULL; table and column names cannot be parameters and are quoted instead.
        update.setParam(0, value);
        update.execSQL();
        trLot->commit();
    } catch (...) {
        // A failure in the count, the update or the commit undoes the batch as a whole. The
        // active() test covers a transaction that has already ended, and the rethrow skips
        // accept(), so the dialog does not close as if it had succeeded.
        if (trLot->active())
            trLot->rollback();
        throw;
    }
    accept();
}
