/*
 * Lays out the product labels, the terms and an Ok button, then fills in the two version lines
 * whenever the window is shown. The build number comes from the Qt application object and must
 * have been set before that. The database version is read from APP_VERSION in a short transaction
 * of its own, and only while the shared connection is open.
 */
#include "modules/admin/UAbout.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UGlobalFunction.h"

#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <stdexcept>

TFAbout::TFAbout(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FAbout"));
    setWindowTitle(QStringLiteral("A propos..."));
    lbProduct = own(new QLabel(QStringLiteral("Tamro"), this));
    lbNotice = own(new QLabel(QStringLiteral("Brelac"), this));
    const TFormKit kit(this);
    // Both version labels start empty; FormShow() fills them.
    lbVersion = kit.label(this, QStringLiteral("lbVersion"), QString());
    lbVersionBase = kit.label(this, QStringLiteral("lbVersionBase"), QString());
    Memo = own(new QPlainTextEdit(this));
    Memo->setReadOnly(true);
    Memo->setPlainText(QStringLiteral("Ce logiciel est mis à disposition de l'organisme dans les conditions de son "
                                      "contrat d'utilisation."));
    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("Ok"), TFormKit::kNoImage);
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* widget : {static_cast<QWidget*>(lbProduct), static_cast<QWidget*>(lbNotice),
                            static_cast<QWidget*>(lbVersion), static_cast<QWidget*>(lbVersionBase)})
        layout->addWidget(widget);
    layout->addWidget(Memo, 1);
    layout->addWidget(btOk, 0, Qt::AlignRight);
}

void TFAbout::FormShow()
{
    const QString version = QCoreApplication::applicationVersion();
    // Checked before any label is written: without an application version, showing the window
    // raises an error instead of giving an incomplete number.
    if (version.isEmpty())
        throw std::runtime_error(MissingVersionText.toStdString());
    lbVersion->setText(QStringLiteral("version software : 4.2 , build n° ") + version);
    // Without a connection the window still opens, with the software line filled and the database
    // line left blank.
    if (!GlobalFunction || !GlobalFunction->DBBrelac->connected())
        return;
    db::Database* database = GlobalFunction->DBBrelac;
    db::Transaction trVersion(database);
    trVersion.start();
    {
        // The inner block destroys the statement before the transaction it runs in is committed.
        db::Statement QVersion(database, &trVersion);
        QVersion.prepare(QStringLiteral("select LOG_VERSION from APP_VERSION where LOG_NOM = :pNom"));
        QVersion.setParam(QStringLiteral("pNom"), QStringLiteral("DBBRELAC"));
        QVersion.execute();
        // When no row is named DBBRELAC the label stays empty and no error is raised.
        if (QVersion.fetch())
            lbVersionBase->setText(QStringLiteral("version base de données : ") + QVersion.value(0).toString());
    }
    trVersion.commit();
}
