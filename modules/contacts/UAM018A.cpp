/*
 * Shows the contacts of one database view in a grid, with a selector that narrows them to a
 * follow-up type. The constructor sets up the columns, the icon painting, the buttons and the
 * selector's connection, then gives QData its first statement through setView. Choosing a type
 * rebuilds the statement over the same m_view and searches again if the list was open. TFAM019A
 * reuses all of this and only calls setView again.
 */
#include "modules/contacts/UAM018A.h"

#include "modules/contacts/UContactListColumns.h"

#include "grid/BMDBGrid.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"

#include "platform/db/field.h"
#include "platform/db/query.h"

#include <QComboBox>
#include <QPainter>

namespace {

// SOCIETE_ADR and NUM_ADR stay first: the constructor freezes and tints columns 0 and 1 by
// position.
constexpr TContactListColumn kColumns[] = {
    {"SOCIETE_ADR", " ", 0},
    {"NUM_ADR", "N°RUO", 0},
    {"TITRE_ADR", "Titre", 0},
    {"NOM_ADR", "Nom", 0},
    {"NUM_RUE_ADR", "N°", 0},
    {"CPLT_NUM_RUE_ADR", "Cplt.", 0},
    {"RUE_ADR", "Rue", 0},
    {"COD_POS_ADR", "Code postal", 0},
    {"COMMUNE_ADR", "Commune", 0},
    {"LIEU_DIT_ADR", "Lieu dit", 0},
    {"NUM_INSEE_COMMUNE_ADR", "INSEE", 0},
    {"NUM_TEL_ADR", "Tel", 0},
    {"NUM_FAX_ADR", "Fax", 0},
    {"MAIL_ADR", "Mail", 0},
    {"DAT_CRE_ADR", "Créé", 0},
    {"DAT_MOD_ADR", "Modifié", 0},
    {"CONS_MOD_ADR", "Par...", 0},
};

} // namespace

TFAM018A::TFAM018A(QWidget* parent) : TFMainLstData(parent)
{
    TContactListColumns::add(gridData, kColumns);
    gridData->SetFrozenCols(2);
    for (int i = 0; i < 2; ++i)
        gridData->Columns()[i]->setColor(palette().color(QPalette::Button));
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                        TCustomMDBGrid::DrawState) {
        if (column->FieldName() != QLatin1String("SOCIETE_ADR"))
            return;
        canvas.fillRect(rect, column->Color());
        // Read from QData's current record, so the icon fits the cell only while that record is
        // the painted row. A row 24 high gives an offset of (24 - 16) / 2 = 4.
        const int kind = QData->fieldByName(QStringLiteral("SOCIETE_ADR"))->asInteger();
        TContactListColumns::paintKindIcon(canvas, rect, kindImage(kind), (rect.height() - 16) / 2);
    };
    // Contacts are created and deleted in the contacts list: here the base's
    // buttons would do nothing.
    setToolVisible(btAdd, false);
    setToolVisible(btDel, false);
    // The base takes the chosen type first (its connection comes first).
    connect(cbActivite, &QComboBox::currentTextChanged, this, [this] { cbActiviteChangeEx(); });
    setView(QStringLiteral("V_GEN_ADRESSE"));
}

void TFAM018A::setView(const QString& view)
{
    // The -1 leaves the type out whatever mActivite holds, so this belongs to construction, before
    // a type can be chosen.
    m_view = view;
    QData->setSql(TContactListColumns::statement(m_view, -1));
}

void TFAM018A::btDetailClick()
{
    TFMainLstData::btDetailClick();
    TContactListColumns::openCard(*QData, this);
}

void TFAM018A::cbActiviteChangeEx()
{
    // Setting the statement closes the list.
    const bool shown = QData->active();
    QData->setSql(TContactListColumns::statement(m_view, mActivite));
    mFieldAct = mActivite < 0 ? QString() : TContactListColumns::ActivityField;
    // While the window is being set up its first refresh opens the list.
    if (shown)
        Search(QString(), true);
}
