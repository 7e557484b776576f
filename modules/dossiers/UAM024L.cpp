/*
 * Lets the user tick parts of a follow-up type file and imports them into a target.
 * LoadXMLDocument has to run first: it keeps the document and the target and builds one unticked
 * row per label of TFollowUpTypeImport::tickList. Ok then calls PushBoutonOK, which turns the rows
 * back into a list of flags, passes it to TFollowUpTypeImport::run and shows the report's summary.
 */
#include "modules/dossiers/UAM024L.h"

#include "platform/ui/message_service.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TFAM024L::TFAM024L(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FAM024L"));
    setWindowTitle(QStringLiteral("FAM024L"));
    const auto button = [this](const char* name, const QString& text) {
        auto* pushButton = new QPushButton(text, this);
        pushButton->setObjectName(QString::fromLatin1(name));
        return pushButton;
    };
    lbHeader = new QLabel(QStringLiteral("Importation de fichier de dossiers"), this);
    lbHeader->setObjectName(QStringLiteral("lbHeader"));
    lbIndication = new QLabel(QString::fromUtf8("Indiquez les éléments à importer"), this);
    lbIndication->setObjectName(QStringLiteral("lbIndication"));
    ChkSuiv = new QCheckBox(QStringLiteral("Identification du dossier"), this);
    ChkSuiv->setObjectName(QStringLiteral("ChkSuiv"));
    Chk_XML = new QListWidget(this);
    Chk_XML->setObjectName(QStringLiteral("Chk_XML"));
    BtnSelect = button("BtnSelect", QStringLiteral("&Tout selectionner"));
    BtnUnselect = button("BtnUnselect", QString::fromUtf8("&Tout déselectionner"));
    BitBtn1 = button("BitBtn1", QStringLiteral("&Ok"));
    BitBtn2 = button("BitBtn2", QStringLiteral("A&nnuler"));

    connect(BtnSelect, &QPushButton::clicked, this, [this] { setAllTicked(true); });
    connect(BtnUnselect, &QPushButton::clicked, this, [this] { setAllTicked(false); });
    // The import runs before the dialog closes, so its information box appears over the open
    // dialog; an exception from it would skip accept().
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        PushBoutonOK(XMLDoc);
        accept();
    });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbHeader);
    layout->addWidget(lbIndication);
    layout->addWidget(ChkSuiv);
    layout->addWidget(Chk_XML, 1);
    auto* selection = new QHBoxLayout;
    selection->addWidget(BtnSelect);
    selection->addWidget(BtnUnselect);
    selection->addStretch();
    layout->addLayout(selection);
    auto* closing = new QHBoxLayout;
    closing->addStretch();
    closing->addWidget(BitBtn2);
    closing->addWidget(BitBtn1);
    layout->addLayout(closing);
    resize(480, 560);
}

void TFAM024L::LoadXMLDocument(const TFollowUpTypeFile::Element& mDoc, TFollowUpTypeImportTarget* mFiche)
{
    // The target is kept as a bare pointer and must outlive its use here, while the document is
    // copied.
    mFiche24A = mFiche;
    XMLDoc = mDoc;
    NBChk = 0;
    Chk_XML->clear();
    for (const QString& label : TFollowUpTypeImport::tickList(mDoc)) {
        auto* entry = new QListWidgetItem(label, Chk_XML);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        // A list item shows a check box once it has a check state, so the state is set explicitly
        // even for an unticked row.
        entry->setCheckState(Qt::Unchecked);
        ++NBChk;
    }
}

TFollowUpTypeImport::Report TFAM024L::PushBoutonOK(const TFollowUpTypeFile::Element& mDoc)
{
    TFollowUpTypeImport::Report report;
    // Without a target nothing is imported and an empty report is returned; Ok still closes the
    // dialog.
    if (!mFiche24A)
        return report;
    QList<bool> ticked;
    // The flags are matched to the document by position: row 2 ticked alone out of four gives
    // false, false, true, false. mDoc must therefore be the document the rows were built from, and
    // the rows must keep their order.
    for (int row = 0; row < Chk_XML->count(); ++row)
        ticked << (Chk_XML->item(row)->checkState() == Qt::Checked);
    report = TFollowUpTypeImport::run(mDoc, ticked, ChkSuiv->isChecked(), *mFiche24A);
    const QString summary = report.summary();
    if (!summary.isEmpty())
        ui::messages().information(summary);
    return report;
}

void TFAM024L::setAllTicked(bool ticked)
{
    // The identification box is outside the list, so it is set apart from the rows.
    ChkSuiv->setChecked(ticked);
    for (int row = 0; row < Chk_XML->count(); ++row)
        Chk_XML->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}
