/*
 * Shows the users of V_GEN_CONSEILLER in a grid and lets them be opened, added or deleted. The
 * constructor sets up the query, the columns and two handlers that adjust the fields after each
 * opening of QData; the cell drawing then reads its state from the current row. Adding and opening
 * both go through openUser, which hands a record key to the TFAM012C form. Deletion checks the
 * right and the chosen row, removes the row within trDelete, then removes the server account, and
 * ends by committing and reloading the list.
 */
#include "modules/admin/UAM012B.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UFormServices.h"
#include "core/framework/UGlobalFunction.h"
#include "grid/BMDBGrid.h"
#include "grid/ColumnTitle.h"
#include "grid/DBGColumn.h"
#include "grid/DBGGridColumns.h"
#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QAction>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The order matters: the constructor takes entry 0 as the number column and entry 3 as the title
// that sets the width of the state column.
const std::pair<const char*, const char*> Columns[] = {
    {"NUM_CONS", "N°RUO Cons."},       {"NOM_CONS", "Nom"},
    {"PNOM_CONS", "Prénom"},           {"ONLINE_CONS", "Connecté"},
    {"DATE_ONLINE_CONS", "Date état"}, {"LIB_ANTENNE_CONS", "Site de rattachement"}};

// Without form services the answer is no, so deletion stays closed.
bool mayDelete()
{
    TFormServices* services = TFormKit::services();
    return services && services->AllowAccess(QStringLiteral("ADMIN"), 2);
}

} // namespace

TFAM012B::TFAM012B(QWidget* parent) : TFMainLstData(parent)
{
    QData->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_CONSEILLER"),
                              QStringLiteral("order by VISU_PLAN_CONS desc, NOM_CONS, PNOM_CONS")});
    QData->setKeyFields(QStringLiteral("NUM_CONS"));
    for (const auto& [field, title] : Columns) {
        TDBGColumn* added = gridData->Columns().Add();
        added->setFieldName(QLatin1String(field));
        added->Title()->SetCaption(QString::fromUtf8(title));
    }
    TDBGColumn* number = gridData->Columns()[0];
    number->SetReadOnly(true);
    number->setColor(palette().color(QPalette::Button));
    // The state is an icon, but its column still shows its whole title; the
    // grid sizes a column from its field's display width.
    TFormKit::addHandler(QData->events.afterOpen, [title = QString::fromUtf8(Columns[3].second)](db::DataSet& users) {
        // "Connecté" has 8 characters, so the field gets a display width of at least 10; a larger
        // width is kept.
        if (db::Field* state = users.findField(QStringLiteral("ONLINE_CONS")))
            state->setDisplayWidth(std::max(state->displayWidth(), int(title.size()) + 2));
    });
    // The list's exports write every visible field under its label: only the
    // list's own columns are visible, under their titles. The rest of the row
    // (the five stored passwords among it) is nobody's to export.
    TFormKit::addHandler(QData->events.afterOpen, [](db::DataSet& users) {
        for (db::Field* field : users.fields()) {
            bool listed = false;
            for (const auto& [name, title] : Columns)
                if (field->fieldName() == QLatin1String(name)) {
                    listed = true;
                    field->setDisplayLabel(QString::fromUtf8(title));
                }
            // Hidden fields can still be read by name: the drawing needs VISU_PLAN_CONS and the
            // deletion NICKNAME_CONS.
            field->setVisible(listed);
        }
    });
    gridData->SetFrozenCols(1);
    gridData->OnDrawColumnCell = [this](TCustomMDBGrid*, QPainter& canvas, const QRect& rect, int, TDBGColumn* column,
                                        TCustomMDBGrid::DrawState) {
        if (column->FieldName() != QLatin1String("ONLINE_CONS"))
            return;
        // The fill covers the whole cell first, so that nothing drawn there earlier shows around
        // the icon.
        canvas.fillRect(rect, column->Color());
        const int image = stateImage(QData->fieldByName(QStringLiteral("ONLINE_CONS"))->asInteger(),
                                     QData->fieldByName(QStringLiteral("VISU_PLAN_CONS"))->asInteger());
        // The icon shrinks with a low row and is centred: a cell 40 wide and 20 high gives a side
        // of 16, offset by 12 and 2.
        const int side = qMin(16, rect.height());
        ui::MenuImages::instance().icon(image).paint(
            &canvas,
            QRect(rect.left() + (rect.width() - side) / 2, rect.top() + (rect.height() - side) / 2, side, side));
    };
    lbNotice = TFormKit(this).label(panForm, QStringLiteral("lbNotice"), NoticeText);
    lbNotice->setWordWrap(true);
    // Inserting at the grid's own index pushes the grid down one place, so the notice sits just
    // above it.
    if (auto* layout = qobject_cast<QVBoxLayout*>(panForm->layout()))
        layout->insertWidget(layout->indexOf(gridData), lbNotice);
    // btDelClick reaches the account removal only through this member, so replacing it changes
    // what a deletion does to the server account.
    deleteServerAccount = [](const QString& account) { GlobalFunction->DeleteUser(account); };
}

// Being online wins over the planning flag: (1, 0) and (1, 1) give 110, (0, 1) gives 109 and (0,
// 0) gives 25.
int TFAM012B::stateImage(int online, int shownOnPlanning)
{
    if (online == 1)
        return 110;
    return shownOnPlanning == 1 ? 109 : 25;
}

void TFAM012B::ApplyModules()
{
    TFMainLstData::ApplyModules();
    cbActiviteAction->setVisible(false);
    AdvToolBarSeparator1->setVisible(false);
}

void TFAM012B::FormShow()
{
    TFMainLstData::FormShow();
    // The button takes its state only when the window is shown, which is why btDelClick asks for
    // the right again.
    btDel->setEnabled(mayDelete());
}

void TFAM012B::openUser(const TRecordKey& key, const QString& caption)
{
    OpenRecord(QStringLiteral("TFAM012C"), key, QStringLiteral("AM012C"), caption, kRecordImage);
}

void TFAM012B::btAddClick()
{
    openUser(TRecordKey::newRecord(QStringLiteral("NUM_CONS")), QStringLiteral("AM012-C:Nouvel agent"));
}

void TFAM012B::btDetailClick()
{
    if (!QData->active() || QData->isEmpty())
        return;
    openUser(CurrentRecordKey(QStringLiteral("NUM_CONS")),
             QStringLiteral("AM012-C:Agent N°") + QData->fieldByName(QStringLiteral("NUM_CONS"))->asString());
}

void TFAM012B::btDelClick()
{
    if (!mayDelete()) {
        ui::messages().warning(NoRightText);
        return;
    }
    if (!QData->active() || QData->isEmpty())
        return;
    const int user = QData->fieldByName(QStringLiteral("NUM_CONS"))->asInteger();
    // The supervisor passes every right check: without him nobody may be left
    // to administer. The user logged in would lose his account under his feet.
    if (user == 1 || user == Session::current().userNumber) {
        // The supervisor's text comes first, even when he is the one logged in.
        ui::messages().warning(user == 1 ? SupervisorKeptText : OwnRecordKeptText);
        return;
    }
    if (!ui::messages().confirm(DeleteQuestion))
        return;
    // Read before the delete and the reload, while the list still stands on this user's row.
    const QString account = QData->fieldByName(QStringLiteral("NICKNAME_CONS"))->asString().toUpper();
    trDelete->ensureStarted();
    QDelete->setSql(QStringLiteral("delete from GEN_CONSEILLER where NUM_CONS = :NUM_CONS"));
    QDelete->setParam(QStringLiteral("NUM_CONS"), user);
    try {
        QDelete->execSQL();
    } catch (const db::DatabaseError&) {
        // A user still referenced stays, and so does his account.
        trDelete->rollback();
        // Rethrowing leaves the method before the account step, and the list is not reloaded.
        throw;
    }
    // The row goes whatever becomes of the account; a failure there is told afterwards.
    try {
        // A user without an account name has only the row to lose.
        if (!account.isEmpty())
            deleteServerAccount(account);
    } catch (...) {
        // Commit and reload come before the rethrow, so the list already lacks the user when the
        // error reaches the caller.
        trDelete->commit();
        RefreshData();
        throw;
    }
    trDelete->commit();
    RefreshData();
}
