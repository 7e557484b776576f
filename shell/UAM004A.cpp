/*
 * Hides the base window's bottom panel and gives panForm a borderless layout, which setFrame()
 * needs to exist.
 */
#include "shell/UAM004A.h"

#include <QVBoxLayout>

TFAM004A::TFAM004A(QWidget* parent) : TFMainMDI(parent)
{
    PanBottom->hide();
    auto* layout = new QVBoxLayout(panForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void TFAM004A::setFrame(QWidget* frame)
{
    frame->setParent(panForm);
    panForm->layout()->addWidget(frame);
    frame->show();
}
