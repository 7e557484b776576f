/*
 * Shows a PDF document or, in the same place, the reason it could not be loaded. OpenFile() loads
 * the document, chooses between the view and the error label, and refreshes the tool bar. Page
 * moves go through the view's page navigator, whose signal leads back to showPageNumber(), so
 * scrolling updates the number and the buttons just as a click does. Page numbers are zero-based
 * inside and one-based on screen.
 */
#include "modules/web/UAM015B.h"

#include "core/framework/UFormKit.h"

#include <QLabel>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Gives the reason in French, or an empty string for None. The last two cases leave the switch for
// the general message, which also covers a value not listed.
QString errorMessage(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::None: return {};
    case QPdfDocument::Error::FileNotFound: return QStringLiteral("Le fichier est introuvable.");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("Le fichier n'est pas un document PDF lisible.");
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("Le document est protégé par un mot de passe.");
    case QPdfDocument::Error::UnsupportedSecurityScheme:
        return QStringLiteral("La protection de ce document n'est pas prise en charge.");
    case QPdfDocument::Error::DataNotYetAvailable:
    case QPdfDocument::Error::Unknown: break;
    }
    return QStringLiteral("Le document ne peut pas être ouvert.");
}

// Zooming out multiplies by 1 / 1.25 = 0.8, so one click each way returns to the starting zoom.
constexpr qreal kZoomStep = 1.25;

} // namespace

TFAM015B::TFAM015B(QWidget* parent) : TFMainMDI(parent)
{
    setObjectName(QStringLiteral("FAM015B"));
    setWindowTitle(QStringLiteral("Documents"));
    PanBottom->hide();
    Document = new QPdfDocument(this);
    Document->setObjectName(QStringLiteral("Document"));
    // This must come before showPageNumber() below, which writes to the label and buttons made
    // here. The click handlers use PdfView, but only when clicked, so it may be created
    // afterwards.
    buildToolBar();

    Pages = own(new QStackedWidget(panForm));
    Pages->setObjectName(QStringLiteral("Pages"));
    PdfView = own(new QPdfView(Pages));
    PdfView->setObjectName(QStringLiteral("PdfView"));
    PdfView->setPageMode(QPdfView::PageMode::MultiPage);
    PdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    PdfView->setDocument(Document);
    lbErreur = own(new QLabel(Pages));
    lbErreur->setObjectName(QStringLiteral("lbErreur"));
    lbErreur->setAlignment(Qt::AlignCenter);
    lbErreur->setWordWrap(true);
    // A stacked widget shows the first widget added, so the view is in front until a load fails.
    Pages->addWidget(PdfView);
    Pages->addWidget(lbErreur);
    connect(PdfView->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, [this] { showPageNumber(); });
    showPageNumber();

    auto* layout = new QVBoxLayout(panForm);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Pages, 1);
    resize(800, 600);
}

TFAM015B::~TFAM015B() = default;

void TFAM015B::buildToolBar()
{
    const TFormKit kit(this);
    ToolBar1 = own(new QToolBar(panForm));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    btPagePrecedente = kit.toolButton(ToolBar1, QStringLiteral("btPagePrecedente"), QString(), 92);
    btPagePrecedente->setToolTip(QStringLiteral("Page précédente"));
    btPageSuivante = kit.toolButton(ToolBar1, QStringLiteral("btPageSuivante"), QString(), 91);
    btPageSuivante->setToolTip(QStringLiteral("Page suivante"));
    lbPage = kit.label(ToolBar1, QStringLiteral("lbPage"), QString());
    ToolBar1->addWidget(lbPage);
    ToolBar1->addSeparator();
    btZoomMoins = kit.toolButton(ToolBar1, QStringLiteral("btZoomMoins"), QStringLiteral("Zoom -"), TFormKit::kNoImage);
    btZoomPlus = kit.toolButton(ToolBar1, QStringLiteral("btZoomPlus"), QStringLiteral("Zoom +"), TFormKit::kNoImage);
    btLargeur =
        kit.toolButton(ToolBar1, QStringLiteral("btLargeur"), QStringLiteral("Pleine largeur"), TFormKit::kNoImage);
    // The expanding spacer takes the free width and pushes the closing button to the far end.
    auto* spacer = new QWidget(ToolBar1);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    ToolBar1->addWidget(spacer);
    // The closing button is the window's own "Fermer", moved up beside the pages' tools.
    btFermer->setParent(ToolBar1);
    ToolBar1->addWidget(btFermer);

    connect(btPagePrecedente, &QToolButton::clicked, this,
            [this] { goToPage(PdfView->pageNavigator()->currentPage() - 1); });
    connect(btPageSuivante, &QToolButton::clicked, this,
            [this] { goToPage(PdfView->pageNavigator()->currentPage() + 1); });
    connect(btZoomPlus, &QToolButton::clicked, this, [this] { zoomBy(kZoomStep); });
    connect(btZoomMoins, &QToolButton::clicked, this, [this] { zoomBy(1 / kZoomStep); });
    connect(btLargeur, &QToolButton::clicked, this, [this] { PdfView->setZoomMode(QPdfView::ZoomMode::FitToWidth); });
}

void TFAM015B::OpenFile(const QString& Fichier)
{
    const QPdfDocument::Error error = Document->load(Fichier);
    // The text is emptied on success, so an empty errorText() after a load means that it worked.
    // On failure it holds the reason, a line break and the file name.
    lbErreur->setText(error == QPdfDocument::Error::None ? QString() : errorMessage(error) + u'\n' + Fichier);
    // The cast gives both branches one type; a view pointer and a label pointer have none in
    // common that the compiler would pick.
    Pages->setCurrentWidget(error == QPdfDocument::Error::None ? static_cast<QWidget*>(PdfView) : lbErreur);
    // Called directly because the navigator signals only a change of page, and a new file may
    // start on the same page 0 as the last one.
    showPageNumber();
}

int TFAM015B::pageCount() const
{
    return Document->pageCount();
}

QString TFAM015B::errorText() const
{
    return lbErreur->text();
}

void TFAM015B::goToPage(int page)
{
    // Valid pages run from 0 to pageCount() - 1. With no document the count is 0, so every request
    // is refused.
    if (page < 0 || page >= pageCount())
        return;
    // The empty point means the top of the page, and passing the current zoom back keeps the jump
    // from altering it.
    PdfView->pageNavigator()->jump(page, QPointF(), PdfView->pageNavigator()->currentZoom());
    showPageNumber();
}

void TFAM015B::zoomBy(qreal factor)
{
    // The view applies its zoom factor only in Custom mode; left on FitToWidth, the new factor
    // would have no visible effect.
    PdfView->setZoomMode(QPdfView::ZoomMode::Custom);
    // The factor stays between 0.1 and 10: from 9, another step would give 11.25 and is held at
    // 10.
    PdfView->setZoomFactor(qBound(0.1, PdfView->zoomFactor() * factor, 10.0));
}

void TFAM015B::showPageNumber()
{
    const int count = pageCount();
    const int current = PdfView->pageNavigator()->currentPage();
    // With 10 pages and current at 2, the label reads "Page 3 / 10"; without pages it is empty.
    lbPage->setText(count > 0 ? QStringLiteral(" Page %1 / %2 ").arg(current + 1).arg(count) : QString());
    // Without a document, or at either end, a button with nowhere to go is greyed.
    btPagePrecedente->setEnabled(count > 0 && current > 0);
    // In a one-page document current and count - 1 are both 0, so both page buttons are grey.
    btPageSuivante->setEnabled(count > 0 && current < count - 1);
    for (QToolButton* zoom : {btZoomMoins, btZoomPlus, btLargeur})
        zoom->setEnabled(count > 0);
}
