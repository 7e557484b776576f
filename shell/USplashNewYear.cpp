/*
 * Types a greeting into a label, one more character at each timer tick, until the whole text
 * stands there. The text is fixed when the form is built and m_shown counts the characters already
 * out; the Ok button closes the form without waiting for the end.
 */
#include "shell/USplashNewYear.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TFSplashNewYear::TFSplashNewYear(QWidget* parent) : TRUOForm(parent), m_text(greeting())
{
    setWindowTitle(QStringLiteral("Nouvelle année"));
    auto* layout = new QVBoxLayout(this);
    lbVoeux = own(new QLabel(this));
    lbVoeux->setObjectName(QStringLiteral("lbVoeux"));
    lbVoeux->setMinimumSize(360, 80);
    layout->addWidget(lbVoeux, 1);
    btOk = own(new QPushButton(QStringLiteral("&Ok"), this));
    btOk->setObjectName(QStringLiteral("btOk"));
    layout->addWidget(btOk, 0, Qt::AlignRight);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    tmTyping = own(new QTimer(this));
    tmTyping->setInterval(60);
    connect(tmTyping, &QTimer::timeout, this, [this] { typeNextCharacter(); });
    tmTyping->start();
}

QString TFSplashNewYear::greeting()
{
    return QStringLiteral("Le Brelac vous présente\r\nses meilleurs voeux pour l'année ")
        + QString::number(QDate::currentDate().year());
}

void TFSplashNewYear::typeNextCharacter()
{
    // The timer stops on the tick after the last character, when nothing is left to add.
    if (m_shown >= m_text.size()) {
        tmTyping->stop();
        return;
    }
    // The count runs over the stored text, so CR and LF take a tick each.
    ++m_shown;
    // A CR LF pair is one line break on screen.
    lbVoeux->setText(m_text.left(m_shown).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}
