#pragma once
// The base of every window that lives as a tab inside the main window: a thin
// top bevel, the content panel panForm (scrolling when it cannot be shown
// whole) and the bottom bar with "&Fermer".
// SetParam names the window (the name the factory finds it by), shows the
// part of the caption after the colon and adds its tab. Closing frees it.

#include "core/framework/URuoForm.h"

class QFrame;
class QMdiSubWindow;
class QPushButton;
class QWidget;
namespace ui {
class ContentScrollArea;
}

class TFMainMDI : public TRUOForm {
    Q_OBJECT
public:
    explicit TFMainMDI(QWidget* parent = nullptr);
    ~TFMainMDI() override;

    void SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                  bool DoRefreshData) override;

    // Shows the window under a new caption, in its title and its tab.
    void Rename(const QString& mCaption);

    // Set by the factory when a request found this window already open.
    bool AlreadyOpen = false;

    // The sub-window of the MDI area that shows the form, if any.
    QMdiSubWindow* subWindow() const;
    // Closes the window (its sub-window when it has one); false when refused.
    bool closeWindow();
    void btFermerClick() { closeWindow(); }

    // Every dataset of the window (frames included) that writes through an
    // update object on a read-committed transaction compares the values it
    // read: such a transaction sees what others commit while the window is
    // open, so an update that wrote back every column would silently undo
    // another user's change. SetParam and the record windows' SetData run it,
    // once the window and its frames have built their datasets.
    void checkOldValuesOnReadCommitted();

    // "AM009-A:Individus" gives "Individus ".
    static QString captionOf(const QString& mCaption);

    QFrame* bevelTopForm;
    QWidget* PanBottom;
    QWidget* panButton;
    QPushButton* btFermer;
    QWidget* panForm;
    // Holds panForm; scrolls when the window is smaller than its content.
    ui::ContentScrollArea* panScroll;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // The window closes: descendants roll back, unlock and save their options.
    virtual void FormClose() {}

private:
    bool m_closed = false;
};
