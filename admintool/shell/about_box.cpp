#include "admintool/shell/about_box.h"

#include "admintool/common/system_info.h"
#include "platform/db/client_version.h"
#include "platform/db/database_error.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace wyn {

namespace {

QLabel* linkLabel(const QString& href, const QString& text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    // An empty text leaves the label blank instead of showing a link with nothing to click. Both
    // parts are escaped because the label parses its text as HTML.
    if (!text.isEmpty())
        label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(href.toHtmlEscaped(), text.toHtmlEscaped()));
    label->setOpenExternalLinks(true);
    return label;
}

QString clientText()
{
    // A DatabaseError gives an empty description, so the box still opens and the panel's last line
    // ends after "Client: ".
    try {
        return db::ClientVersion::current().displayText();
    } catch (const db::DatabaseError&) {
        return {};
    }
}

} // namespace

QString AboutBox::usageStatement()
{
    return QStringLiteral("This program administers InterBase and Firebird databases. It may be used and copied "
                          "freely; it comes without any warranty.");
}

QString AboutBox::panelText(const QString& usage, const QString& clientDescription)
{
    return usage + QStringLiteral("\nClient: ") + clientDescription;
}

AboutBox::AboutBox(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgAbout"));
    setWindowTitle(QStringLiteral("About...."));
    const TVersionInfo version = SystemInfo::programVersion();
    auto* layout = new QVBoxLayout(this);
    auto* product = new QLabel(version.ProductName, this);
    // A copy is changed and set back, so only this label turns bold.
    QFont bold = product->font();
    bold.setBold(true);
    product->setFont(bold);
    layout->addWidget(product);
    layout->addWidget(new QLabel(QStringLiteral("Version ") + version.ProductVersion, this));
    const QString email = QStringLiteral(WYN_MAKER_EMAIL);
    const QString homepage = QStringLiteral(WYN_MAKER_HOMEPAGE);
    layout->addWidget(linkLabel(QStringLiteral("mailto:") + email, email, this));
    layout->addWidget(linkLabel(homepage, homepage, this));
    layout->addWidget(new QLabel(version.Copyright, this));
    // The description stands in when the version data has no comments, and only one of the two is
    // shown.
    layout->addWidget(new QLabel(version.Comments.isEmpty() ? version.Description : version.Comments, this));
    layout->addWidget(new QLabel(SystemInfo::GetOSName(), this));
    auto* panel = new QPlainTextEdit(panelText(usageStatement(), clientText()), this);
    panel->setObjectName(QStringLiteral("memo"));
    panel->setReadOnly(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Base, Qt::white);
    panel->setPalette(white);
    layout->addWidget(panel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    setWindowIcon(QApplication::windowIcon());
}

void ShowAboutBox(QWidget* parent)
{
    // The box lives on the stack: exec() blocks until it is closed, and it is destroyed here,
    // ahead of its parent.
    AboutBox box(parent);
    box.exec();
}

} // namespace wyn
