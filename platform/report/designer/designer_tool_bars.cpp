/*
 * Builds four tool bars in a main window and ties their controls to the selected objects of a
 * report document. Data goes both ways: a control on the text or frame bar calls change(), which
 * hands one edit for the selected objects to the document, and the document's signals call
 * showCurrent(), which writes the first selected object's values back into the controls. m_showing
 * is set during that write-back so that the combo boxes do not answer it with new edits. The
 * standard bar borrows its commands from DesignerActions, and its zoom box exchanges values with
 * the designer instead of the document.
 */
#include "platform/report/designer/designer_tool_bars.h"

#include "platform/report/designer/designer.h"
#include "platform/report/designer/designer_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

namespace report {

namespace {

// A small picture of a word or a sign: the tool bars need no image files.
QIcon signIcon(const QString& sign, const QFont& font = QFont())
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont drawn = font;
    // Longer signs need smaller letters to fit the square: "New" has three characters and is drawn
    // at 8 pixels, while "|≡" has two and is drawn at 13.
    drawn.setPixelSize(sign.size() > 2 ? 8 : 13);
    painter.setFont(drawn);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, sign);
    return QIcon(pixmap);
}

// Takes a bit mask of ReportFrame sides. A pale dotted square stands for the object, and each side
// in the mask is drawn over it as a dark line, so a toggle for one side shows one line and
// ReportFrame::All shows the whole frame.
QIcon lineIcon(int sides)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(QColor(190, 190, 190), 1, Qt::DotLine));
    painter.drawRect(4, 4, 12, 12);
    painter.setPen(QPen(QColor(20, 20, 20), 2));
    if (sides & ReportFrame::Left)
        painter.drawLine(4, 4, 4, 16);
    if (sides & ReportFrame::Top)
        painter.drawLine(4, 4, 16, 4);
    if (sides & ReportFrame::Right)
        painter.drawLine(16, 4, 16, 16);
    if (sides & ReportFrame::Bottom)
        painter.drawLine(4, 16, 16, 16);
    return QIcon(pixmap);
}

// The name becomes the action's object name, by which showCurrent() finds the toggle again. The
// tip serves as both text and tooltip. The strings are UTF-8 and have to be read with fromUtf8().
struct AlignChoice {
    const char* name;
    const char* sign;
    const char* tip;
};

// The rows are matched by position with horizontalValues in buildText() and horizontalOrder in
// showCurrent(). A row moved here must move in both of those, or a button would set or show
// another alignment.
const AlignChoice kHorizontalChoices[] = {
    {"Align Left", "|≡", "Aligner à gauche"},
    {"Align Center", "≡", "Centrer"},
    {"Align Right", "≡|", "Aligner à droite"},
    {"Justify", "☰", "Justifier"},
};
// Tied by position to verticalValues and verticalOrder in the same way.
const AlignChoice kVerticalChoices[] = {
    {"Align Top", "‾", "Aligner en haut"},
    {"Align Middle", "–", "Centrer verticalement"},
    {"Align Bottom", "_", "Aligner en bas"},
};

// Here the value sits in the row itself, so the order of kFrameSides decides only the order of the
// buttons.
struct FrameSide {
    const char* name;
    int side;
    const char* tip;
};
const FrameSide kFrameSides[] = {
    {"Left Line", ReportFrame::Left, "Trait à gauche"},
    {"Top Line", ReportFrame::Top, "Trait en haut"},
    {"Right Line", ReportFrame::Right, "Trait à droite"},
    {"Bottom Line", ReportFrame::Bottom, "Trait en bas"},
};

// The name is used three times: as object name, text and tooltip.
struct AlignmentCommand {
    const char* name;
    Alignment alignment;
    const char* sign;
};
const AlignmentCommand kAlignmentCommands[] = {
    {"Align Lefts", Alignment::Lefts, "|◧"},
    {"Align Horizontal Centres", Alignment::HorizontalCentres, "◫"},
    {"Align Rights", Alignment::Rights, "◨|"},
    {"Align Tops", Alignment::Tops, "⬒"},
    {"Align Vertical Centres", Alignment::VerticalCentres, "⊟"},
    {"Align Bottoms", Alignment::Bottoms, "⬓"},
    {"Space Horizontally", Alignment::EqualHorizontalSpacing, "↔"},
    {"Space Vertically", Alignment::EqualVerticalSpacing, "↕"},
    {"Same Width", Alignment::SameWidth, "⇔"},
    {"Same Height", Alignment::SameHeight, "⇕"},
};

// Two sheets, one over the other (copy), or a sheet on a board (paste): the
// style has no pictures for the clipboard.
QIcon sheetsIcon(bool paste)
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(40, 40, 40));
    if (paste) {
        painter.setBrush(QColor(190, 150, 90));
        painter.drawRect(3, 3, 12, 15);
        painter.setBrush(QColor(120, 120, 120));
        painter.drawRect(6, 1, 6, 3);
    } else {
        painter.setBrush(Qt::white);
        painter.drawRect(2, 2, 10, 12);
    }
    // The front sheet comes last in both pictures, so that it covers a corner of the sheet or
    // board already painted.
    painter.setBrush(Qt::white);
    painter.drawRect(7, 7, 10, 12);
    return QIcon(pixmap);
}

// Copy and Paste get a drawing and Cut gets scissors. Another command shows the first three
// letters of its name, so "Undo" becomes "Und".
QIcon editIcon(const QString& command)
{
    if (command == QLatin1String("Copy") || command == QLatin1String("Paste"))
        return sheetsIcon(command == QLatin1String("Paste"));
    return signIcon(command == QLatin1String("Cut") ? QStringLiteral("✂") : command.left(3));
}

// These lists are suggestions: their combo boxes are editable and also take values in between. The
// zoom steps are whole percentages.
const int kZoomSteps[] = {25, 50, 75, 100, 150, 200, 300, 400};
const double kFontSizes[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36, 48, 72};
const double kFrameWidths[] = {0.1, 0.5, 1, 1.5, 2, 3, 4, 5};

// Turns the designer's zoom factor into the text of the zoom box, rounded to a whole percentage:
// 0.666 gives "67%".
QString percent(double zoom)
{
    return QStringLiteral("%1%").arg(qRound(zoom * 100));
}

} // namespace

// The designer owns this object, while the window owns the bars, which are created with it as
// their parent.
DesignerToolBars::DesignerToolBars(Designer& designer, DesignerActions& actions, QMainWindow& window)
    : QObject(&designer),
      m_designer(designer),
      m_standard(new QToolBar(QStringLiteral("Standard"), &window)),
      m_text(new QToolBar(QStringLiteral("Text"), &window)),
      m_frame(new QToolBar(QStringLiteral("Frame"), &window)),
      m_alignment(new QToolBar(QStringLiteral("Alignment Palette"), &window))
{
    // The object name is what toolBar() searches by, and what QMainWindow uses to recognise a bar
    // when it saves and restores its layout. The action that shows or hides the bar gets the same
    // name.
    for (QToolBar* bar : all()) {
        bar->setObjectName(bar->windowTitle());
        bar->toggleViewAction()->setObjectName(bar->windowTitle());
        bar->setIconSize(QSize(20, 20));
    }
    window.addToolBar(Qt::TopToolBarArea, m_standard);
    window.addToolBar(Qt::TopToolBarArea, m_text);
    // The break starts a second row: Standard and Text stand above, Frame and Alignment Palette
    // below.
    window.addToolBarBreak(Qt::TopToolBarArea);
    window.addToolBar(Qt::TopToolBarArea, m_frame);
    window.addToolBar(Qt::TopToolBarArea, m_alignment);
    // The controls must exist before the signals are connected and showCurrent() runs, because it
    // uses the font, size and width boxes without testing them for null.
    buildStandard(actions);
    buildText();
    buildFrame();
    buildAlignment();

    DesignDocument& document = designer.document();
    // A new selection, an edited object and a reset template can each change what the first
    // selected object shows, so all three refresh the controls. An undo that reports objectChanged
    // is covered as well.
    connect(&document, &DesignDocument::selectionChanged, this, &DesignerToolBars::showCurrent);
    connect(&document, &DesignDocument::objectChanged, this, &DesignerToolBars::showCurrent);
    connect(&document, &DesignDocument::templateReset, this, &DesignerToolBars::showCurrent);
    connect(&designer, &Designer::zoomChanged, this, &DesignerToolBars::showZoom);
    // Sets the starting state, which is disabled controls on the text and frame bars if nothing is
    // selected yet.
    showCurrent();
}

QToolBar* DesignerToolBars::toolBar(const QString& name) const
{
    for (QToolBar* bar : all())
        if (bar->objectName() == name)
            return bar;
    return nullptr;
}

// Searches the bars in the order of all() and returns the first match, or null. The commands
// borrowed from DesignerActions are found too, since a bar lists the actions added to it whoever
// owns them.
QAction* DesignerToolBars::action(const QString& name) const
{
    for (QToolBar* bar : all())
        for (QAction* candidate : bar->actions())
            if (candidate->objectName() == name)
                return candidate;
    return nullptr;
}

QAction* DesignerToolBars::addToggle(QToolBar* bar, const QString& name, const QString& text, const QString& tip)
{
    QAction* action = addCommand(bar, name, text, tip);
    action->setCheckable(true);
    return action;
}

QAction* DesignerToolBars::addCommand(QToolBar* bar, const QString& name, const QString& text, const QString& tip)
{
    QAction* action = bar->addAction(text);
    action->setObjectName(name);
    action->setToolTip(tip);
    return action;
}

void DesignerToolBars::buildStandard(DesignerActions& actions)
{
    // A null entry stands for a separator.
    const char* const commands[] = {"New Report", "Open...", "Save", "Preview", nullptr, "Undo",
                                    "Redo",       nullptr,   "Cut",  "Copy",    "Paste"};
    for (const char* name : commands) {
        if (!name) {
            m_standard->addSeparator();
            continue;
        }
        // The bar shares the action itself, not a copy, so its enabled state and shortcut stay the
        // same wherever else it is used. Each name in the list must exist in DesignerActions,
        // because the result is used at once.
        QAction* command = actions.action(QString::fromUtf8(name));
        // An icon the action already has is kept.
        if (command->icon().isNull())
            command->setIcon(editIcon(command->objectName()));
        m_standard->addAction(command);
    }
    m_standard->addSeparator();
    m_zoom = new QComboBox(m_standard);
    m_zoom->setObjectName(QStringLiteral("Zoom"));
    m_zoom->setEditable(true);
    for (int step : kZoomSteps)
        m_zoom->addItem(QStringLiteral("%1%").arg(step));
    m_standard->addWidget(m_zoom);
    // Accepts a number with or without the percent sign: "150 %" is stripped to "150" and sets a
    // zoom of 1.5. Text that is no number, zero and negative values are ignored.
    const auto applyZoom = [this] {
        bool ok = false;
        const double value = m_zoom->currentText().remove(QLatin1Char('%')).trimmed().toDouble(&ok);
        if (ok && value > 0)
            m_designer.setZoom(value / 100);
    };
    connect(m_zoom, &QComboBox::activated, this, applyZoom);
    // Typed text is applied on Enter or when the box loses focus, so the view does not jump
    // through 1% and 15% while 150 is being typed.
    connect(m_zoom->lineEdit(), &QLineEdit::editingFinished, this, applyZoom);
    showZoom(m_designer.zoom());
}

void DesignerToolBars::buildText()
{
    m_fontName = new QFontComboBox(m_text);
    m_fontName->setObjectName(QStringLiteral("Font Name"));
    m_text->addWidget(m_fontName);
    // This signal also fires when showCurrent() sets the font, hence the test of m_showing.
    // Without it, merely selecting an object would write its font back as an edit.
    connect(m_fontName, &QFontComboBox::currentFontChanged, this, [this](const QFont& font) {
        if (!m_showing)
            change([&](ReportObject& object) { object.font.name = font.family(); }, tr("Police"));
    });
    m_fontSize = new QComboBox(m_text);
    m_fontSize->setObjectName(QStringLiteral("Font Size"));
    m_fontSize->setEditable(true);
    for (double size : kFontSizes)
        m_fontSize->addItem(QString::number(size));
    m_text->addWidget(m_fontSize);
    connect(m_fontSize, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const double size = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!m_showing && ok && size > 0)
            change([&](ReportObject& object) { object.font.size = size; }, tr("Taille de police"));
    });
    QFont bold;
    bold.setBold(true);
    addToggle(m_text, QStringLiteral("Bold"), tr("Gras"), tr("Gras"))->setIcon(signIcon(QStringLiteral("G"), bold));
    QFont italic;
    italic.setItalic(true);
    addToggle(m_text, QStringLiteral("Italic"), tr("Italique"), tr("Italique"))
        ->setIcon(signIcon(QStringLiteral("I"), italic));
    QFont underline;
    underline.setUnderline(true);
    addToggle(m_text, QStringLiteral("Underline"), tr("Souligné"), tr("Souligné"))
        ->setIcon(signIcon(QStringLiteral("S"), underline));
    // triggered comes from the user's click and not from setChecked(), so these toggles need no
    // test of m_showing when showCurrent() updates them.
    connect(action(QStringLiteral("Bold")), &QAction::triggered, this,
            [this](bool on) { change([on](ReportObject& object) { object.font.bold = on; }, tr("Gras")); });
    connect(action(QStringLiteral("Italic")), &QAction::triggered, this,
            [this](bool on) { change([on](ReportObject& object) { object.font.italic = on; }, tr("Italique")); });
    connect(action(QStringLiteral("Underline")), &QAction::triggered, this,
            [this](bool on) { change([on](ReportObject& object) { object.font.underline = on; }, tr("Souligné")); });
    QAction* colour = addCommand(m_text, QStringLiteral("Font Color"), tr("Couleur"), tr("Couleur du texte"));
    colour->setIcon(signIcon(QStringLiteral("A")));
    connect(colour, &QAction::triggered, this, &DesignerToolBars::chooseFontColor);
    m_text->addSeparator();
    // An action group is exclusive by default: checking one alignment unchecks the others, which
    // showCurrent() also relies on.
    auto* horizontal = new QActionGroup(this);
    for (const AlignChoice& choice : kHorizontalChoices) {
        QAction* align = addToggle(m_text, QString::fromUtf8(choice.name), QString::fromUtf8(choice.tip),
                                   QString::fromUtf8(choice.tip));
        align->setIcon(signIcon(QString::fromUtf8(choice.sign)));
        horizontal->addAction(align);
    }
    const HorizontalAlign horizontalValues[] = {HorizontalAlign::Left, HorizontalAlign::Center, HorizontalAlign::Right,
                                                HorizontalAlign::Justify};
    for (int i = 0; i < 4; ++i) {
        // Copied into the lambda, because the array is gone by the time the button is clicked. The
        // group returns its actions in the order they were added, so position i matches row i of
        // kHorizontalChoices.
        const HorizontalAlign value = horizontalValues[i];
        connect(horizontal->actions()[i], &QAction::triggered, this, [this, value] {
            change([value](ReportObject& object) { object.horizontalAlign = value; }, tr("Alignement"));
        });
    }
    m_text->addSeparator();
    auto* vertical = new QActionGroup(this);
    for (const AlignChoice& choice : kVerticalChoices) {
        QAction* align = addToggle(m_text, QString::fromUtf8(choice.name), QString::fromUtf8(choice.tip),
                                   QString::fromUtf8(choice.tip));
        align->setIcon(signIcon(QString::fromUtf8(choice.sign)));
        vertical->addAction(align);
    }
    const VerticalAlign verticalValues[] = {VerticalAlign::Top, VerticalAlign::Center, VerticalAlign::Bottom};
    for (int i = 0; i < 3; ++i) {
        const VerticalAlign value = verticalValues[i];
        connect(vertical->actions()[i], &QAction::triggered, this, [this, value] {
            change([value](ReportObject& object) { object.verticalAlign = value; }, tr("Alignement"));
        });
    }
}

void DesignerToolBars::buildFrame()
{
    for (const FrameSide& side : kFrameSides) {
        QAction* line =
            addToggle(m_frame, QString::fromUtf8(side.name), QString::fromUtf8(side.tip), QString::fromUtf8(side.tip));
        line->setIcon(lineIcon(side.side));
        const int bit = side.side;
        connect(line, &QAction::triggered, this, [this, bit](bool on) {
            change(
                [bit, on](ReportObject& object) {
                    // Only this side's bit changes, separately in each object. With Left and Top
                    // drawn, switching Top off leaves Left. Objects that had different frames keep
                    // their other differences.
                    object.frame.sides = on ? (object.frame.sides | bit) : (object.frame.sides & ~bit);
                },
                tr("Cadre"));
        });
    }
    m_frameWidth = new QComboBox(m_frame);
    m_frameWidth->setObjectName(QStringLiteral("Frame Width"));
    m_frameWidth->setEditable(true);
    for (double width : kFrameWidths)
        m_frameWidth->addItem(QString::number(width));
    m_frame->addWidget(m_frameWidth);
    // Works like the font size box: the comma is accepted, and the update made by showCurrent() is
    // ignored.
    connect(m_frameWidth, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        bool ok = false;
        const double width = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!m_showing && ok && width > 0)
            change([&](ReportObject& object) { object.frame.width = width; }, tr("Epaisseur du cadre"));
    });
    QAction* colour =
        addCommand(m_frame, QStringLiteral("Frame Color"), tr("Couleur du cadre"), tr("Couleur du cadre"));
    colour->setIcon(lineIcon(ReportFrame::All));
    connect(colour, &QAction::triggered, this, &DesignerToolBars::chooseFrameColor);
    QAction* fill = addCommand(m_frame, QStringLiteral("Fill Color"), tr("Remplissage"), tr("Couleur de fond"));
    fill->setIcon(signIcon(QStringLiteral("■")));
    connect(fill, &QAction::triggered, this, [this] { chooseColor(tr("Couleur de fond"), &ReportObject::fill); });
}

void DesignerToolBars::buildAlignment()
{
    for (const AlignmentCommand& command : kAlignmentCommands) {
        QAction* align = addCommand(m_alignment, QString::fromUtf8(command.name), QString::fromUtf8(command.name),
                                    QString::fromUtf8(command.name));
        align->setIcon(signIcon(QString::fromUtf8(command.sign)));
        const Alignment alignment = command.alignment;
        // Goes to the designer and not through change(), since aligning depends on how several
        // objects lie to each other, while change() edits each one by itself.
        connect(align, &QAction::triggered, this, [this, alignment] { m_designer.align(alignment); });
    }
}

// The common path for edits from the text and frame bars; text describes the edit to the document.
// Some callers capture local variables by reference, so apply may run only during this call.
void DesignerToolBars::change(const std::function<void(ReportObject&)>& apply, const QString& text)
{
    QStringList names;
    // The selection can hold names for which the document has no object; these are left out.
    for (const QString& name : m_designer.document().selection())
        if (m_designer.document().object(name))
            names << name;
    // With nothing left to edit, the document is not called at all.
    if (names.isEmpty())
        return;
    m_designer.document().changeObjects(names, apply, text);
}

// Serves colours that are direct members of ReportObject, named by a pointer to member. The
// starting colour comes from the first selected object, and the chosen one goes to the whole
// selection.
void DesignerToolBars::chooseColor(const QString& title, QColor ReportObject::*member)
{
    const ReportObject* shown = current();
    if (!shown)
        return;
    // Copied before the chooser opens, so the starting colour does not depend on the object's
    // pointer.
    const QColor was = shown->*member;
    std::optional<QColor> chosen;
    // A chooser that has been set replaces the dialog, which lets a caller supply the colour
    // without user input.
    if (m_colorChooser) {
        chosen = m_colorChooser(was, title);
    } else {
        // An object without a fill has an invalid colour, so the dialog starts from white. It also
        // returns an invalid colour when cancelled, which leaves chosen empty and the objects
        // untouched.
        const QColor picked = QColorDialog::getColor(was.isValid() ? was : Qt::white, &m_designer, title);
        if (picked.isValid())
            chosen = picked;
    }
    if (chosen)
        change([&](ReportObject& object) { object.*member = *chosen; }, title);
}

// Follows the same steps as chooseColor(), but the colour lies inside the font, where a pointer to
// a member of ReportObject cannot reach.
void DesignerToolBars::chooseFontColor()
{
    const ReportObject* shown = current();
    if (!shown)
        return;
    std::optional<QColor> chosen;
    const QString title = tr("Couleur du texte");
    if (m_colorChooser) {
        chosen = m_colorChooser(shown->font.color, title);
    } else {
        const QColor picked = QColorDialog::getColor(shown->font.color, &m_designer, title);
        if (picked.isValid())
            chosen = picked;
    }
    if (chosen)
        change([&](ReportObject& object) { object.font.color = *chosen; }, title);
}

// Separate for the same reason: the colour belongs to the nested frame.
void DesignerToolBars::chooseFrameColor()
{
    const ReportObject* shown = current();
    if (!shown)
        return;
    std::optional<QColor> chosen;
    const QString title = tr("Couleur du cadre");
    if (m_colorChooser) {
        chosen = m_colorChooser(shown->frame.color, title);
    } else {
        const QColor picked = QColorDialog::getColor(shown->frame.color, &m_designer, title);
        if (picked.isValid())
            chosen = picked;
    }
    if (chosen)
        change([&](ReportObject& object) { object.frame.color = *chosen; }, title);
}

// The first name in the selection that has an object in the document, or null if there is none.
// The pointer is the document's own and is looked up afresh for each use.
const ReportObject* DesignerToolBars::current() const
{
    for (const QString& name : m_designer.document().selection())
        if (const ReportObject* object = m_designer.document().object(name))
            return object;
    return nullptr;
}

void DesignerToolBars::showCurrent()
{
    // Must be set before the first control is touched and cleared after the last, because the
    // combo boxes emit their signals from within these calls.
    m_showing = true;
    const ReportObject* shown = current();
    // A combo box added with addWidget() is represented by an action in the bar, so this loop
    // disables the boxes along with the buttons. With nothing selected they keep the last values
    // shown, greyed out.
    for (QToolBar* bar : {m_text, m_frame})
        for (QAction* control : bar->actions())
            control->setEnabled(shown != nullptr);
    if (shown) {
        m_fontName->setCurrentFont(QFont(shown->font.name));
        m_fontName->setEditText(shown->font.name); // the template's name, installed or not
        m_fontSize->setCurrentText(QString::number(shown->font.size));
        action(QStringLiteral("Bold"))->setChecked(shown->font.bold);
        action(QStringLiteral("Italic"))->setChecked(shown->font.italic);
        action(QStringLiteral("Underline"))->setChecked(shown->font.underline);
        const int horizontal = int(shown->horizontalAlign);
        const HorizontalAlign horizontalOrder[] = {HorizontalAlign::Left, HorizontalAlign::Center,
                                                   HorizontalAlign::Right, HorizontalAlign::Justify};
        // Finds the row whose value the object has and checks its toggle; the group then unchecks
        // the previous one.
        for (int i = 0; i < 4; ++i)
            if (int(horizontalOrder[i]) == horizontal)
                action(QString::fromUtf8(kHorizontalChoices[i].name))->setChecked(true);
        const VerticalAlign verticalOrder[] = {VerticalAlign::Top, VerticalAlign::Center, VerticalAlign::Bottom};
        for (int i = 0; i < 3; ++i)
            if (verticalOrder[i] == shown->verticalAlign)
                action(QString::fromUtf8(kVerticalChoices[i].name))->setChecked(true);
        // Any combination of sides can be on, so each toggle is set from its own bit.
        for (const FrameSide& side : kFrameSides)
            action(QString::fromUtf8(side.name))->setChecked((shown->frame.sides & side.side) != 0);
        m_frameWidth->setCurrentText(QString::number(shown->frame.width));
    }
    m_showing = false;
}

// Runs when the designer's zoom changes, and once while the standard bar is built. While the user
// is in the box its text is left alone, so that a zoom change does not overwrite what is being
// typed.
void DesignerToolBars::showZoom(double zoom)
{
    if (m_zoom && !m_zoom->lineEdit()->hasFocus())
        m_zoom->setCurrentText(percent(zoom));
}

} // namespace report
