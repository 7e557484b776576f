/*
 * Lists the rows of V_BCN_GEN by theme and question, and lets the user open, add or delete one as
 * far as the right FIC_BCN allows. FormShow turns the right into the state of the buttons and the
 * list; adding and opening both lead to TFAM035B, with a new key or the row's own NUM_BCN. The
 * list reads the view, while deletion goes to the table BCN_GEN.
 */
#include "modules/analysis/UAM035A.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UListRowDelete.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QToolButton>

namespace {

const std::pair<const char*, const char*> Columns[] = {
    {"NUM_BCN", "N°Question RUO"}, {"LIB_THEME_BCN", "Thème"}, {"MOT_CLEF_BCN", "Mots clef"},
    {"QUESTION_BCN", "Question"},  {"REPONSE_BCN", "Réponse"},
};

} // namespace

TFAM035A::TFAM035A(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_BCN_GEN"),
                              QStringLiteral("order by LIB_THEME_BCN, QUESTION_BCN")});
    QData->setKeyFields(QStringLiteral("NUM_BCN"));
    for (const auto& [field, title] : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    gridData->SetFrozenCols(1);
    gridData->SetReadOnly(true);
}

void TFAM035A::ApplyModules()
{
    TFMainLstData::ApplyModules();
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

// The rights are applied after the base call, so they have the last word on these controls.
// Without form services nothing is granted: both buttons are disabled and the panel is hidden.
void TFAM035A::FormShow()
{
    TFMainLstData::FormShow();
    TFormServices* s = TFormKit::services();
    btDel->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_BCN"), 3));
    btAdd->setEnabled(s && s->AllowAccess(QStringLiteral("FIC_BCN"), 2));
    panForm->setVisible(s && s->AllowAccess(QStringLiteral("FIC_BCN"), 1));
}

void TFAM035A::btAddClick()
{
    TFMainLstData::btAddClick();
    // No number exists yet, so the caption says "Nouvelle question" where an existing record shows
    // its NUM_BCN.
    OpenRecord(QStringLiteral("TFAM035B"), TRecordKey::newRecord(QStringLiteral("NUM_BCN")), QStringLiteral("AM035B"),
               QStringLiteral("AM035-B:Question N° Nouvelle question"), kImage);
}

void TFAM035A::btDetailClick()
{
    TFMainLstData::btDetailClick();
    if (!QData->active() || QData->isEmpty())
        return;
    OpenRecord(QStringLiteral("TFAM035B"), CurrentRecordKey(QStringLiteral("NUM_BCN")), QStringLiteral("AM035B"),
               QStringLiteral("AM035-B:Question N°") + QData->fieldByName(QStringLiteral("NUM_BCN"))->asString(),
               kImage);
}

void TFAM035A::btDelClick()
{
    TFMainLstData::btDelClick();
    // The button's state carries the delete right, so it is tested here as well: a call that does
    // not come from the button must not get round it.
    if (!btDel->isEnabled() || !QData->active() || QData->isEmpty())
        return;
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    // The key is read from the current row after the confirmation, and the row goes from the
    // table, not from the joined list the grid shows.
    DeleteListRow(*this, QStringLiteral("BCN_GEN"), QStringLiteral("NUM_BCN"),
                  QData->fieldByName(QStringLiteral("NUM_BCN"))->value());
}
