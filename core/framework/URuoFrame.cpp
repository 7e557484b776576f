#include "core/framework/URuoFrame.h"

#include "core/framework/UGlobalData.h"
#include "core/framework/URuoForm.h"

#include "platform/ui/app_style.h"
#include "platform/ui/form_styler.h"

TRUOFrame::TRUOFrame(QWidget* parent) : QFrame(parent)
{
    // The frame itself shows its window's colour; only its parts are dressed.
    FrameStyler = new ui::FormStyler(nullptr, this);
    FrameStyler->setObjectName(QStringLiteral("FrameStyler"));
}

void TRUOFrame::ApplyAppStyle()
{
    setAutoFillBackground(false);
    FrameStyler->setAppStyle(GlobalData ? GlobalData->AppStyle : nullptr);
    TRUOForm::applyStylers(m_components, *FrameStyler);
}
