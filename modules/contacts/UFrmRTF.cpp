/*
 * Builds a rich text editor with toolbar, ruler, font boxes and status bar around RTFEdit, which
 * is bound to a database field. Cursor and selection changes run through RTFEditSelectionChange,
 * which sets the buttons, boxes and ruler markers; button clicks and marker drags go the other way
 * and become character or paragraph formats. Changer notes that the text was touched, and Valider
 * posts the record only when it is set. The constructor leaves page width, margins and the default
 * font to SetupRuler. The ruler reckons in points and the document in pixels, so indents are
 * converted at each crossing.
 */
#include "modules/contacts/UFrmRTF.h"

#include "core/framework/UParamValue.h"

#include "core/framework/UGlobalFunction.h"
#include "modules/contacts/RulerGeometry.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/ui/db_rich_edit.h"
#include "platform/ui/spell_highlighter.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextList>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// At 96 pixels to the inch and 72 points to the inch, one pixel is 72 / 96 = 0.75 point. A margin
// of 40 pixels thus stands at 30 points on the ruler.
constexpr double PointsPerPixel = 0.75;
// The ruler and the editor both take this width, so the markers stand over the text they measure.
constexpr int RulerPageWidth = 718;
// The size the schema delivers in FONT_SIZE.
constexpr int kDefaultFontSize = 10;

QString rulerCaption()
{
    // Each tab moves to the next tab stop and the bar marks it, which draws the ruler's scale. A
    // hundred of them is meant to be more than the ruler shows; the label cuts off the rest.
    QString caption;
    for (int i = 0; i < 100; ++i)
        caption += QStringLiteral("\t|");
    return caption;
}

// The markers are drawn as triangles: the symbol font the old glyphs came
// from is not on this platform.
QLabel* marker(QWidget* parent, const char* name, const QString& glyph)
{
    // The markers are in no layout, so adjustSize gives them their size. The dragging code needs a
    // true width, as it works with half of it.
    auto* label = new QLabel(glyph, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setCursor(Qt::SizeHorCursor);
    label->adjustSize();
    return label;
}

} // namespace

// The order matters: the toolbar connects to RTFEdit, so the editor is made before it, and the
// editor's signals are connected last.
TFrmRTF::TFrmRTF(QWidget* parent) : TRUOFrame(parent)
{
    setObjectName(QStringLiteral("FrmRTF"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    layout->addWidget(toolbar);

    PanelEditor = new QWidget(this);
    PanelEditor->setObjectName(QStringLiteral("PanelEditor"));
    auto* editorLayout = new QVBoxLayout(PanelEditor);
    editorLayout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(PanelEditor, 1);

    RTFEdit = own(new ui::DBRichEdit(PanelEditor));
    RTFEdit->setObjectName(QStringLiteral("RTFEdit"));
    RTFEdit->setFont(QFont(QStringLiteral("Arial")));
    // The Tab key writes a tab into the text instead of moving to the next control.
    RTFEdit->setTabChangesFocus(false);
    RTFEdit->document()->setUndoRedoEnabled(true);

    buildRuler();
    editorLayout->addWidget(Ruler);
    editorLayout->addWidget(RTFEdit, 1);
    buildToolbar(toolbar);

    StatusBar = own(new QStatusBar(this));
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(false);
    layout->addWidget(StatusBar);

    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    popMenu->addAction(QStringLiteral("Annuler"), RTFEdit, &QTextEdit::undo);
    popMenu->addSeparator();
    popMenu->addAction(QStringLiteral("Copier"), RTFEdit, &QTextEdit::copy);
    popMenu->addAction(QStringLiteral("Coller"), RTFEdit, &QTextEdit::paste);
    popMenu->addAction(QStringLiteral("Couper"), RTFEdit, &QTextEdit::cut);
    popMenu->addSeparator();
    popMenu->addAction(QStringLiteral("Selectionner tout"), RTFEdit, &QTextEdit::selectAll);
    RTFEdit->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(RTFEdit, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { popMenu->popup(RTFEdit->mapToGlobal(at)); });

    // From here on RTFEditSelectionChange can run. It touches the markers, the actions, the font
    // boxes and the status bar, so all of them have to exist by now.
    RTFEdit->installEventFilter(this);
    connect(RTFEdit, &QTextEdit::cursorPositionChanged, this, &TFrmRTF::RTFEditSelectionChange);
    connect(RTFEdit, &QTextEdit::selectionChanged, this, &TFrmRTF::RTFEditSelectionChange);
    // A text change counts only while the record is in edit state, so text that is loaded as the
    // user moves between records does not mark it as changed.
    connect(RTFEdit, &QTextEdit::textChanged, this, [this] {
        const db::DataSource* source = RTFEdit->dataSource();
        if (source && source->state() == db::DataSetState::Edit)
            Changer = true;
    });
}

TFrmRTF::~TFrmRTF() = default;

QAction* TFrmRTF::checkAction(const char* name, const QString& text, const QString& category)
{
    // No QActionGroup ties these actions together: ApplyAlignmentAction unchecks the other
    // alignments itself, and the bullets stay independent although they carry the same category.
    auto* action = new QAction(text, this);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    action->setProperty("category", category);
    return action;
}

QToolButton* TFrmRTF::toolButton(QWidget* bar, const char* name, const QString& hint, const char* iconName,
                                 QAction* action)
{
    auto* button = own(new QToolButton(bar));
    button->setObjectName(QString::fromLatin1(name));
    // The icon theme's picture, the hint as tool tip; the text stands in only
    // where the theme has no such picture.
    const QIcon icon = QIcon::fromTheme(QString::fromLatin1(iconName));
    // With an action, the button takes over its icon, text and checked state. The button's own
    // text and hint are set after that, since setDefaultAction would replace them.
    if (action) {
        action->setIcon(icon);
        button->setDefaultAction(action);
    }
    button->setIcon(icon);
    button->setText(hint);
    button->setToolTip(hint);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    // The bar must already have its layout, which is why buildToolbar creates the row before the
    // first button.
    bar->layout()->addWidget(button);
    return button;
}

void TFrmRTF::buildToolbar(QWidget* bar)
{
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);

    acGras = checkAction("acGras", QStringLiteral("Gras"), QStringLiteral("Style"));
    acItalic = checkAction("acItalic", QStringLiteral("Italique"), QStringLiteral("Style"));
    acUnderlined = checkAction("acUnderlined", QStringLiteral("Souligné"), QStringLiteral("Style"));
    acLeft = checkAction("acLeft", QStringLiteral("Aligné à gauche"), QStringLiteral("Alignement"));
    acCenter = checkAction("acCenter", QStringLiteral("Centré"), QStringLiteral("Alignement"));
    acRight = checkAction("acRight", QStringLiteral("Aligné à droite"), QStringLiteral("Alignement"));
    acJustify = checkAction("acJustify", QStringLiteral("Justifié"), QStringLiteral("Alignement"));
    acPuce = checkAction("acPuce", QStringLiteral("Puces"), QStringLiteral("Alignement"));
    // Matches the justified alignment that SetupRuler gives the text.
    acJustify->setChecked(true);
    // The signal used is triggered, which fires for the user's clicks and not for setChecked.
    // RTFEditSelectionChange can therefore set the buttons without formatting the text again.
    for (QAction* style : {acGras, acItalic, acUnderlined})
        connect(style, &QAction::triggered, this, [this, style] { ApplyStyleAction(style); });
    for (QAction* alignment : {acLeft, acCenter, acRight, acJustify})
        connect(alignment, &QAction::triggered, this, [this, alignment] { ApplyAlignmentAction(alignment); });
    connect(acPuce, &QAction::triggered, this, &TFrmRTF::ApplyBullets);

    connect(toolButton(bar, "btOpen", QStringLiteral("Ouvrir"), "document-open"), &QToolButton::clicked, this,
            &TFrmRTF::OpenFile);
    connect(toolButton(bar, "btSave", QStringLiteral("Enregistrer sous..."), "document-save-as"), &QToolButton::clicked,
            this, &TFrmRTF::SaveFileAs);
    connect(toolButton(bar, "btPrint", QStringLiteral("Imprimer"), "document-print"), &QToolButton::clicked, this,
            &TFrmRTF::PrintWithDialog);
    connect(toolButton(bar, "btUndo", QStringLiteral("Annuler"), "edit-undo"), &QToolButton::clicked, RTFEdit,
            &QTextEdit::undo);
    connect(toolButton(bar, "btCopy", QStringLiteral("Copier"), "edit-copy"), &QToolButton::clicked, RTFEdit,
            &QTextEdit::copy);
    connect(toolButton(bar, "btPaste", QStringLiteral("Coller"), "edit-paste"), &QToolButton::clicked, RTFEdit,
            &QTextEdit::paste);
    connect(toolButton(bar, "btCut", QStringLiteral("Couper"), "edit-cut"), &QToolButton::clicked, RTFEdit,
            &QTextEdit::cut);
    connect(toolButton(bar, "ToolButton2", QStringLiteral("Choisir une police"), "font"), &QToolButton::clicked, this,
            &TFrmRTF::ChooseFont);
    toolButton(bar, "btBold", QStringLiteral("Gras"), "format-text-bold", acGras);
    toolButton(bar, "btItalic", QStringLiteral("Italique"), "format-text-italic", acItalic);
    toolButton(bar, "btUnderlined", QStringLiteral("Souligné"), "format-text-underline", acUnderlined);
    toolButton(bar, "btLeft", QStringLiteral("Aligné à gauche"), "format-justify-left", acLeft);
    toolButton(bar, "btCenter", QStringLiteral("Centré"), "format-justify-center", acCenter);
    toolButton(bar, "btRight", QStringLiteral("Aligné à droite"), "format-justify-right", acRight);
    toolButton(bar, "btJustify", QStringLiteral("Justifié"), "format-justify-fill", acJustify);
    toolButton(bar, "btPuce", QStringLiteral("Puces"), "format-list-unordered", acPuce);
    connect(toolButton(bar, "btOptPrint", QStringLiteral("Options d'impression"), "document-properties"),
            &QToolButton::clicked, this, &TFrmRTF::PageSetupWithDialog);

    cbFont = own(new QFontComboBox(bar));
    cbFont->setObjectName(QStringLiteral("cbFont"));
    cbFont->setToolTip(QStringLiteral("Police"));
    cbFont->setCurrentFont(QFont(QStringLiteral("Arial")));
    // As wide as a usual family name, not as the longest one installed, so
    // that the bar never makes its page wider than the window.
    cbFont->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbFont->setMinimumContentsLength(18);
    row->addWidget(cbFont);
    cbSize = own(new QComboBox(bar));
    cbSize->setObjectName(QStringLiteral("cbSize"));
    cbSize->setToolTip(QStringLiteral("Taille"));
    // The user may type a size that is not in the list, so the handler below has to check the
    // text.
    cbSize->setEditable(true);
    for (int size : QFontDatabase::standardSizes())
        cbSize->addItem(QString::number(size));
    cbSize->setCurrentText(QStringLiteral("10"));
    row->addWidget(cbSize);
    row->addStretch(1);

    // textActivated fires on the user's choice alone, so showing the cursor's font in the box
    // changes no text. The merged format holds nothing but the family, and size and style stay as
    // they were.
    connect(cbFont, &QFontComboBox::textActivated, this, [this](const QString& family) {
        if (RTFEdit->textCursor().hasSelection()) {
            QTextCharFormat format;
            format.setFontFamilies({family});
            RTFEdit->textCursor().mergeCharFormat(format);
        }
    });
    connect(cbSize, &QComboBox::textActivated, this, [this](const QString& size) {
        bool number = false;
        const double points = size.toDouble(&number);
        // Text such as "abc" fails the conversion, and 0 or a negative size is refused. Without a
        // selection the choice changes nothing in the document.
        if (number && points > 0 && RTFEdit->textCursor().hasSelection()) {
            QTextCharFormat format;
            format.setFontPointSize(points);
            RTFEdit->textCursor().mergeCharFormat(format);
        }
    });
}

void TFrmRTF::buildRuler()
{
    Ruler = own(new QLabel(PanelEditor));
    Ruler->setObjectName(QStringLiteral("Ruler"));
    Ruler->setFixedHeight(22);
    // Plain text keeps the caption's tabs; rich text would fold them into single spaces.
    static_cast<QLabel*>(Ruler)->setTextFormat(Qt::PlainText);
    RulerLine = new QLabel(Ruler);
    RulerLine->setObjectName(QStringLiteral("RulerLine"));
    RulerLine->setFrameShape(QFrame::HLine);
    RulerLine->setGeometry(RulerGeometry::Gutter, 11, 10, 1);
    FirstInd = marker(Ruler, "FirstInd", QStringLiteral("\u25BC"));
    LeftInd = marker(Ruler, "LeftInd", QStringLiteral("\u25B2"));
    RightInd = marker(Ruler, "RightInd", QStringLiteral("\u25B2"));
    // The first-line marker sits at the top edge and the left marker below it. Later moves change
    // only the horizontal place and keep these heights.
    FirstInd->move(2, 0);
    LeftInd->move(2, 10);
    // The labels have no mouse handling of their own here; eventFilter turns their mouse events
    // into dragging.
    for (QLabel* each : {FirstInd, LeftInd, RightInd})
        each->installEventFilter(this);
}

bool TFrmRTF::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RTFEdit && event->type() == QEvent::KeyPress) {
        // Any key counts as a change, even an arrow key, so Valider may post a record whose text
        // is the same.
        Changer = true;
        // The styles are set before the key reaches the editor, so the character about to be typed
        // already carries them. Returning false then lets the editor handle the key.
        FollowStyleActions();
        RTFEdit->setFocus();
        return false;
    }
    auto* label = qobject_cast<QLabel*>(watched);
    if (label && (label == FirstInd || label == LeftInd || label == RightInd)) {
        // The cast pointer is used in the three mouse cases only; other events of a marker go on
        // to the base class.
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress: MarkerMouseDown(label, int(mouse->position().x())); return true;
        case QEvent::MouseMove: MarkerMouseMove(label, int(mouse->position().x())); return true;
        case QEvent::MouseButtonRelease: MarkerMouseUp(label); return true;
        default: break;
        }
    }
    return TRUOFrame::eventFilter(watched, event);
}

// Text typed next carries the styles whose buttons are pressed.
void TFrmRTF::FollowStyleActions()
{
    QTextCharFormat format = RTFEdit->currentCharFormat();
    // A weight is changed only if it disagrees with the button. Black (900) counts as bold and is
    // kept while "Gras" is pressed, and DemiBold (600) is kept while it is not.
    const bool bold = format.fontWeight() >= QFont::Bold;
    if (acGras->isChecked() != bold)
        format.setFontWeight(acGras->isChecked() ? QFont::Bold : QFont::Normal);
    if (acItalic->isChecked() != format.fontItalic())
        format.setFontItalic(acItalic->isChecked());
    if (acUnderlined->isChecked() != format.fontUnderline())
        format.setFontUnderline(acUnderlined->isChecked());
    RTFEdit->setCurrentCharFormat(format);
}

void TFrmRTF::ApplyStyleAction(QAction* action)
{
    // The format holds just the one property of the button. Merging it leaves the fonts, sizes and
    // other styles in a mixed selection untouched.
    QTextCharFormat change;
    if (action == acGras)
        change.setFontWeight(action->isChecked() ? QFont::Bold : QFont::Normal);
    else if (action == acItalic)
        change.setFontItalic(action->isChecked());
    else
        change.setFontUnderline(action->isChecked());
    RTFEdit->mergeCurrentCharFormat(change);
}

void TFrmRTF::ApplyAlignmentAction(QAction* action)
{
    // Pressing the active button again releases it, and the paragraph goes back to left alignment.
    if (!action->isChecked()) {
        RTFEdit->setAlignment(Qt::AlignLeft);
        return;
    }
    const std::pair<QAction*, Qt::Alignment> alignments[] = {{acLeft, Qt::AlignLeft},
                                                             {acCenter, Qt::AlignHCenter},
                                                             {acRight, Qt::AlignRight},
                                                             {acJustify, Qt::AlignJustify}};
    // One pass applies the pressed alignment and releases the other three buttons, so that they
    // act as one choice.
    for (const auto& [each, alignment] : alignments) {
        if (each == action)
            RTFEdit->setAlignment(alignment);
        else
            each->setChecked(false);
    }
}

void TFrmRTF::ApplyBullets()
{
    QTextCursor cursor = RTFEdit->textCursor();
    // The action has already switched when this runs, so checked means that bullets are wanted.
    // createList takes in each paragraph the selection touches.
    if (acPuce->isChecked()) {
        QTextListFormat bullets;
        bullets.setStyle(QTextListFormat::ListDisc);
        cursor.createList(bullets);
        return;
    }
    if (QTextList* list = cursor.currentList()) {
        // Only the paragraph at the cursor leaves the list. Qt passes the list's indent on to a
        // removed paragraph, so the indent is set back to 0 afterwards.
        const QTextBlock block = cursor.block();
        list->remove(block);
        QTextBlockFormat format = cursor.blockFormat();
        format.setIndent(0);
        cursor.setBlockFormat(format);
    }
}

// Shows the state at the cursor in all the controls. It must not change the document, because it
// runs on each cursor movement.
void TFrmRTF::RTFEditSelectionChange()
{
    const QTextCursor cursor = RTFEdit->textCursor();
    const QTextBlockFormat paragraph = cursor.blockFormat();
    const double firstIndent = paragraph.textIndent() * PointsPerPixel;
    const double leftIndent = paragraph.leftMargin() * PointsPerPixel;
    const double rightIndent = paragraph.rightMargin() * PointsPerPixel;
    FirstInd->move(RulerGeometry::FirstMarkerLeft(firstIndent), FirstInd->y());
    // The left marker's place depends on the first-line indent as well as the left margin, since a
    // paragraph's first-line indent is counted from its margin.
    LeftInd->move(RulerGeometry::LeftMarkerLeft(leftIndent, firstIndent), LeftInd->y());
    RightInd->move(RulerGeometry::RightMarkerLeft(Ruler->width(), rightIndent), RightInd->y());

    const QTextCharFormat character = RTFEdit->currentCharFormat();
    acGras->setChecked(character.fontWeight() >= QFont::Bold);
    acItalic->setChecked(character.fontItalic());
    acUnderlined->setChecked(character.fontUnderline());

    // Right-to-left paragraphs keep their page alignment with AlignAbsolute: the buttons show the side alone.
    const Qt::Alignment alignment = paragraph.alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignAbsolute;
    acCenter->setChecked(alignment == Qt::AlignHCenter);
    acRight->setChecked(alignment == Qt::AlignRight);
    acJustify->setChecked(alignment == Qt::AlignJustify);
    // Left is what remains when none of the others applies, so one alignment button is always
    // shown pressed after this.
    acLeft->setChecked(!acCenter->isChecked() && !acRight->isChecked() && !acJustify->isChecked());

    // A selection can span several fonts and sizes, so the boxes are left alone while there is
    // one.
    if (!cursor.hasSelection()) {
        const QStringList families = character.fontFamilies().toStringList();
        // Text without a family or size of its own gives an empty list or a size of 0, and the
        // boxes then keep their last values. A size of 10.5 is shown as 10.
        if (!families.isEmpty())
            cbFont->setCurrentFont(QFont(families.first()));
        if (character.fontPointSize() > 0)
            cbSize->setCurrentText(QString::number(int(character.fontPointSize())));
    }
    // Qt counts paragraphs and positions from 0. The paragraph gets 1 added and the position does
    // not, so the start of the text reads "1 : 0".
    StatusBar->showMessage(QStringLiteral("%1 : %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock()));
}

void TFrmRTF::MarkerMouseDown(QLabel* marker, int x)
{
    // Half the width is taken off so that the marker's middle comes under the pointer. A marker 12
    // wide at 50, pressed at its own x of 9, moves to 50 + 9 - 6 = 53, before it is clamped to the
    // ruler.
    FDragOfs = marker->width() / 2;
    marker->move(RulerGeometry::ClampMarker(marker->x() + x - FDragOfs, marker->width(), Ruler->width()), marker->y());
    FDragging = true;
}

void TFrmRTF::MarkerMouseMove(QLabel* marker, int x)
{
    int left = marker->x();
    // x is relative to the marker, which moves along, so each step adds only the distance still
    // missing. When no drag is on, the marker is merely kept within the ruler.
    if (FDragging)
        left += x - FDragOfs;
    marker->move(RulerGeometry::ClampMarker(left, marker->width(), Ruler->width()), marker->y());
}

// Dragging moves the marker alone; the paragraph changes here, on release, when the marker's place
// is turned into points and then into pixels.
void TFrmRTF::MarkerMouseUp(QLabel* marker)
{
    FDragging = false;
    QTextCursor cursor = RTFEdit->textCursor();
    QTextBlockFormat paragraph = cursor.blockFormat();
    if (marker == FirstInd)
        paragraph.setTextIndent(RulerGeometry::FirstIndentFromMarker(FirstInd->x(), FDragOfs) / PointsPerPixel);
    // Moving the first-line marker also works out the left margin again. LeftInd has not moved,
    // but its distance is counted from the first-line indent, which is now different.
    if (marker == FirstInd || marker == LeftInd) {
        const int firstIndent = int(paragraph.textIndent() * PointsPerPixel);
        paragraph.setLeftMargin(RulerGeometry::LeftIndentFromMarker(LeftInd->x(), FDragOfs, firstIndent)
                                / PointsPerPixel);
    } else {
        paragraph.setRightMargin(RulerGeometry::RightIndentFromMarker(RightInd->x(), FDragOfs, Ruler->width())
                                 / PointsPerPixel);
    }
    // The format goes to all paragraphs in the selection, so they take over the indents of the
    // paragraph at the cursor.
    cursor.setBlockFormat(paragraph);
    // Puts the markers where the stored values place them, which can differ slightly from where
    // the mouse let go.
    RTFEditSelectionChange();
}

void TFrmRTF::resizeEvent(QResizeEvent* event)
{
    TRUOFrame::resizeEvent(event);
    // The line starts at x and ends as far from the right edge, hence twice x is taken off the
    // ruler's width.
    RulerLine->resize(Ruler->width() - 2 * RulerLine->x(), RulerLine->height());
    LayoutPageWidth();
}

void TFrmRTF::LayoutPageWidth()
{
    // The panel gets a minimum width only when the page does not fit. With a page of 718, a frame
    // of 700 leaves 686 and the panel asks for 728; a frame of 732 leaves exactly 718 and the
    // minimum is 0.
    const int available = width() - 14;
    PanelEditor->setMinimumWidth(available < RTFEdit->width() ? RTFEdit->width() + 10 : 0);
}

void TFrmRTF::setParagraphRightIndent(double points)
{
    QTextCursor cursor = RTFEdit->textCursor();
    QTextBlockFormat paragraph = cursor.blockFormat();
    // Points become pixels here: 1 point is about 1.33 pixels.
    paragraph.setRightMargin(points / PointsPerPixel);
    cursor.setBlockFormat(paragraph);
}

void TFrmRTF::SetupRuler()
{
    static_cast<QLabel*>(Ruler)->setText(rulerCaption());
    // Starts with a clean state, so Valider posts nothing until the text is touched.
    Changer = false;
    // These are twips as PrintTo reads them: 500 / 1440 of an inch, or about 8.8 mm on each side.
    LeftMarge = TopMarge = RightMarge = BottomMarge = 500;
    Ruler->setFixedWidth(RulerPageWidth);
    RTFEdit->setFixedWidth(RulerPageWidth);
    // The ruler has just got a new fixed width, and the line drawn on it does not follow by
    // itself.
    RulerLine->resize(Ruler->width() - 2 * RulerLine->x(), RulerLine->height());
    ApplyAppStyle();
    DefineFont();
    // The guard lasts until the method returns, so it covers the alignment set below and the
    // refresh of the controls.
    const ui::DBRichEdit::ProgramChange settingUp(*RTFEdit);
    RTFEdit->setAlignment(Qt::AlignJustify);
    RTFEditSelectionChange();
}

// Gives an empty string when there is no connection or no such parameter, so callers must cope
// with an empty value.
QString TFrmRTF::ReadParam(const QString& key)
{
    if (!GlobalFunction || !GlobalFunction->DBBrelac->connected())
        return {};
    // The transaction is created at the first read and kept for later ones. Each read ends with a
    // commit, which is why it is started again before the next query.
    if (!trFont) {
        trFont = new db::Transaction(GlobalFunction->DBBrelac, this);
        trFont->setObjectName(QStringLiteral("trFont"));
    }
    trFont->ensureStarted();
    db::Statement query(GlobalFunction->DBBrelac, trFont);
    query.prepare(QStringLiteral("select VALUE_PARAM from APP_PARAM where ID_PARAM = :ID_PARAM"));
    query.setParam(QStringLiteral("ID_PARAM"), key);
    query.execute();
    const QString value = query.fetch() ? query.value(0).toString() : QString();
    // The query is closed before the commit ends the transaction it runs in.
    query.close();
    trFont->commit();
    return value;
}

void TFrmRTF::DefineFont()
{
    const ui::DBRichEdit::ProgramChange settingUp(*RTFEdit);
    const QString name = ReadParam(QStringLiteral("FONT_NAME"));
    const QString sizeText = ReadParam(QStringLiteral("FONT_SIZE"));
    // An unset size is the delivered one, never an error when a letter opens.
    const int size = TParamValue::wholeNumber(QStringLiteral("FONT_SIZE"), sizeText, kDefaultFontSize);
    cbFont->setCurrentFont(QFont(name));
    cbSize->setCurrentText(QString::number(size));
    QFont font(name);
    font.setPointSize(size);
    // The font is set on the widget, as the document's default and, further down, on the format at
    // the cursor. The last is what newly typed text takes, so the first two alone would not be
    // enough.
    RTFEdit->setFont(font);
    RTFEdit->document()->setDefaultFont(font);
    QTextCharFormat defaults = RTFEdit->currentCharFormat();
    defaults.setFontFamilies({name});
    defaults.setFontPointSize(size);
    RTFEdit->setCurrentCharFormat(defaults);
    setParagraphRightIndent(1);
}

void TFrmRTF::Valider()
{
    // An untouched text skips the post and the reload, and only gets the default font again.
    if (Changer) {
        if (db::DataSource* source = RTFEdit->dataSource()) {
            // Posting is for a record being edited or inserted; in another state there is nothing
            // to post, but the text is still read again.
            const db::DataSetState state = source->state();
            if (state == db::DataSetState::Edit || state == db::DataSetState::Insert)
                source->dataSet()->post();
        }
        // The mark is cleared after the post, so if the post throws, the change is still known and
        // the next call tries again.
        Changer = false;
        Reload();
    }
    if (RTFEdit->document()->isEmpty())
        RTFEdit->selectAll();
    DefineFont();
}

void TFrmRTF::Reload()
{
    // Detaching and attaching again makes the editor take the field's content anew. The source and
    // field name are saved first, because the two calls below clear them.
    db::DataSource* source = RTFEdit->dataSource();
    const QString field = RTFEdit->dataField();
    RTFEdit->setDataField(QString());
    RTFEdit->setDataSource(nullptr);
    RTFEdit->update();
    RTFEdit->setDataSource(source);
    RTFEdit->setDataField(field);
}

void TFrmRTF::OpenFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Ouvrir"), {}, QStringLiteral("Fichier RTF (*.rtf);;Fichier Texte simple (*.txt)"));
    if (path.isEmpty())
        return;
    QFile file(path);
    // A file that cannot be opened stops the method before the present text is touched.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("Impossible d'ouvrir le fichier %1").arg(path).toStdString());
    RTFEdit->selectAll();
    richtext::RtfReader::read(file.readAll(), *RTFEdit->document());
}

void TFrmRTF::SaveFileAs()
{
    // A dialog object is used because it can add the suffix: a name typed as "lettre" is saved as
    // "lettre.rtf".
    QFileDialog dialog(this, QStringLiteral("Enregistrer sous..."), {}, QStringLiteral("Fichier RTF (*.rtf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("rtf"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QFile file(dialog.selectedFiles().first());
    // Opening for writing empties an existing file at once, before the new content is written.
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Impossible d'écrire le fichier %1").arg(file.fileName()).toStdString());
    file.write(richtext::RtfWriter::write(*RTFEdit->document()));
}

void TFrmRTF::ChooseFont()
{
    bool accepted = false;
    const QFont chosen = QFontDialog::getFont(&accepted, RTFEdit->currentFont(), this);
    if (!accepted)
        return;
    QTextCharFormat format;
    // Taking over the whole font sets size, weight and slant too, unlike the font box, which
    // changes the family alone. The dialog starts from the font at the cursor, so what is not
    // altered there stays.
    format.setFont(chosen);
    RTFEdit->mergeCurrentCharFormat(format);
}

void TFrmRTF::PrintTo(QPrinter& printer)
{
    // The margins have to be on the printer before the document is printed, since its pages are
    // laid out from the printer's page.
    printer.setDocName(QStringLiteral("Document Tamro"));
    // The frame's margins are in twips: 1440 to the inch.
    printer.setPageMargins(QMarginsF(LeftMarge / 1440.0 * 25.4, TopMarge / 1440.0 * 25.4, RightMarge / 1440.0 * 25.4,
                                     BottomMarge / 1440.0 * 25.4),
                           QPageLayout::Millimeter);
    RTFEdit->document()->print(&printer);
}

void TFrmRTF::PrintWithDialog()
{
    QPrinter printer(QPrinter::HighResolution);
    // The dialog stores the user's choices in this same printer object, which PrintTo then uses.
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() == QDialog::Accepted)
        PrintTo(printer);
}

void TFrmRTF::ApplyPageSetup(int paperWidth, int leftMargin, int topMargin, int rightMargin, int bottomMargin)
{
    // The arguments are in hundredths of a millimetre and the frame keeps half of each: 1000, or
    // 10 mm, is stored as 500. An odd value loses its last half, so 1001 gives 500 as well.
    LeftMarge = leftMargin / 2;
    TopMarge = topMargin / 2;
    RightMarge = rightMargin / 2;
    BottomMarge = bottomMargin / 2;
    // The width is worked out from the full margins and not from the halves just stored, together
    // with the paper width and the screen's resolution.
    const int width = RulerGeometry::RulerWidthForPage(paperWidth, leftMargin, rightMargin, RTFEdit->logicalDpiX());
    Ruler->setFixedWidth(width);
    RTFEdit->setFixedWidth(width);
    // The frame itself has not been resized, so the panel's minimum width must be brought up to
    // date here.
    LayoutPageWidth();
}

void TFrmRTF::PageSetupWithDialog()
{
    QPrinter printer;
    // The dialog shows twice the frame's margins, in hundredths of millimetres.
    printer.setPageMargins(
        QMarginsF(LeftMarge * 2 / 100.0, TopMarge * 2 / 100.0, RightMarge * 2 / 100.0, BottomMarge * 2 / 100.0),
        QPageLayout::Millimeter);
    QPageSetupDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The layout is read back after the dialog closes, so it holds the chosen paper and
    // orientation. Asking for millimetres makes the result independent of the printer's own unit.
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    const QSizeF paper = layout.fullRect(QPageLayout::Millimeter).size();
    // Millimetres become hundredths, the unit ApplyPageSetup expects: a paper width of 210 mm is
    // passed as 21000, and a margin of 10 mm as 1000, which is stored as 500 and shown as 10 mm
    // next time.
    ApplyPageSetup(int(paper.width() * 100), int(margins.left() * 100), int(margins.top() * 100),
                   int(margins.right() * 100), int(margins.bottom() * 100));
}

void TFrmRTF::AttachSpellChecker(const QString& affixPath, const QString& dictionaryPath)
{
    // The earlier highlighter goes first, so that two of them never work on the same document. The
    // new one has the document as its first argument and checks the text with the two given files.
    delete mSpell;
    mSpell = new ui::SpellHighlighter(RTFEdit->document(), affixPath, dictionaryPath);
}
