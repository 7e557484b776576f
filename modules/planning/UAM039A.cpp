/*
 * Shows the user's alerts in a list grouped by kind, with a detail pane below it, and carries out
 * the user's decisions on them. The rows come from lists held by the main window;
 * RefreshListAlertes copies each alert's lines into its row, and ShowItem turns the lines of a
 * clicked row into rich text and a choice of buttons. ShowItem also stores those lines in
 * ItemSelected, which the button handlers read, so a row must be shown before an action can work
 * on it. Actions that write use the trSQL transaction, then go through reload(), which has the
 * main window load its alerts again and rebuilds the list with nothing selected. Reading an
 * invitation's current answer uses a separate transaction, trMessage.
 */
#include "modules/planning/UAM039A.h"

#include "core/framework/Session.h"
#include "core/framework/UAlertLists.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/grouped_list.h"
#include "platform/ui/menu_images.h"
#include "platform/ui/message_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Line numbers of an alert item.
enum Line {
    LFlag = 0,
    LShown = 1,
    LTitle = 4,
    LKind = 7,
    LHtml = 9,
    LOrigin = 10,
    LRecord = 11,
    LAdviser = 12,
};

// The columns after the flag: lines 1 to 9.
const QStringList Columns = {QString(),
                             QStringLiteral("Date d'émission"),
                             QStringLiteral("Date d'échéance"),
                             QStringLiteral("Agent origine"),
                             QStringLiteral("Agent destinataire"),
                             QStringLiteral("Interlocuteur"),
                             QStringLiteral("Description"),
                             QStringLiteral("Type"),
                             QStringLiteral("Numero"),
                             QStringLiteral("Message")};

// The window's images the detail texts name IDX:0 to IDX:7: deadline,
// contact sheet, welcome, planning element, invoice, invitation, reservation,
// reservation request (indexes of the application's menu images).
constexpr int DetailImages[] = {24, 95, 78, 80, 146, 80, 81, 81};

// Draws the flag in code: a grey pole and a red pennant on a transparent 16 by 16 picture.
QIcon redFlag()
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::darkGray, 1.5));
    painter.drawLine(3, 1, 3, 15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 30, 30));
    painter.drawPolygon(QPolygon({QPoint(4, 2), QPoint(14, 5), QPoint(4, 9)}));
    return QIcon(picture);
}

// Heading of a detail text: the image is a position in DetailImages, not a menu image index.
// title(4, "Facture") writes IDX:4, which TAlertText::loadResource turns into menu image 146.
QString title(int image, const QString& text)
{
    return QStringLiteral("<p><IMG src=\"IDX:%1\"><FONT size=\"12\"><B><FONT color=\"#808080\"><FONT size=\"12\"> "
                          "%2</FONT></B></FONT></p>")
        .arg(image)
        .arg(text);
}

const QString Empty = QStringLiteral("<p></p>");
const QString ClickManage =
    QStringLiteral("<p><FONT size=\"9\" color=\"#808080\">Cliquez sur \"Gérer\" pour obtenir plus de détails</p>");
// Closes the FONT that ClickManage leaves open, so it belongs right after it.
const QString OrValidate = QStringLiteral("<p>ou sur \"Valider\" si cette alerte n'a plus lieu d'être.</FONT></p>");
const QString ClickManageAll =
    QStringLiteral("<p><FONT size=\"9\" color=\"#808080\">Cliquez sur \"Gérer\" pour obtenir "
                   "plus de détails et gérer cette alerte</p>");

// The texts give their sizes in points, as FONT sizes; rich text reads a FONT
// size as one of the seven HTML steps.
QString inPoints(QString html)
{
    // Turns size="9" inside a FONT tag into style="font-size:9pt" and leaves the tag's other
    // attributes alone. The [^>]* part keeps a match within one tag, so a size attribute of
    // another element, such as an image, is not touched.
    static const QRegularExpression size(QStringLiteral("(<FONT[^>]*?)\\bsize=\"(\\d+)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    return html.replace(size, QStringLiteral("\\1style=\"font-size:\\2pt\""));
}

// Gives 0 for a line that is absent, empty or not a number, since neither value() nor toInt()
// fails on them.
int number(const QStringList& item, int line)
{
    return item.value(line).toInt();
}

} // namespace

// With both link settings off, a click on a link in an alert's text neither navigates the pane nor
// starts an outside program.
TAlertText::TAlertText(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setReadOnly(true);
}

// Called by the text document for each resource it needs. The base class is deliberately not
// called for refused addresses, because it would look for the name itself. IDX:6 gives menu image
// 81; IDX:8 or IDX:x is refused and recorded, and the picture stays empty.
QVariant TAlertText::loadResource(int type, const QUrl& name)
{
    const QString address = name.toString();
    if (type == QTextDocument::ImageResource && address.startsWith(QLatin1String("IDX:"), Qt::CaseInsensitive)) {
        bool ok = false;
        const int index = address.mid(4).toInt(&ok);
        if (ok && index >= 0 && index < int(std::size(DetailImages)))
            return ui::MenuImages::instance().icon(DetailImages[index]).pixmap(16, 16).toImage();
    }
    refused << address;
    return {};
}

const TFAM039A::Kind TFAM039A::kKinds[7] = {
    {"ECH", "Echéances sur les dossiers"}, {"TEL", "Fiches de contact"}, {"PLAN", "Planning en alerte"},
    {"FAC", "Relances de factures"},       {"INV", "Invitations"},       {"RES", "Mes réservations de ressources"},
    {"DEM", "Demande de réservation"},
};

const QString TFAM039A::WelcomeText = QStringLiteral(
    "<p><IMG src=\"IDX:2\" align=\"absmiddle\"><FONT size=\"12\"><B><FONT color=\"#808080\"><FONT size=\"12\"> "
    "Bienvenue dans votre gestionnaire d'alertes de Tamro.</FONT></B></FONT></p><p></p>");
const QString TFAM039A::NoAlertText = QStringLiteral(
    "<p>Vous n'avez pas d'alertes actuellement.</p><p></p><p>Les alertes peuvent êtres générées suite a des échéances "
    "de vos dossiers clients, des appels téléphoniques, des rendez-vous, des invitations, de la facturation...  "
    "N'hésitez pas à utiliser ce système d'avertissement pour gérer l'ensemble de vos activités nécessitant une "
    "attention particulière.");
const QString TFAM039A::SomeAlertsText = QStringLiteral(
    "<p>Cliquez sur un élément de la liste ci-dessus pour sélectionner l'alerte à gérer.</p><p></p><p>Les éléments "
    "signalés avec un drapeau rouge sont des éléments en alerte depuis plus d'une semaine, ceux ci devraient être "
    "considérés en priorité.");

TFAM039A::TFAM039A(QWidget* parent) : TFMainMDI(parent)
{
    setObjectName(QStringLiteral("FAM039A"));
    setWindowTitle(QStringLiteral("AM039-A: Alertes"));
    const TFormKit kit(this);
    const QStringList params = {QStringLiteral("read_committed"), QStringLiteral("rec_version"),
                                QStringLiteral("nowait")};
    // Two transactions with the same settings: trMessage serves the read made while an invitation
    // is displayed, trSQL the updates, so that showing an item never ends or joins a pending
    // write. With nowait, a row locked by another user raises an error at once instead of freezing
    // the window.
    trMessage = kit.transaction(QStringLiteral("trMessage"));
    trMessage->setParams(params);
    QMessage = kit.query(QStringLiteral("QMessage"), trMessage);
    QMessage->setSql({QStringLiteral("select *"), QStringLiteral("from v_gen_planning_invit"),
                      QStringLiteral("where NUM_PLAN_INVIT=:PNUM_PLAN"),
                      QStringLiteral("and NUM_CONS_INVIT=:PNUM_CONS")});
    QMessage->setReadOnly(true);
    trSQL = kit.transaction(QStringLiteral("trSQL"));
    trSQL->setParams(params);
    mSQL = kit.query(QStringLiteral("mSQL"), trSQL);
    storPasteRdv = kit.query(QStringLiteral("storPasteRdv"), trSQL);
    // Shares trSQL with mSQL, which lets answerInvitation commit the answer and this call
    // together.
    storPasteRdv->setSql(QStringLiteral("execute procedure P_PLAN_PAST_INVIT(:NUM_PLAN, :NEW_DATE, :NUM_CONS)"));

    auto* layout = new QVBoxLayout(panForm);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBarAlertes = own(new QToolBar(panForm));
    ToolBarAlertes->setObjectName(QStringLiteral("ToolBarAlertes"));
    ToolBarAlertes->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The pictures every list window's refresh and close buttons carry.
    btActualiser = kit.toolButton(ToolBarAlertes, QStringLiteral("btActualiser"), QStringLiteral("Actualiser"), 35);
    btFermerAlertes = kit.toolButton(ToolBarAlertes, QStringLiteral("btFermerAlertes"), QStringLiteral("Fermer"), 121);
    btnVueAllAlertes =
        kit.toolButton(ToolBarAlertes, QStringLiteral("btnVueAllAlertes"), QStringLiteral("Vue complète"), 78);
    btnVueAllAlertes->setCheckable(true);
    layout->addWidget(ToolBarAlertes);

    lstAlertes = own(new ui::GroupedList(panForm));
    lstAlertes->setObjectName(QStringLiteral("lstAlertes"));
    lstAlertes->setColumns(Columns);
    lstAlertes->setColumnWidth(0, 60);
    // The users' and contacts' full names, shown whole beside the dates.
    for (int column : {3, 4, 5})
        lstAlertes->setColumnWidth(column, kNameWidth);
    // Kind, number and message stay in the row's cells but out of sight. The detail pane does not
    // read them from there; it uses the full lines kept under kLinesRole.
    for (int column : {7, 8, 9})
        lstAlertes->setColumnHidden(column, true);
    layout->addWidget(lstAlertes, 1);

    panDetail = own(new QWidget(panForm));
    panDetail->setObjectName(QStringLiteral("panDetail"));
    auto* detail = new QHBoxLayout(panDetail);
    htmItem = own(new TAlertText(panDetail));
    htmItem->setObjectName(QStringLiteral("htmItem"));
    detail->addWidget(htmItem, 1);
    auto* side = new QVBoxLayout;
    btGerer = kit.button(panDetail, QStringLiteral("btGerer"), QStringLiteral("Gérer..."), 5);
    btValider = kit.button(panDetail, QStringLiteral("btValider"), QStringLiteral("Valider"), 110);
    btAccept = kit.button(panDetail, QStringLiteral("btAccept"), QStringLiteral("Accepter"), 110);
    btRejeter = kit.button(panDetail, QStringLiteral("btRejeter"), QStringLiteral("Refuser"), 109);
    lbMSG = kit.label(panDetail, QStringLiteral("lbMSG"), QStringLiteral("Votre message à l'organisateur :"));
    memoMsg = own(new QPlainTextEdit(panDetail));
    memoMsg->setObjectName(QStringLiteral("memoMsg"));
    for (QWidget* widget :
         {static_cast<QWidget*>(btGerer), static_cast<QWidget*>(btValider), static_cast<QWidget*>(btAccept),
          static_cast<QWidget*>(btRejeter), static_cast<QWidget*>(lbMSG), static_cast<QWidget*>(memoMsg)})
        side->addWidget(widget);
    side->addStretch(1);
    detail->addLayout(side);
    layout->addWidget(panDetail);

    connect(btActualiser, &QToolButton::clicked, this, [this] { btActualiserClick(); });
    connect(btFermerAlertes, &QToolButton::clicked, this, [this] { btFermerClick(); });
    connect(btnVueAllAlertes, &QToolButton::toggled, this, [this] { applyFullView(); });
    connect(btGerer, &QPushButton::clicked, this, [this] { btGererClick(); });
    connect(btValider, &QPushButton::clicked, this, [this] { btValiderClick(); });
    connect(btAccept, &QPushButton::clicked, this, [this] { btAcceptClick(); });
    connect(btRejeter, &QPushButton::clicked, this, [this] { btRejeterClick(); });
    // A group row carries no alert lines, so a click on it leaves the current detail as it is.
    connect(lstAlertes, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!ui::GroupedList::isGroup(item))
            ShowItem(item->data(0, kLinesRole).toStringList());
    });
    // Choosing a row shows it and then opens its record. ShowItem must run first, because
    // btGererClick works on ItemSelected and would otherwise open the previously selected alert.
    connect(lstAlertes, &ui::GroupedList::itemChosen, this, [this](QTreeWidgetItem* item) {
        if (ui::GroupedList::isGroup(item))
            return;
        ShowItem(item->data(0, kLinesRole).toStringList());
        btGererClick();
    });
    // The toggled signal has not fired yet, so the initial column state has to be applied by hand;
    // likewise no action may show before an item is selected.
    applyFullView();
    hideActions();
    resize(900, 600);
}

TFAM039A::~TFAM039A() = default;

// Null when there is no main window; callers must test it. It is asked for at each use and not
// kept.
const TAlertLists* TFAM039A::lists() const
{
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    return main ? main->alertLists() : nullptr;
}

// The issue date and the addressee (columns 1 and 4) appear only while the full view button is
// down.
void TFAM039A::applyFullView()
{
    const bool full = btnVueAllAlertes->isChecked();
    lstAlertes->setColumnHidden(1, !full);
    lstAlertes->setColumnHidden(4, !full);
}

void TFAM039A::hideActions()
{
    for (QWidget* widget :
         {static_cast<QWidget*>(btGerer), static_cast<QWidget*>(btValider), static_cast<QWidget*>(btAccept),
          static_cast<QWidget*>(btRejeter), static_cast<QWidget*>(lbMSG), static_cast<QWidget*>(memoMsg)})
        widget->setVisible(false);
}

// Rebuilds the window from the lists as they stand, without asking for them to be loaded again;
// reload() does both. The selection is dropped because its row is gone and its alert may no longer
// exist, and the pane returns to the welcome text, followed by the hint that fits the number of
// alerts.
void TFAM039A::RefreshListAlertes()
{
    const TAlertLists* source = lists();
    lstAlertes->beginUpdate();
    lstAlertes->clear();
    ItemSelected.clear();
    htmItem->setHtml(inPoints(WelcomeText + ((!source || source->NbAlertes() <= 0) ? NoAlertText : SomeAlertsText)));
    hideActions();
    if (source) {
        // Every group first, then their items: a group's set-up asks for the
        // place of its row, which costs a pass over every row above it.
        QList<std::pair<QTreeWidgetItem*, const TAlertLists::Items*>> groups;
        // A kind without alerts gets no group. The pairs hold pointers to the main window's own
        // lists, so nothing may reload those lists until the second loop has finished.
        for (const Kind& kind : kKinds) {
            const TAlertLists::Items* items = source->listOf(QLatin1String(kind.code));
            if (!items || items->isEmpty())
                continue;
            // The group's caption tells how many alerts it holds.
            groups.append({lstAlertes->addGroup(
                               QStringLiteral("%1 (%2)").arg(QString::fromUtf8(kind.caption)).arg(items->size())),
                           items});
        }
        const QIcon flag = redFlag();
        for (const auto& [group, items] : groups) {
            for (const QStringList& item : *items) {
                QStringList texts{QString()};
                for (int line = 1; line <= LHtml; ++line)
                    texts << item.value(line);
                QTreeWidgetItem* row =
                    lstAlertes->addItem(group, texts, item.value(LFlag) == QLatin1String("1") ? flag : QIcon());
                row->setData(0, kLinesRole, item);
            }
        }
        lstAlertes->expandAllGroups();
    }
    lstAlertes->endUpdate();
}

// Stores the item as the selection, then picks by kind the text and the buttons. A kind with no
// branch here ends with an empty pane and no buttons.
void TFAM039A::ShowItem(const QStringList& item)
{
    ItemSelected = item;
    htmItem->clear();
    // An invitation shown earlier may have disabled some of these, and the other kinds never set
    // the enabled state themselves.
    for (QPushButton* button : {btGerer, btValider, btAccept, btRejeter})
        button->setEnabled(true);
    hideActions();
    const QString kind = item.value(LKind);
    const QString body = item.value(LHtml);
    QStringList lines;
    QList<QWidget*> shown;
    if (kind == QLatin1String("ECH")) {
        lines = {title(0, QStringLiteral("Echéance")), body, Empty, Empty, ClickManage, OrValidate};
        shown = {btValider, btGerer};
    } else if (kind == QLatin1String("TEL")) {
        lines = {title(1, QStringLiteral("Fiche de contact ")), body, Empty, ClickManage, OrValidate};
        shown = {btValider, btGerer};
    } else if (kind == QLatin1String("PLAN")) {
        lines = {title(3, QStringLiteral("Elément de planning")), body, Empty, ClickManage, OrValidate};
        shown = {btValider, btGerer};
    } else if (kind == QLatin1String("FAC")) {
        // Invoices and reservation requests offer no Valider button, which matches btValiderClick:
        // it has no statement for them.
        lines = {title(4, QStringLiteral("Facture")), body, Empty, ClickManageAll};
        shown = {btGerer};
    } else if (kind == QLatin1String("RES")) {
        lines = {title(6, QStringLiteral("Vos réservations de ressources")), body, Empty,
                 QStringLiteral("<p><FONT size=\"9\" color=\"#808080\">Cliquez sur \"Valider\" pour masquer cette "
                                "alerte</p>")};
        shown = {btValider};
    } else if (kind == QLatin1String("DEM")) {
        lines = {title(7, QStringLiteral("Validation de réservation")), body, Empty, ClickManageAll};
        shown = {btGerer};
    } else if (kind == QLatin1String("INV")) {
        lines = {title(5, QStringLiteral("Invitation : ") + item.value(LTitle)),
                 body,
                 Empty,
                 QStringLiteral("<p><FONT size=\"9\" color=\"#808080\">Cliquez sur \"Accepter\" pour valider votre "
                                "participation"),
                 QStringLiteral(" ou sur \"Refuser\" dans le cas contraire. Vous pourrez ensuite retirer "
                                "éventuellement cette invitation de vos alertes en cliquant sur \"Valider\"."),
                 QStringLiteral("</FONT>")};
        shown = {btValider, btAccept, btRejeter, btGerer, lbMSG, memoMsg};
        // The answer given so far and what may still be done.
        memoMsg->clear();
        // 0 stands for no answer yet, 1 for accepted, 2 for refused. It stays 0 when the
        // invitation row is not found.
        int accept = 0;
        // A read that failed earlier can leave the transaction active; it is ended here so that
        // start() opens a new one and sees the current answer.
        if (trMessage->active())
            trMessage->rollback();
        trMessage->start();
        QMessage->close();
        QMessage->setParam(QStringLiteral("PNUM_PLAN"), number(item, LRecord));
        QMessage->setParam(QStringLiteral("PNUM_CONS"), number(item, LAdviser));
        QMessage->open();
        if (!QMessage->isEmpty()) {
            memoMsg->setPlainText(QMessage->fieldByName(QStringLiteral("REPONSE_INVIT"))->asString());
            accept = QMessage->fieldByName(QStringLiteral("ACCEPT_INVIT"))->asInteger();
        }
        QMessage->close();
        // Nothing was written and the values are already copied out, so a rollback is enough to
        // end the read.
        trMessage->rollback();
        // The invitation can be taken out of the alerts only once answered, and the answer already
        // given cannot be given again. With accept at 1, Valider and Refuser are enabled and
        // Accepter is not; with 0, only Valider is disabled.
        btValider->setEnabled(accept == 1 || accept == 2);
        btAccept->setEnabled(accept != 1);
        btRejeter->setEnabled(accept != 2);
    }
    htmItem->setHtml(inPoints(lines.join(QLatin1Char('\n'))));
    for (QWidget* widget : shown)
        widget->setVisible(true);
}

// The main window loads first, because RefreshListAlertes shows whatever its lists hold at that
// moment. Clears the selection as a side effect, so handlers call it last.
void TFAM039A::reload()
{
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
        main->LoadAlertesEx(false);
    RefreshListAlertes();
}

void TFAM039A::btActualiserClick()
{
    reload();
}

// The values are bound by position to :P0, :P1 and so on, so their order must follow the names
// used in the statement. On failure the transaction is rolled back and the exception passed on,
// which also keeps the caller from reaching its reload().
void TFAM039A::runStatement(const QString& sql, const QVariantList& values)
{
    if (trSQL->active())
        trSQL->rollback();
    trSQL->start();
    try {
        mSQL->setSql(sql);
        for (int i = 0; i < values.size(); ++i)
            mSQL->setParam(QStringLiteral("P%1").arg(i), values.at(i));
        mSQL->execSQL();
        trSQL->commit();
    } catch (...) {
        // The failure may come from the commit itself, so the state is tested before rolling back.
        if (trSQL->active())
            trSQL->rollback();
        throw;
    }
}

// Records the answer (1 accepted, 2 refused) with the typed message and, when copy is set, runs
// the procedure that takes the appointment. Both statements share one transaction: if the
// procedure fails, the answer is rolled back too, and an accepted invitation is not left without
// its procedure having run.
void TFAM039A::answerInvitation(int accept, bool copy)
{
    // The answer is bound as typed: a quote in it is stored as it stands.
    const QString answer = memoMsg->toPlainText();
    // Both numbers are needed: the plan number and the adviser number together select the
    // invitation row.
    const int plan = number(ItemSelected, LRecord);
    const int adviser = number(ItemSelected, LAdviser);
    if (trSQL->active())
        trSQL->rollback();
    trSQL->start();
    try {
        mSQL->setSql(QStringLiteral("update gen_planning_invit set accept_invit = :ACCEPT, reponse_invit = :ANSWER "
                                    "where num_plan_invit = :NUM_PLAN and num_cons_invit = :NUM_CONS"));
        mSQL->setParam(QStringLiteral("ACCEPT"), accept);
        mSQL->setParam(QStringLiteral("ANSWER"), answer);
        mSQL->setParam(QStringLiteral("NUM_PLAN"), plan);
        mSQL->setParam(QStringLiteral("NUM_CONS"), adviser);
        mSQL->execSQL();
        if (copy) {
            storPasteRdv->setParam(QStringLiteral("NUM_PLAN"), plan);
            // A null that keeps its date-time type, since there is no new date to pass here.
            storPasteRdv->setParam(QStringLiteral("NEW_DATE"), QVariant(QMetaType::fromType<QDateTime>()));
            storPasteRdv->setParam(QStringLiteral("NUM_CONS"), adviser);
            storPasteRdv->execSQL();
        }
        trSQL->commit();
    } catch (...) {
        if (trSQL->active())
            trSQL->rollback();
        throw;
    }
}

// Accepts the selected invitation and asks for the appointment copy. The kind is tested again here
// because the method is public and can be called with anything, or nothing, selected.
void TFAM039A::btAcceptClick()
{
    if (ItemSelected.value(LKind) != QLatin1String("INV"))
        return;
    if (ui::messages().confirm(
            QStringLiteral("Confirmer votre participation à cette réunion ? \r\n\r\n(Tamro va créer automatiquement le "
                           "rendez-vous correspondant sur votre agenda)")))
        answerInvitation(1, true);
    // Runs after a declined question too, so the selection is cleared and the message field hidden
    // in both cases.
    reload();
}

// Same course as btAcceptClick, but stores 2 and makes no copy, as a refusal needs no appointment.
void TFAM039A::btRejeterClick()
{
    if (ItemSelected.value(LKind) != QLatin1String("INV"))
        return;
    if (trSQL->active())
        trSQL->rollback();
    if (ui::messages().confirm(QStringLiteral("Confirmer votre indisponibilité pour cette réunion ? ")))
        answerInvitation(2, false);
    reload();
}

// Takes the selected alert out of the list. The kind decides the question, the statement and its
// values; these are only prepared here, and run once the user has confirmed.
void TFAM039A::btValiderClick()
{
    if (ItemSelected.isEmpty())
        return;
    if (trSQL->active())
        trSQL->rollback();
    const QString kind = ItemSelected.value(LKind);
    const int record = number(ItemSelected, LRecord);
    QString question;
    QString sql;
    QVariantList values;
    if (kind == QLatin1String("ECH")) {
        question = QStringLiteral("Souhaitez-vous réellement considérer cette échéance comme réalisée ?");
        sql = QStringLiteral("update gen_suivi_indiv_ech set realise_ech = 1, date_realise_ech = current_date "
                             "where num_ech = :P0");
        values = {number(ItemSelected, LOrigin)};
    } else if (kind == QLatin1String("TEL")) {
        question = QStringLiteral("Souhaitez-vous réellement valider la prise en compte de cette fiche de contact ?");
        sql = QStringLiteral("update gen_appel_tel set alerte_cons_tel = 0, date_reponse_tel = current_date "
                             "where num_appel_tel = :P0");
        values = {record};
    } else if (kind == QLatin1String("RES")) {
        question = QStringLiteral("Souhaitez-vous masquer le changement actuel de statut de cette réservation ?");
        sql = QStringLiteral("update gen_plan_ressource set show_info_reservation_res = 0 where num_plan_res = :P0");
        values = {record};
    } else if (kind == QLatin1String("PLAN")) {
        question = QStringLiteral("Souhaitez-vous réellement retirer ce rendez-vous de vos alertes ?");
        sql = QStringLiteral("update gen_planning set alerte_plan = 0 where num_plan = :P0");
        values = {record};
    } else if (kind == QLatin1String("INV")) {
        question = QStringLiteral("Souhaitez-vous réellement retirer cette invitation de vos alertes ? \r\n\r\n(Ceci "
                                  "n'impactera pas l'état de votre participation)");
        // Only the alert flag changes; accept_invit keeps the answer given.
        sql = QStringLiteral("update gen_planning_invit set no_alerte_invit = 1 "
                             "where num_plan_invit = :P0 and num_cons_invit = :P1");
        values = {record, number(ItemSelected, LAdviser)};
    } else {
        // Invoices and reservation requests end here, before any question is asked.
        return;
    }
    // Declining leaves the selection and the detail pane unchanged, as no reload follows.
    if (!ui::messages().confirm(question))
        return;
    runStatement(sql, values);
    reload();
}

// Opens what lies behind the selected alert. Contact sheets and invoices go through the form
// factory; deadlines, planning elements, requests and invitations go through the main window and
// do nothing without one. Reservations (RES) have no branch: their button is hidden, but choosing
// the row still calls this method, which then opens nothing.
void TFAM039A::btGererClick()
{
    if (ItemSelected.isEmpty())
        return;
    TMainWindowInterface* main = TFormEnvironment::current().mainWindow;
    const QString kind = ItemSelected.value(LKind);
    const QString record = ItemSelected.value(LRecord);
    const int n = record.toInt();
    if (kind == QLatin1String("ECH")) {
        if (main)
            main->CreateUAM024F(n, nullptr, record, -1);
    } else if (kind == QLatin1String("TEL")) {
        TFormFactory::instance().CreateDetData(QStringLiteral("TFAM016B"), n, QStringLiteral("NUM_APPEL_TEL"), nullptr,
                                               QStringLiteral("AM016B"), QStringLiteral("Contact N°") + record, 95,
                                               true, true, 0, QString());
    } else if (kind == QLatin1String("PLAN")) {
        if (main)
            main->ShowOnPLanning(n);
    } else if (kind == QLatin1String("DEM")) {
        if (main)
            main->ShowONRessource(n);
    } else if (kind == QLatin1String("FAC")) {
        TFormFactory::instance().CreateDetData(QStringLiteral("TFAM002B"), n, QStringLiteral("NUM_COM"), nullptr,
                                               QStringLiteral("AM002B"), QStringLiteral("AM002-B:Fac. N°") + record,
                                               146, true, true, 0, QString());
    } else if (kind == QLatin1String("INV")) {
        // The adviser goes along with the plan number because an invitation is identified by the
        // pair.
        if (main)
            main->ShowDispoInvitPlanning(n, number(ItemSelected, LAdviser));
    }
}

// Uses RefreshListAlertes and not reload(), so opening the window does not make the main window
// load its alerts again.
void TFAM039A::FormShow()
{
    TFMainMDI::FormShow();
    RefreshListAlertes();
}

// Keeps the detail pane at half the form's height, and the list, the only stretching item of the
// layout, takes what the toolbar leaves. A height of 501 gives 250.5, rounded to 251. The base
// class runs first so that its own handling of the resize comes before panForm is measured.
void TFAM039A::resizeEvent(QResizeEvent* event)
{
    TFMainMDI::resizeEvent(event);
    panDetail->setFixedHeight(qRound(panForm->height() / 2.0));
}
