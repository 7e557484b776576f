/*
 * Takes a window through its start-up and runs the name search of its person lookups. The
 * constructor makes only the font and the stylers; FormCreate later dresses the listed components,
 * adds the grid hints and reads the report settings, and showEvent calls it before FormShow. The
 * search keeps its state in the lookup query: tag 1 means the name SQL is loaded, tag 0 that the
 * next key may load it. ParamsLookup carries the parameter name from the original SQL to the one
 * rebuilt at close-up.
 */
#include "core/framework/URuoForm.h"

#include "core/framework/UFormEnvironment.h"
#include "core/framework/UFormKit.h"
#include "core/framework/UGlobalData.h"
#include "core/framework/UListSearchBuilder.h"
#include "core/framework/UMainWindowInterface.h"
#include "grid/BMDBGrid.h"
#include "platform/db/query.h"
#include "platform/ui/app_style.h"
#include "platform/ui/db_lookup_combo_box.h"
#include "platform/ui/form_styler.h"
#include "platform/ui/menu_images.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Null covers both a sender that is no lookup combo and a combo whose list is not a db::Query, so
// callers need a single test.
db::Query* lookupQueryOf(QObject* sender)
{
    auto* combo = qobject_cast<ui::DBLookupComboBox*>(sender);
    return combo ? qobject_cast<db::Query*>(combo->listDataSet()) : nullptr;
}

void addGridHint(TBMDBGrid* grid)
{
    auto* hint = new QLabel(TRUOForm::gridHintText(), grid);
    // AssoStylerSubComp searches for a label of this name; if the two differed, a repeated walk
    // would add a second hint.
    hint->setObjectName(QStringLiteral("gridHint"));
    QFont font = hint->font();
    font.setPointSize(7);
    hint->setFont(font);
    hint->setAutoFillBackground(true);
    hint->setStyleSheet(QStringLiteral("color: white; background-color: rgb(128,128,128);"));
    hint->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    auto* layout = qobject_cast<QVBoxLayout*>(grid->layout());
    if (!layout) {
        layout = new QVBoxLayout(grid);
        layout->setContentsMargins(0, 0, 0, 0);
        // The stretch takes the free height, which pushes the hint to the bottom edge of the grid.
        layout->addStretch();
    }
    layout->addWidget(hint);
}

// The plain containers a window is laid out with; their own look is the panel styler's.
bool isPanel(const QObject* component)
{
    // The exact class is compared, because a cast to QWidget would accept grids and buttons too.
    // TRUOFrame, which has its own meta-object, is therefore no panel.
    const QMetaObject* kind = component->metaObject();
    return kind == &QWidget::staticMetaObject || kind == &QFrame::staticMetaObject;
}

// The styler a component takes, or none.
ui::Styler* stylerFor(QObject* component, ui::FormStyler& stylers)
{
    if (isPanel(component)) {
        // A panel named exactly PanForm, or tagged 1, keeps its own look.
        if (component->objectName() == QLatin1String("PanForm") || ui::ComponentList::tagOf(component) == 1)
            return nullptr;
        return stylers.part(ui::Styler::Part::Panel);
    }
    if (qobject_cast<QToolBar*>(component))
        return stylers.part(ui::Styler::Part::Bar);
    if (qobject_cast<QTabWidget*>(component))
        return stylers.part(ui::Styler::Part::Pager);
    if (qobject_cast<QTabBar*>(component))
        return stylers.part(ui::Styler::Part::TabSet);
    return nullptr;
}

} // namespace

// While this constructor runs, metaObject() is still that of TRUOForm and the component list is
// empty, so the steps that need either wait for FormCreate.
TRUOForm::TRUOForm(QWidget* parent) : QDialog(parent)
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    StylerRUOForm = new ui::FormStyler(this, this);
    StylerRUOForm->setObjectName(QStringLiteral("StylerRUOForm"));
    StylerPanel = StylerRUOForm->part(ui::Styler::Part::Panel);
    StylerBar = StylerRUOForm->part(ui::Styler::Part::Bar);
    StylerPager = StylerRUOForm->part(ui::Styler::Part::Pager);
    StylerTabSet = StylerRUOForm->part(ui::Styler::Part::TabSet);
    StylerPanelButton = StylerRUOForm->part(ui::Styler::Part::PanelButton);
}

TRUOForm::~TRUOForm() = default;

void TRUOForm::SetParam(const QString&, const QString&, int, bool, bool) {}

QString TRUOForm::gridHintText()
{
    return QStringLiteral("\"\u2193\" pour ajouter une ligne et \"CTRL + Suppr\" pour supprimer");
}

void TRUOForm::FormCreate()
{
    if (m_created)
        return;
    // Set before the steps below, so that a call coming back from inside them, such as a showing
    // of the window, does not run them twice.
    m_created = true;
    // In the custom mode the link lets the custom look dress the parts at once.
    if (GlobalData)
        StylerRUOForm->setAppStyle(GlobalData->AppStyle);
    // The login dialog keeps its components as designed.
    if (objectName() != QStringLiteral("FAM012A"))
        AssoStylerSubComp(m_components);
    // Replaces a keyword given through setHelpKeyword before creation.
    m_helpKeyword = formClassName();
    ui::MenuImages::instance().apply(this);
    // Without a main window the five settings stay empty, whatever they held before.
    ReportPath.clear();
    ParamName.clear();
    ParamFieldName.clear();
    ParamName2.clear();
    ParamFieldName2.clear();
    if (TMainWindowInterface* main = TFormEnvironment::current().mainWindow) {
        main->ShowRuoForm(this, formClassName());
        const TMainWindowInterface::EtatPath path = main->getEtatPath(formClassName());
        ReportPath = path.ReportPath;
        ParamName = path.ParamName;
        ParamFieldName = path.ParamFieldName;
        ParamName2 = path.ParamName2;
        ParamFieldName2 = path.ParamFieldName2;
    }
}

TMainWindowInterface::EtatPath TRUOForm::reportSettings() const
{
    // Filled by position: the order must stay that of the fields of EtatPath.
    return {ReportPath, ParamName, ParamFieldName, ParamName2, ParamFieldName2};
}

void TRUOForm::applyStylers(ui::ComponentList& components, ui::FormStyler& stylers)
{
    components.walk([&stylers](QObject* component) {
        // The static cast holds because stylerFor returns a styler for widget classes only; a kind
        // added there must be a QWidget too.
        if (ui::Styler* styler = stylerFor(component, stylers))
            styler->attach(static_cast<QWidget*>(component));
    });
}

void TRUOForm::AssoStylerSubComp(ui::ComponentList& components)
{
    applyStylers(components, *StylerRUOForm);
    components.walk([](QObject* component) {
        auto* grid = qobject_cast<TBMDBGrid*>(component);
        if (!grid || grid->Options().contains(dgFooters) || grid->findChild<QLabel*>(QStringLiteral("gridHint")))
            return;
        // A grid whose rows are fixed (it refuses inserts and deletes) offers neither.
        if (grid->property(TRUOForm::RowsFixedProperty).toBool())
            return;
        // The update object is taken as the sign that rows can be written back; a grid on another
        // data set gets no hint.
        auto* query = qobject_cast<db::Query*>(grid->DataSet());
        if (query && query->updateObject())
            addGridHint(grid);
    });
}

void TRUOForm::showEvent(QShowEvent* event)
{
    FormCreate();
    QDialog::showEvent(event);
    // Kept apart from m_created, since FormCreate may have run well before the first showing.
    // Hiding and showing the window again does not repeat FormShow.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TRUOForm::ListIndivKeyPress(QObject* sender, QChar key)
{
    db::Query* lookup = lookupQueryOf(sender);
    // With tag 1 the list already holds the names found for the first key, and further keys are
    // left to the combo until ListIndivCloseUp resets the tag.
    if (!lookup || key.isNull() || lookup->tag() == 1)
        return;
    {
        TFormKit::CursorOverride wait;
        // The name SQL below has no parameter, so the name is saved now for ListIndivCloseUp.
        if (lookup->paramCount() > 0)
            ParamsLookup = lookup->paramName(0);
        lookup->close();
        lookup->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                                   QStringLiteral("where UPPER(NOM_ADR) like UPPER(")
                                       + TListSearchBuilder::quoteLiteral(QString(key) + u'%') + u')',
                                   QStringLiteral("order by NOM_ADR")});
        lookup->open();
        // Set before the key is sent again below: should that event lead back here, the tag test
        // stops it.
        lookup->setTag(1);
    }
    // The combo's own incremental search receives the key once more.
    const QChar upper = key.toUpper();
    // For digits and unaccented letters the Qt key code equals the upper-case character code: "d"
    // goes out as code 68, Qt::Key_D, with its text still "d".
    const bool plain = (upper >= u'0' && upper <= u'9') || (upper >= u'A' && upper <= u'Z');
    const int code = plain ? upper.unicode() : int(Qt::Key_0);
    if (QWidget* target = QApplication::focusWidget()) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, plain ? QString(key) : QStringLiteral("0"));
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, plain ? QString(key) : QStringLiteral("0"));
        QApplication::sendEvent(target, &press);
        QApplication::sendEvent(target, &release);
    }
}

void TRUOForm::ListIndivCloseUp(QObject* sender)
{
    db::Query* lookup = lookupQueryOf(sender);
    if (!lookup)
        return;
    TFormKit::CursorOverride wait;
    // After a name search the SQL has no parameter and the saved name is kept; otherwise it is
    // read from the SQL still in place. A name P1 gives "where num_adr = :P1".
    if (lookup->paramCount() > 0)
        ParamsLookup = lookup->paramName(0);
    lookup->setTag(0);
    lookup->close();
    lookup->setSql(QStringList{QStringLiteral("select *"), QStringLiteral("from V_GEN_ADRESSE"),
                               QStringLiteral("where num_adr = :") + ParamsLookup, QStringLiteral("order by NOM_ADR")});
    lookup->open();
}
