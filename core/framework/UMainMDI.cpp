/*
 * Builds the common frame of a tabbed window and keeps its title, icon and tab in step. The
 * constructor only lays out the widgets; SetParam then gives the window its identity, adds the tab
 * and adjusts the datasets. Closing by the button goes through the sub-window when there is one,
 * and closeEvent runs the FormClose hook at most once.
 */
#include "core/framework/UMainMDI.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UFormTabs.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/db/update_sql.h"
#include "platform/ui/content_scroll_area.h"
#include "platform/ui/menu_images.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QVBoxLayout>

TFMainMDI::TFMainMDI(QWidget* parent) : TRUOForm(parent)
{
    // A child of the MDI area, not a dialog window of its own.
    setWindowFlags(Qt::Widget);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    bevelTopForm = own(new QFrame(this));
    bevelTopForm->setObjectName(QStringLiteral("bevelTopForm"));
    bevelTopForm->setFrameShape(QFrame::HLine);
    bevelTopForm->setFixedHeight(1);
    layout->addWidget(bevelTopForm);

    panForm = own(new QWidget(this));
    panForm->setObjectName(QStringLiteral("panForm"));
    // A window maximised in a workspace smaller than its content (a record card at
    // 1366x768) scrolls instead of losing the bottom of its pages.
    panScroll = own(new ui::ContentScrollArea(panForm, this));
    panScroll->setObjectName(QStringLiteral("panScroll"));
    layout->addWidget(panScroll, 1);

    PanBottom = own(new QWidget(this));
    PanBottom->setObjectName(QStringLiteral("PanBottom"));
    PanBottom->setFixedHeight(41);
    auto* bottom = new QHBoxLayout(PanBottom);
    // The stretch takes the free width and keeps the button at the right.
    bottom->addStretch();
    panButton = own(new QWidget(PanBottom));
    panButton->setObjectName(QStringLiteral("panButton"));
    auto* buttons = new QHBoxLayout(panButton);
    buttons->setContentsMargins(0, 0, 0, 0);
    btFermer = TFormKit(this).button(panButton, QStringLiteral("btFermer"), QStringLiteral("&Fermer"), 121);
    // In a dialog, push buttons are auto-default, so Enter pressed in a field could otherwise
    // close the window.
    btFermer->setAutoDefault(false);
    buttons->addWidget(btFermer);
    bottom->addWidget(panButton);
    layout->addWidget(PanBottom);
    connect(btFermer, &QPushButton::clicked, this, [this] { btFermerClick(); });
}

TFMainMDI::~TFMainMDI() = default;

// Cuts at the first colon only, so "A:B:C" gives "B:C "; without a colon the whole caption is
// kept. The trailing space is added in both cases.
QString TFMainMDI::captionOf(const QString& mCaption)
{
    const int colon = int(mCaption.indexOf(u':'));
    return (colon < 0 ? mCaption : mCaption.mid(colon + 1)) + u' ';
}

void TFMainMDI::SetParam(const QString& mName, const QString& mCaption, int mImgIndex, bool mApplyStyle,
                         bool DoRefreshData)
{
    TRUOForm::SetParam(mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData);
    TFormKit::CursorOverride wait;
    setObjectName(mName);
    setWindowTitle(captionOf(mCaption));
    // The window shows the picture of its tab, not the toolkit's logo.
    if (mImgIndex >= 0)
        setWindowIcon(ui::MenuImages::instance().icon(mImgIndex));
    // The sub-window has a title and icon of its own, so both are copied once the form's are set.
    if (QMdiSubWindow* sub = subWindow()) {
        sub->setWindowTitle(windowTitle());
        sub->setWindowIcon(windowIcon());
    }
    TFormTabs::instance().CreateTabForm(this, windowTitle(), mImgIndex);
    checkOldValuesOnReadCommitted();
}

void TFMainMDI::checkOldValuesOnReadCommitted()
{
    components().walk([](QObject* component) {
        auto* query = qobject_cast<db::Query*>(component);
        // Queries without an update object or a transaction are passed over, as are those on other
        // isolation levels.
        if (query && query->updateObject() && query->transaction() && query->transaction()->readsCommitted())
            query->updateObject()->setCheckOldValues(true);
    });
}

void TFMainMDI::Rename(const QString& mCaption)
{
    setWindowTitle(captionOf(mCaption));
    if (QMdiSubWindow* sub = subWindow())
        sub->setWindowTitle(windowTitle());
    TFormTabs::instance().SetTabCaption(this, windowTitle());
}

// Null when the form has no parent or its parent is another kind of widget; callers must test it.
QMdiSubWindow* TFMainMDI::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

bool TFMainMDI::closeWindow()
{
    // Closing the sub-window also closes the form inside it, so closeEvent runs on either path.
    if (QMdiSubWindow* sub = subWindow())
        return sub->close();
    return close();
}

void TFMainMDI::closeEvent(QCloseEvent* event)
{
    if (!m_closed) {
        // Set before the hook runs, so that a close triggered from within FormClose, or a later
        // one, does not roll back and unlock a second time.
        m_closed = true;
        FormClose();
    }
    event->accept();
    // Without a sub-window there is nobody else to free the window.
    if (!subWindow())
        deleteLater();
}

void TFMainMDI::keyPressEvent(QKeyEvent* event)
{
    // Escape would reject the dialog base; an MDI window stays open.
    if (event->key() == Qt::Key_Escape) {
        // Ignoring the event lets it travel on to the parent widget.
        event->ignore();
        return;
    }
    TRUOForm::keyPressEvent(event);
}
