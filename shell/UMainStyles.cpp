/*
 * Turns a style number into a look for the whole application and keeps the style button and the
 * main window's own stylers in step with it. Two constant tables drive it: one gives the caption
 * and look of a number, the other the number of a menu action. The constructor wires those actions
 * to SetRUOStyle, which stores the choice, attaches the stylers through link(), applies the scheme
 * and then adjusts the main window. Number 2 goes on to SetRUOClassicStyle, which lays a custom
 * flat look over the scheme. The application style comes from GlobalData and can be null, so it is
 * tested before use.
 */
#include "shell/UMainStyles.h"

#include "core/framework/UGlobalData.h"
#include "shell/UGGStyle.h"
#include "shell/UMainActions.h"
#include "shell/UMainRUO.h"
#include "shell/UMainRibbon.h"

#include "platform/ui/app_style.h"
#include "platform/ui/form_styler.h"
#include "platform/ui/mdi_tab_set.h"
#include "platform/ui/navigation_pane.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/style_looks.h"

#include <QAction>
#include <QApplication>
#include <QToolButton>

namespace {

struct StyleEntry {
    int number;
    const char* caption;
    ui::Look look;
};

// The numbers are stored as a user option, so a number in use must keep its meaning. Numbers 1 and
// 2 share a look; they differ in caption and in the extra step SetRUOStyle takes for 2. The
// doubled && in caption 12 shows as one & on a Qt button, where a single & would mark a shortcut
// key.
const StyleEntry kStyles[] = {
    {1, "Classique XP", ui::Look::WindowsXP},
    {2, "Classique", ui::Look::WindowsXP},
    {3, "2003 Bleu", ui::Look::Office2003Blue},
    {4, "2003 Olive", ui::Look::Office2003Olive},
    {5, "2003 Silver", ui::Look::Office2003Silver},
    {6, "2003 Classic", ui::Look::Office2003Classic},
    {7, "2007 Luna", ui::Look::Office2007Luna},
    {8, "2007 Obsidian", ui::Look::Office2007Obsidian},
    {9, "2007 Silver", ui::Look::Office2007Silver},
    {10, "Vista", ui::Look::WindowsVista},
    {11, "Seven", ui::Look::Windows7},
    {12, "GO-Global && Terminal Server", ui::Look::Terminal},
    {13, "2010 Noir", ui::Look::Office2010Black},
    {14, "2010 Bleu", ui::Look::Office2010Blue},
    {15, "2010 Silver", ui::Look::Office2010Silver},
};

struct StyleAction {
    const char* action;
    int number;
};

const StyleAction kStyleActions[] = {
    {"acStyleXP", 1},
    {"acStyleClassic", 2},
    {"acStyleGG", 12},
    {"acStyleOfficeblue", 3},
    {"acStyleOfficeOlive", 4},
    {"acStyleOfficeSilver", 5},
    {"acStyleOfficeClassic", 6},
    {"acStyleOfficeLuna", 7},
    {"acStyleOfficeObsidian", 8},
    {"acStyleOffice07Silver", 9},
    {"acStyle2010Black", 13},
    {"acStyle2010Blue", 14},
    {"acStyle2010Silver", 15},
    {"acStyleVista", 10},
    {"acStyleSeven", 11},
    {"acStyleMetro", 16},
};

const StyleEntry* entryOf(int numStyle)
{
    for (const StyleEntry& entry : kStyles)
        if (entry.number == numStyle)
            return &entry;
    return nullptr;
}

// The hourglass while the look changes, the default cursor again however it ends.
class WaitCursor {
public:
    WaitCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Lets the cursor change show before the work starts; user input is held back, so no
        // second style choice can come in here.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

TMainStyles::TMainStyles(TFMainRUO& main, TMainRibbon& ribbon, TMainActions& actions)
    : m_main(main),
      m_ribbon(ribbon),
      m_formStyle(new ui::FormStyler(nullptr, &main))
{
    m_formStyle->setObjectName(QStringLiteral("FormStyle"));
    for (const StyleAction& entry : kStyleActions) {
        QAction* action = actions.action(QString::fromLatin1(entry.action));
        if (!action)
            continue;
        action->setProperty("category", QStringLiteral("Style"));
        const int number = entry.number;
        // The main window is the context object, so the connection ends with it. The lambda keeps
        // a bare this: the TMainStyles object must live as long as the actions can fire.
        QObject::connect(action, &QAction::triggered, &main, [this, number] { SetRUOStyle(number, true); });
    }
}

QString TMainStyles::captionOf(int numStyle)
{
    const StyleEntry* entry = entryOf(numStyle);
    return entry ? QString::fromUtf8(entry->caption) : QString();
}

std::optional<ui::Look> TMainStyles::lookOf(int numStyle)
{
    const StyleEntry* entry = entryOf(numStyle);
    if (!entry)
        return std::nullopt;
    return entry->look;
}

int TMainStyles::numberOfAction(const QString& action)
{
    for (const StyleAction& entry : kStyleActions)
        if (action == QLatin1String(entry.action))
            return entry.number;
    return 0;
}

ui::AppStyle* TMainStyles::appStyle() const
{
    return GlobalData ? GlobalData->AppStyle : nullptr;
}

void TMainStyles::link()
{
    // Makes repeated calls harmless. It also returns while there is no application style at all,
    // since both sides are then null, so the parts are attached only once there is a style to
    // follow.
    if (m_formStyle->appStyle() == appStyle())
        return;
    m_formStyle->part(ui::Styler::Part::Pager)->attach(m_main.MainPager);
    m_formStyle->part(ui::Styler::Part::TabSet)->attach(m_main.MDITabSet());
    m_formStyle->part(ui::Styler::Part::Bar)->attach(m_main.PanLeft);
    m_formStyle->setAppStyle(appStyle());
}

void TMainStyles::SetRUOStyle(int numStyle, bool EnregStyle)
{
    WaitCursor wait;
    if (EnregStyle && GlobalData)
        GlobalData->SetOptionSTR(QStringLiteral("OPT_STYLE_CONS"), QString::number(numStyle));
    // Number 16 is stored as the option but stops here: the look, m_current and the button caption
    // stay as they were.
    if (numStyle == kNoLook)
        return;
    link();
    const std::optional<ui::Look> look = lookOf(numStyle);
    // m_current changes only when a look is really applied, so it does not follow a number that is
    // out of the table.
    if (look && appStyle()) {
        m_current = numStyle;
        appStyle()->setScheme(ui::StyleLooks::scheme(*look));
        appStyle()->applyToApplication();
        if (numStyle == kClassic)
            SetRUOClassicStyle();
    }
    m_main.AdjustTopPanel();
    if (QToolButton* button = m_ribbon.button(QStringLiteral("btStyle")))
        button->setText(captionOf(numStyle));
    if (m_formStyle->part(ui::Styler::Part::Panel)->isActive()) {
        QPalette palette = m_main.palette();
        palette.setColor(QPalette::Window,
                         m_formStyle->part(ui::Styler::Part::Panel)->colours(ui::ControlKind::Panel).border);
        m_main.setPalette(palette);
    }
}

void TMainStyles::SetRUOClassicStyle()
{
    ui::AppStyle* style = appStyle();
    if (!style)
        return;
    TGGStyle& look = TGGStyle::instance();
    // The look is handed over as a function returning the shared instance, and before custom mode
    // is switched on, so that the mode has a look to draw with.
    style->setCustomLook([]() -> ui::CustomLook& { return TGGStyle::instance(); });
    link();
    // Every linked form and frame is dressed by the flat look from here on.
    style->setCustomMode(true);
    m_formStyle->setCustom(true);
    // The parts get their flat look after link() has attached them to their widgets; the refresh
    // comes last, once all four are set.
    look.GG_AssignStylerBar(*m_formStyle->part(ui::Styler::Part::Bar));
    look.GG_AssignStylerTabSet(*m_formStyle->part(ui::Styler::Part::TabSet));
    look.GG_AssignStylerPager(*m_formStyle->part(ui::Styler::Part::Pager));
    look.GG_AssignStylerPanel(*m_formStyle->part(ui::Styler::Part::Panel));
    m_formStyle->refresh();
    m_main.PanTop->update();
    m_main.PanTopLeft->update();
}
