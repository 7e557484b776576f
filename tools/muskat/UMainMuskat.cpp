/*
 * Shows a fixed waiting text and hands the window itself to the work as its message sink. Errors
 * and warnings both go through showBox, which puts the box on the window's own thread, whichever
 * thread reports.
 */
#include "tools/muskat/UMainMuskat.h"

#include <QLabel>
#include <QMessageBox>
#include <QThread>
#include <QVBoxLayout>

const QString TFMainMuskat::kApplicationTitle = QStringLiteral("Ajout modèle d'analyse");

TFMainMuskat::TFMainMuskat(std::function<void(TMuskatMessageSink& sink)> work, QWidget* parent)
    : TRunOnShowDialog(
        QStringLiteral("FMainMuskat"), QStringLiteral("Ajout des modèles d'analyse"),
        [this, work = std::move(work)] {
            work(*this);
            return 0;
        },
        parent)
{
    setFixedSize(574, 240);
    auto* layout = new QVBoxLayout(this);
    auto* text =
        new QLabel(QStringLiteral("Ajout des nouveaux modèles d'analyse en cours...\n\nPatientez svp..."), this);
    text->setObjectName(QStringLiteral("Label1"));
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
}

void TFMainMuskat::error(const QString& text)
{
    showBox(true, text);
}

void TFMainMuskat::warning(const QString& text)
{
    showBox(false, text);
}

void TFMainMuskat::showBox(bool isError, const QString& text)
{
    const auto show = [this, isError, text] {
        if (isError)
            QMessageBox::critical(this, windowTitle(), text);
        else
            QMessageBox::warning(this, windowTitle(), text);
    };
    // A blocking queued call made from the window's own thread would deadlock, so there the box is
    // shown directly. From another thread the caller waits until the user has closed it.
    if (QThread::currentThread() == thread())
        show();
    else
        QMetaObject::invokeMethod(this, show, Qt::BlockingQueuedConnection);
}
