/*
 * Asks for the period and options of an agenda export and keeps the answers in public members for
 * the caller. FormShow sets the default dates and clears OKClick; btOKClick copies the controls
 * into DEBUT, FIN and TRAV before closing. The caller has to test OKClick first, since after a
 * cancel the other results do not reflect the controls.
 */
#include "modules/planning/UAM030I.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TFAM030I::TFAM030I(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAM030I"));
    setWindowTitle(QStringLiteral("Exportation de mon agenda "));
    auto* layout = new QVBoxLayout(this);
    auto* dates = new QFormLayout;
    DateDEB = new QDateEdit(this);
    DateDEB->setObjectName(QStringLiteral("DateDEB"));
    DateDEB->setCalendarPopup(true);
    DateFIN = new QDateEdit(this);
    DateFIN->setObjectName(QStringLiteral("DateFIN"));
    DateFIN->setCalendarPopup(true);
    dates->addRow(QStringLiteral("Date de début :"), DateDEB);
    dates->addRow(QStringLiteral("Date de fin :"), DateFIN);
    layout->addLayout(dates);
    auto* target = new QGroupBox(QStringLiteral("Exporter vers ..."), this);
    auto* targetLayout = new QHBoxLayout(target);
    // Sharing the group box as parent makes the two radio buttons exclude each other.
    rbOutlook = new QRadioButton(QStringLiteral("Outlook"), target);
    rbOutlook->setObjectName(QStringLiteral("rbOutlook"));
    rbSunBird = new QRadioButton(QStringLiteral("Sunbird"), target);
    rbSunBird->setObjectName(QStringLiteral("rbSunBird"));
    targetLayout->addWidget(rbOutlook);
    targetLayout->addWidget(rbSunBird);
    layout->addWidget(target);
    cbTrav = new QCheckBox(QStringLiteral("Ne pas exporter les travaux"), this);
    cbTrav->setObjectName(QStringLiteral("cbTrav"));
    layout->addWidget(cbTrav);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOK = new QPushButton(QStringLiteral("&OK"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    btOK->setDefault(true);
    BitBtn1 = new QPushButton(QStringLiteral("&Annuler"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addWidget(btOK);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    rbSunBird->setChecked(true);
    cbTrav->setChecked(true);
    // Gives the dates a value from construction on, before the window is first shown.
    FormShow();
}

void TFAM030I::FormShow()
{
    const QDate tomorrow = QDate::currentDate().addDays(1);
    DateDEB->setDate(tomorrow);
    DateFIN->setDate(tomorrow);
    OKClick = false;
}

void TFAM030I::btOKClick()
{
    // True means that works are left out, as the caption of the box says.
    TRAV = cbTrav->isChecked();
    OKClick = true;
    DEBUT = QDateTime(DateDEB->date(), QTime(0, 0));
    // The last day is included: choosing the 10th for both dates gives the 10th at 00:00 to the
    // 10th at 23:59.
    FIN = QDateTime(DateFIN->date(), QTime(23, 59));
    accept();
}

void TFAM030I::BitBtn1Click()
{
    OKClick = false;
    reject();
}
