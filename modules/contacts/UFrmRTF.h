#pragma once
// The small word processor record windows embed to edit one rich-text
// column of their record (a letter's body, a follow-up's comments): toolbar,
// ruler with three indent markers, page-width editing area, caret position.

#include "core/framework/URuoFrame.h"

#include <QPageLayout>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QStatusBar;
class QToolButton;

namespace db {
class Transaction;
}
namespace ui {
class DBRichEdit;
class SpellHighlighter;
} // namespace ui

class TFrmRTF : public TRUOFrame {
    Q_OBJECT
public:
    explicit TFrmRTF(QWidget* parent = nullptr);
    ~TFrmRTF() override;

    ui::DBRichEdit* RTFEdit;

    void SetupRuler();
    void DefineFont();
    void Valider();
    void Reload();
    void NoValidation() { Changer = false; }

    bool changed() const { return Changer; }
    // Prints on the given printer, page by page, as the print button does.
    void PrintTo(QPrinter& printer);
    // What the page-setup dialog's OK does, with its values in hundredths of millimetres.
    void ApplyPageSetup(int paperWidth, int leftMargin, int topMargin, int rightMargin, int bottomMargin);
    // The spell check of record windows: underlines unknown words while typing.
    void AttachSpellChecker(const QString& affixPath, const QString& dictionaryPath);

    // The ruler markers' handlers, given the mouse's x in the marker.
    void MarkerMouseDown(QLabel* marker, int x);
    void MarkerMouseMove(QLabel* marker, int x);
    void MarkerMouseUp(QLabel* marker);
    void RTFEditSelectionChange();

    int LeftMarge = 0, TopMarge = 0, RightMarge = 0, BottomMarge = 0; // twips

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildToolbar(QWidget* bar);
    void buildRuler();
    // iconName: the freedesktop name of the button's picture.
    QToolButton* toolButton(QWidget* bar, const char* name, const QString& hint, const char* iconName,
                            QAction* action = nullptr);
    QAction* checkAction(const char* name, const QString& text, const QString& category);
    void ApplyStyleAction(QAction* action);
    void ApplyAlignmentAction(QAction* action);
    void ApplyBullets();
    void FollowStyleActions();
    void LayoutPageWidth();
    void OpenFile();
    void SaveFileAs();
    void PrintWithDialog();
    void PageSetupWithDialog();
    void ChooseFont();
    QString ReadParam(const QString& key);
    void setParagraphRightIndent(double points);

    bool Changer = false;
    bool FDragging = false;
    int FDragOfs = 0;

    db::Transaction* trFont = nullptr;
    QWidget* PanelEditor;
    QWidget* Ruler;
    QLabel* RulerLine;
    QLabel* FirstInd;
    QLabel* LeftInd;
    QLabel* RightInd;
    QStatusBar* StatusBar;
    QFontComboBox* cbFont;
    QComboBox* cbSize;
    QMenu* popMenu;
    QAction *acGras, *acItalic, *acUnderlined;
    QAction *acLeft, *acCenter, *acRight, *acJustify, *acPuce;
    ui::SpellHighlighter* mSpell = nullptr;
};
