/*
 * Fills a two-level list with a contact's or a dossier's elements, one group per TYPE_PA value.
 * SetIndiv or SetSuivi chooses the SQL and its parameters; LoadBureau then reruns the query and
 * rebuilds the list from nothing. The refresh and details buttons, the extended-view box and the
 * ticking of an element all lead back to LoadBureau. Each element carries its number and type in
 * hidden columns, from which a double click decides what to open. Two flags steer this: one marks
 * a dossier desk, the other mutes tick signals during a load.
 */
#include "modules/contacts/UFrmBureau.h"

#include "core/framework/Session.h"
#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormFactory.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UMainWindowInterface.h"
#include "platform/db/dataset_format.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/component_list.h"
#include "platform/ui/grouped_list.h"
#include "platform/ui/menu_images.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

ui::ComponentList& unlisted()
{
    static ui::ComponentList list;
    return list;
}

// Every query reads the live contacts' rows only and, of the private ones,
// those of the current user.
const QStringList kHead{QStringLiteral("select *"), QStringLiteral("from V_GEN_BUREAU"),
                        QStringLiteral("where SEQ_INDIV_PA = 0"),
                        QStringLiteral("and (PRIVEE_PA = 0 or (PRIVEE_PA = 1 and NUM_CONS_PA = :pNUM_CONS))")};
// TYPE_PA has to stay the first sort key: LoadBureau starts a group whenever the type changes from
// one row to the next, so unsorted rows would give several groups of the same kind.
const QString kOrder = QStringLiteral("order by TYPE_PA, DEBUT_PA desc");

// Adds to the contact's own elements those of the contacts linked to it in V_LIA_INDIV_INDIV2. The
// parameter pNUM_INDIV stands twice in the text and is set once, by name.
QStringList extendedQuery()
{
    return kHead
        + QStringList{QStringLiteral("and (NUM_INDIV_PA = :pNUM_INDIV"),
                      QStringLiteral("  or NUM_INDIV_PA in (select NUM_INDIV2 from V_LIA_INDIV_INDIV2"),
                      QStringLiteral("    where NUM_INDIV1 = :pNUM_INDIV and SEQ_INDIV1 = 0))"), kOrder};
}

QStringList simpleQuery()
{
    return kHead + QStringList{QStringLiteral("and NUM_INDIV_PA = :pNUM_INDIV"), kOrder};
}

// Selects by dossier number whatever the contact, so pNUM_SUIV replaces pNUM_INDIV; the conditions
// of kHead still apply, and pNUM_CONS must be set here too.
QStringList dossierQuery()
{
    return kHead + QStringList{QStringLiteral("and NUM_SUIV_PA = :pNUM_SUIV"), kOrder};
}

constexpr int kGroupHeight = 34;
constexpr int kKindRole = Qt::UserRole;

QToolButton* toolButton(QWidget* parent, const QString& name, const QString& text, const QString& hint, int image)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    // An empty hint falls back on the caption, as for the collapse and expand buttons.
    button->setToolTip(hint.isEmpty() ? text : hint);
    button->setIcon(ui::MenuImages::instance().icon(image));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TFrmBureau::TFrmBureau(QWidget* parent, db::Database* database) : QFrame(parent)
{
    setObjectName(QStringLiteral("FrmBureau"));
    const TFormKit kit(this, unlisted(), database ? database : TFormKit::runDatabase());
    trPlanning = kit.transaction(QStringLiteral("trPlanning"));
    QPlanning = kit.query(QStringLiteral("QPlanning"), trPlanning);
    QPlanning->setReadOnly(true);
    // Matches the extended-view box, which starts ticked. The parameters are not set yet: SetIndiv
    // or SetSuivi must run before the first load.
    QPlanning->setSql(extendedQuery());

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    btRefresh =
        toolButton(this, QStringLiteral("btRefresh"), QStringLiteral("Actualiser"), QStringLiteral("Rafraichir"), 35);
    btDetails = toolButton(this, QStringLiteral("btDetails"), QStringLiteral("Détails"), QStringLiteral("Détail"), 96);
    btDetails->setCheckable(true);
    btCollapse = toolButton(this, QStringLiteral("btCollapse"), QStringLiteral("Tous contracter"), QString(), 148);
    btExpand = toolButton(this, QStringLiteral("btExpand"), QStringLiteral("Tous déplier"), QString(), 39);
    chkExtended = new QCheckBox(QStringLiteral("Vue étendue"), this);
    chkExtended->setObjectName(QStringLiteral("chkExtended"));
    // Ticked before its toggled signal is connected below; in the other order, building the frame
    // would already run a load with no contact chosen.
    chkExtended->setChecked(true);
    for (QWidget* part :
         {static_cast<QWidget*>(btRefresh), static_cast<QWidget*>(btDetails), static_cast<QWidget*>(btCollapse),
          static_cast<QWidget*>(btExpand), static_cast<QWidget*>(chkExtended)})
        bar->addWidget(part);
    bar->addStretch();

    lstPlan = new ui::GroupedList(this);
    lstPlan->setObjectName(QStringLiteral("lstPlan"));
    lstPlan->setColumns({QStringLiteral("Type"), QStringLiteral("Individu"), QStringLiteral("Suivi"),
                         QStringLiteral("Début"), QStringLiteral("Fin"), QStringLiteral("Durée"),
                         QStringLiteral("Action"), QStringLiteral("Agent"), QStringLiteral("Observation"),
                         QStringLiteral("Libellé"), QStringLiteral("N° RUO"), QStringLiteral("Type")});
    lstPlan->setGroupHeight(kGroupHeight);
    lstPlan->setPreviewColumn(Observation);
    lstPlan->setCheckBoxes(true);
    lstPlan->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstPlan->setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays visible when the list loses the focus.
    QPalette palette = lstPlan->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    lstPlan->setPalette(palette);
    lstPlan->setColumnWidth(Icon, 60);
    // Hidden, not left out: the double click reads Numero and Type from the element, and the
    // preview line takes its text from Observation.
    lstPlan->setColumnHidden(Observation, true);
    lstPlan->setColumnHidden(Numero, true);
    lstPlan->setColumnHidden(Type, true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(lstPlan);

    connect(btRefresh, &QToolButton::clicked, this, [this] { LoadBureau(); });
    // The new state of the button is not passed on: LoadBureau reads it at its end and shows or
    // hides the observation accordingly.
    connect(btDetails, &QToolButton::toggled, this, [this] { LoadBureau(); });
    connect(btCollapse, &QToolButton::clicked, lstPlan, &ui::GroupedList::collapseAllGroups);
    connect(btExpand, &QToolButton::clicked, lstPlan, &ui::GroupedList::expandAllGroups);
    connect(chkExtended, &QCheckBox::toggled, this, [this] {
        // On a dossier desk SetIndiv would replace the dossier query with a contact query, for
        // whatever number m_numIndiv holds.
        if (m_dossier)
            return;
        SetIndiv(m_numIndiv, true);
    });
    connect(lstPlan, &ui::GroupedList::itemChosen, this, [this](QTreeWidgetItem* item) { lstPlanDblClick(item); });
    // Ticking an element reloads the desk, after the click is over (the item goes with the reload).
    connect(lstPlan, &ui::GroupedList::itemChecked, this, [this](QTreeWidgetItem*, bool) {
        // Adding elements with check boxes can raise this signal too. Answering it during a load
        // would queue another load, which would fill the list again, and so on.
        if (m_filling)
            return;
        QMetaObject::invokeMethod(
            this, [this] { LoadBureau(); }, Qt::QueuedConnection);
    });
}

// LoadBureau leaves its read transaction open after filling the list, so the last one is ended
// here.
TFrmBureau::~TFrmBureau()
{
    if (trPlanning->active())
        trPlanning->commit();
}

// The comparison is exact, case included. A type missing from the table gets an empty caption and
// image -1, so its rows still show, under a group without caption or icon. A new kind needs an
// entry here and, if it is to open something, a case in openingOf.
TFrmBureau::Kind TFrmBureau::kindOf(const QString& type)
{
    static const struct {
        const char* type;
        const char* caption;
        int image;
    } kinds[] = {{"PLANNING", "Planning", 80}, {"APPEL", "Contact", 95},    {"COURRIER", "Courrier", 27},
                 {"EXPED", "Expéditeur", 144}, {"FACTURE", "Facture", 146}, {"TACHE", "Tâches", 60}};
    for (const auto& kind : kinds)
        if (type == QLatin1String(kind.type))
            return {QString::fromUtf8(kind.caption), kind.image};
    return {QString(), -1};
}

// COURRIER and EXPED share the mail window. TACHE has a caption in kindOf but no window, so it
// falls through to Nothing like an unknown type.
TFrmBureau::Opening TFrmBureau::openingOf(const QString& type)
{
    if (type == QLatin1String("PLANNING"))
        return Opening::Planning;
    if (type == QLatin1String("APPEL"))
        return Opening::Request;
    if (type == QLatin1String("COURRIER") || type == QLatin1String("EXPED"))
        return Opening::Mail;
    if (type == QLatin1String("FACTURE"))
        return Opening::Invoice;
    return Opening::Nothing;
}

QString TFrmBureau::durationText(const QVariant& hours)
{
    // A missing duration leaves the cell empty, whereas a duration of zero still goes through the
    // formatter.
    if (hours.isNull() || !hours.isValid())
        return QString();
    return db::ValueFormatter::formatNumber(hours, QStringLiteral("# ##0.00")) + QStringLiteral(" H");
}

// Closes the query before changing its text and leaves it closed; SetIndiv sets the parameters
// afterwards, and LoadBureau does the opening.
void TFrmBureau::setContactQuery()
{
    QPlanning->close();
    QPlanning->setSql(chkExtended->isChecked() ? extendedQuery() : simpleQuery());
}

// The number is kept so that the extended-view box can call this again for the same contact.
// Without AlsoOpen the query is only prepared, to be run later by OpenQuery or LoadBureau.
// m_loaded is not reset here, so on a desk already loaded OpenQuery does nothing and the old rows
// stay until LoadBureau is called.
void TFrmBureau::SetIndiv(int mNUM_INDIV, bool AlsoOpen)
{
    m_numIndiv = mNUM_INDIV;
    setContactQuery();
    QPlanning->setParam(QStringLiteral("pNUM_INDIV"), mNUM_INDIV);
    QPlanning->setParam(QStringLiteral("pNUM_CONS"), Session::current().userNumber);
    if (AlsoOpen)
        LoadBureau();
}

void TFrmBureau::SetSuivi(int mNUM_SUIVI, bool AlsoOpen)
{
    // Nothing sets this flag back to false: a frame that has shown a dossier keeps its
    // extended-view box hidden and inert.
    m_dossier = true;
    chkExtended->setVisible(false);
    QPlanning->close();
    QPlanning->setSql(dossierQuery());
    QPlanning->setParam(QStringLiteral("pNUM_SUIV"), mNUM_SUIVI);
    QPlanning->setParam(QStringLiteral("pNUM_CONS"), Session::current().userNumber);
    if (AlsoOpen)
        LoadBureau();
}

void TFrmBureau::OpenQuery()
{
    if (!m_loaded)
        LoadBureau();
}

void TFrmBureau::LoadBureau()
{
    const TFormKit::CursorOverride cursor(Qt::BusyCursor);
    // Lets pending repaints happen before the load holds up the thread. User input stays in the
    // queue, so a second click on the button cannot start a load inside this one.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (trPlanning->active())
        trPlanning->commit();

    // Its destructor clears the flag and ends the update however the function is left, including
    // when opening the query throws; otherwise the list would stay frozen and its ticks ignored.
    struct PaintingSuspended {
        ui::GroupedList* list;
        bool* filling;
        ~PaintingSuspended()
        {
            *filling = false;
            list->endUpdate();
        }
    } suspended{lstPlan, &m_filling};
    m_filling = true;
    lstPlan->beginUpdate();
    // The old rows go first: switching the preview walks every row.
    lstPlan->clear();
    lstPlan->setPreviewVisible(false);

    QPlanning->close();
    QPlanning->open();
    QPlanning->fetchAll();
    // The groups are filled away from the list and put in at once: an
    // element added to a group the list holds costs the list's bookkeeping
    // for every row.
    QList<QTreeWidgetItem*> groups;
    QTreeWidgetItem* group = nullptr;
    QString previous;
    // The fields are looked up by name once, after the opening, and the pointers then serve for
    // every row.
    const auto field = [this](const char* name) { return QPlanning->fieldByName(QLatin1String(name)); };
    db::Field* const fType = field("TYPE_PA");
    db::Field* const fNom = field("NOM_INDIV_PA");
    db::Field* const fPnom = field("PNOM_INDIV_PA");
    db::Field* const fSuivi = field("SUIVI_PA");
    db::Field* const fDebut = field("DEBUT_PA");
    db::Field* const fFin = field("FIN_PA");
    db::Field* const fTps = field("TPS_PA");
    db::Field* const fAction = field("ACTION_PA");
    db::Field* const fAgent = field("CONSEILLER_PA");
    db::Field* const fObservation = field("OBSERVATION_PA");
    db::Field* const fLibelle = field("LIBELLE_PA");
    db::Field* const fNumero = field("NUM_PA");
    const auto dateTime = [](const db::Field* value) {
        return value->isNull() ? QString()
                               : QLocale::c().toString(value->asDateTime(), QStringLiteral("dd/MM/yyyy hh:mm"));
    };
    QIcon icon; // the current group's kind's, made once per group
    for (QPlanning->first(); !QPlanning->eof(); QPlanning->next()) {
        const QString type = fType->asString();
        const Kind kind = kindOf(type);
        // The test on group is needed for the first row: an empty type equals the initial
        // previous, and the row would have no group to go into. For the types APPEL, APPEL,
        // FACTURE the loop makes two groups, with two elements and one.
        if (!group || type != previous) {
            group = lstPlan->addGroup(kind.caption);
            // addGroup puts the group into the list, and this takes it straight out again. From
            // here until addTopLevelItems the groups belong to no tree, and the groups list is
            // what keeps track of them.
            lstPlan->takeTopLevelItem(lstPlan->indexOfTopLevelItem(group));
            groups << group;
            previous = type;
            icon = kind.image >= 0 ? ui::MenuImages::instance().icon(kind.image) : QIcon();
        }
        // The icon column's text is the kind's image number, as the list's
        // twelve texts go; the picture stands over it.
        QStringList texts(ColumnCount);
        texts[Individu] = fNom->asString() + u' ' + fPnom->asString();
        texts[Suivi] = fSuivi->asString();
        texts[Debut] = dateTime(fDebut);
        texts[Fin] = dateTime(fFin);
        texts[Duree] = durationText(fTps->value());
        texts[Action] = fAction->asString();
        texts[Agent] = fAgent->asString();
        texts[Observation] = fObservation->asString();
        texts[Libelle] = fLibelle->asString();
        texts[Numero] = fNumero->asString();
        texts[Type] = type;
        QTreeWidgetItem* item = lstPlan->addItem(group, texts, icon);
        item->setData(Icon, kKindRole, kind.image);
        item->setTextAlignment(Duree, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Hands the groups back to the list, which owns them again. This must come before the
    // expanding, since an item's expanded state is held by the tree it belongs to.
    lstPlan->addTopLevelItems(groups);
    lstPlan->expandAllGroups();
    // The preview reads the observation (each element took it as it was
    // added, the list pointing there from the start); with "Détails" down
    // both the column and the blue line under each element show.
    const bool details = btDetails->isChecked();
    if (details)
        lstPlan->setPreviewVisible(true);
    lstPlan->setColumnHidden(Observation, !details);
    lstPlan->setColumnHidden(Numero, true);
    lstPlan->setColumnHidden(Type, true);
    // Set last, so a first load that fails midway leaves it false and the next OpenQuery tries
    // again.
    m_loaded = true;
}

void TFrmBureau::lstPlanDblClick(QTreeWidgetItem* item)
{
    // Groups are not elements and have nothing to open; an element without a type is ignored as
    // well.
    if (!item || ui::GroupedList::isGroup(item) || item->text(Type).isEmpty())
        return;
    const TFormKit::CursorOverride cursor;
    const int number = item->text(Numero).toInt();
    const QString text = QString::number(number);
    switch (openingOf(item->text(Type))) {
    case Opening::Planning:
        // Planning and mail go through the main window and are skipped when there is none, while
        // the request and the invoice go through the form factory.
        if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
            main->ShowOnPLanning(number);
        break;
    case Opening::Request:
        // The key field named here must be the one that holds NUM_PA for this kind. The image 95
        // repeats the one kindOf gives to APPEL, as 146 below does for FACTURE, so a change there
        // has to be made here too.
        TFormFactory::instance().CreateDetData(QStringLiteral("TFAM016B"), number, QStringLiteral("NUM_APPEL_TEL"),
                                               nullptr, QStringLiteral("AM016B"), QStringLiteral("Contact N°") + text,
                                               95, true, true, 0, QString());
        break;
    case Opening::Mail:
        if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow)
            main->CreateUAM006B(number, nullptr, QStringLiteral("Courrier N°") + text, QString(), 960001);
        break;
    case Opening::Invoice:
        TFormFactory::instance().CreateDetData(QStringLiteral("TFAM002B"), number, QStringLiteral("NUM_COM"), nullptr,
                                               QStringLiteral("AM002B"), QStringLiteral("Facture N°") + text, 146, true,
                                               true, 0, QString());
        break;
    case Opening::Nothing: break;
    }
}
