/*
 * Asks for one signed quantity and turns it into a stock movement of the article named by
 * FREF_ART. The first showing runs load(), which fills the article fields and the type list
 * through trMove. Ok parses the quantity and hands the movement to sales::TStockMover in that same
 * transaction; only a Done outcome commits and closes the dialog. FREF_ART has to be set before
 * the first load(), because showing the dialog again does not read the article again.
 */
#include "modules/sales/UAM002H.h"

#include "core/framework/Session.h"
#include "core/framework/UFormKit.h"
#include "modules/sales/USalesStock.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFAM002H::TFAM002H(QWidget* parent) : TRUOForm(parent)
{
    const TFormKit kit(this);
    setObjectName(QStringLiteral("FAM002H"));
    setWindowTitle(CaptionText);
    setModal(true);
    // Both queries and the movement share this transaction, so the commit or rollback that ends it
    // covers them together.
    trMove = kit.transaction(QStringLiteral("trMove"));
    QArticle = kit.query(QStringLiteral("QArticle"), trMove);
    QArticle->setSql(QStringList{QStringLiteral("SELECT *"), QStringLiteral("FROM REF_FAC_ARTICLE"),
                                 QStringLiteral("WHERE REF_ART = :pREF_ART")});
    QArticle->setReadOnly(true);
    QTypes = kit.query(QStringLiteral("QTypes"), trMove);
    QTypes->setSql(QStringList{QStringLiteral("select NUM_REF_SP, LIBELLE_REF_SP"), QStringLiteral("from REF_SP"),
                               QStringLiteral("where NUM_CAT_REF_SP = 233"),
                               QStringLiteral("order by ORDER_REF_SP, NUM_REF_SP")});
    QTypes->setReadOnly(true);

    edRef = own(new QLineEdit(this));
    edRef->setObjectName(QStringLiteral("edRef"));
    edRef->setReadOnly(true);
    edLibelle = own(new QLineEdit(this));
    edLibelle->setObjectName(QStringLiteral("edLibelle"));
    edLibelle->setReadOnly(true);
    cbType = own(new QComboBox(this));
    cbType->setObjectName(QStringLiteral("cbType"));
    edNombre = own(new QLineEdit(this));
    edNombre->setObjectName(QStringLiteral("edNombre"));
    lbHint = kit.label(this, QStringLiteral("lbHint"),
                       QStringLiteral("Saisir un nombre négatif pour enlever des articles."));
    edObs = own(new QPlainTextEdit(this));
    edObs->setObjectName(QStringLiteral("edObs"));
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("&Ok"), 120);
    // Enter in a single-line field presses Ok; the observation editor keeps Enter for its own line
    // breaks.
    btOk->setDefault(true);
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    connect(btOk, &QPushButton::clicked, this, [this] { btOkClick(); });

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Référence article"), edRef);
    form->addRow(QStringLiteral("Désignation"), edLibelle);
    form->addRow(QStringLiteral("Type de mouvement"), cbType);
    form->addRow(QStringLiteral("Nombre d'articles"), edNombre);
    form->addRow(QString(), lbHint);
    form->addRow(QStringLiteral("Observation / Libellé de l'opération"), edObs);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* buttons = TFormKit::buttonRow({btAnnuler, btOk});
    buttons->insertStretch(0, 1);
    layout->addLayout(buttons);
    resize(460, 320);
}

TFAM002H::~TFAM002H()
{
    // After an accepted movement the commit has already ended the transaction; this covers a
    // dialog that was cancelled or refused while its transaction was still active.
    if (trMove->active())
        trMove->rollback();
}

void TFAM002H::showEvent(QShowEvent* event)
{
    TRUOForm::showEvent(event);
    // A dialog shown a second time keeps its article and list as first read.
    if (!m_loaded)
        load();
}

void TFAM002H::load()
{
    m_loaded = true;
    QArticle->close();
    QArticle->setParam(QStringLiteral("pREF_ART"), FREF_ART);
    QArticle->open();
    // An unknown reference is still displayed as given, with an empty designation, and Ok is
    // disabled below.
    edRef->setText(QArticle->isEmpty() ? FREF_ART : QArticle->fieldByName(QStringLiteral("REF_ART"))->asString());
    edLibelle->setText(QArticle->isEmpty() ? QString()
                                           : QArticle->fieldByName(QStringLiteral("LIBELLE_ART"))->asString());
    QTypes->close();
    QTypes->open();
    QTypes->fetchAll();
    cbType->clear();
    // Each item's data holds NUM_REF_SP, which btOkClick() reads back as the movement type.
    for (QTypes->first(); !QTypes->eof(); QTypes->next())
        cbType->addItem(QTypes->fieldByName(QStringLiteral("LIBELLE_REF_SP"))->asString(),
                        QTypes->fieldByName(QStringLiteral("NUM_REF_SP"))->value());
    cbType->setCurrentIndex(cbType->count() > 0 ? 0 : -1);
    btOk->setEnabled(!QArticle->isEmpty() && cbType->count() > 0);
    edNombre->setFocus();
}

std::optional<double> TFAM002H::readNumber(const QString& text)
{
    // French grouping may use an ordinary, a no-break or a narrow no-break space. All three go
    // before parsing, so "1 234,5" gives 1234.5 and "-3" gives -3; empty text fails and returns
    // nothing.
    QString typed = text.trimmed();
    typed.remove(u' ');
    typed.remove(QChar(0x00A0));
    typed.remove(QChar(0x202F));
    bool ok = false;
    const double value = QLocale(QLocale::French, QLocale::France).toDouble(typed, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void TFAM002H::btOkClick()
{
    // Lets the method be called without the dialog having been shown.
    if (!m_loaded)
        load();
    const std::optional<double> quantity = readNumber(edNombre->text());
    if (!quantity) {
        ui::messages().warning(BadNumberText);
        return;
    }
    sales::TStockMover mover(*TFormKit::runDatabase(), *trMove);
    // The sign travels with the quantity: -3 takes three articles out. Zero is a readable number
    // and is not stopped here.
    const sales::MoveOutcome outcome =
        mover.move(sales::StockMove{FREF_ART, QDateTime::currentDateTime(), Session::current().userFullName,
                                    cbType->currentData().toInt(), QVariant(), *quantity, edObs->toPlainText()});
    if (outcome == sales::MoveOutcome::Done) {
        trMove->commit();
        accept();
        return;
    }
    // Nothing is committed or closed on this path, so the entered values remain for another try.
    ui::messages().warning(outcome == sales::MoveOutcome::Busy ? sales::TStockMover::busyText(FREF_ART)
                                                               : sales::TStockMover::ImpossibleText);
}
