#pragma once
// The documents window: one PDF file (help and documentation, printed
// reports) with page navigation and zoom. A file the PDF library cannot read
// shows why in place of the pages.

#include "core/framework/UMainMDI.h"

class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedWidget;
class QToolBar;
class QToolButton;

class TFAM015B : public TFMainMDI {
    Q_OBJECT
public:
    explicit TFAM015B(QWidget* parent = nullptr);
    ~TFAM015B() override;

    // Opens the file in the view; called by the factory.
    Q_INVOKABLE void OpenFile(const QString& Fichier);
    void OpenPDF(const QString& Fichier) { OpenFile(Fichier); }

    int pageCount() const;
    QString errorText() const;

    QToolBar* ToolBar1;
    QToolButton* btPagePrecedente;
    QToolButton* btPageSuivante;
    QToolButton* btZoomPlus;
    QToolButton* btZoomMoins;
    QToolButton* btLargeur;
    QLabel* lbPage;
    QStackedWidget* Pages;
    QPdfView* PdfView;
    QLabel* lbErreur;
    QPdfDocument* Document;

private:
    void buildToolBar();
    void goToPage(int page);
    void zoomBy(qreal factor);
    void showPageNumber();
};
