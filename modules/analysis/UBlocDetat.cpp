/*
 * Lets the user name a report block, collect report paths line by line and write them to a ".blc"
 * file in the report folder. Opening the drop-down fills it from ReportPath, and clicking an entry
 * appends a line to the memo, where lines can also be typed or edited. btOkClick takes the name
 * and the memo's lines, checks only the name, and writes the encoded bytes. ReportPath has to be
 * set beforehand: without it the drop-down stays empty and "&Ok" ends in an error.
 */
#include "modules/analysis/UBlocDetat.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UReportDispatch.h"
#include "core/framework/UReportMenu.h"
#include "platform/text/code_page.h"
#include "platform/ui/message_service.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>

TFBlocDetat::TFBlocDetat(QWidget* parent) : TRUOForm(parent)
{
    setObjectName(QStringLiteral("FBlocDetat"));
    setWindowTitle(CaptionText);
    setModal(true);
    resize(520, 360);
    const TFormKit kit(this);
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edNom = new QLineEdit(QStringLiteral("Nouveau bloc d'état"), this);
    edNom->setObjectName(QStringLiteral("edNom"));
    form->addRow(QStringLiteral("Nom du bloc d'état :"), edNom);
    layout->addLayout(form);
    lbNote = kit.label(this, QStringLiteral("lbNote"), NoteText);
    lbNote->setWordWrap(true);
    layout->addWidget(lbNote);
    meLignes = new QPlainTextEdit(this);
    meLignes->setObjectName(QStringLiteral("meLignes"));
    // Without wrapping, one row on screen is one line of the block file.
    meLignes->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(meLignes, 1);

    btAjouter = kit.button(this, QStringLiteral("btAjouter"), QStringLiteral("&Ajouter l'état..."), -1);
    // setMenu takes no ownership, so the button is made the menu's parent to delete it.
    pmEtats = new QMenu(btAjouter);
    pmEtats->setObjectName(QStringLiteral("pmEtats"));
    btAjouter->setMenu(pmEtats);
    // Filled at each opening: reports added to the folder meanwhile are offered.
    connect(pmEtats, &QMenu::aboutToShow, this, &TFBlocDetat::FillReports);
    btOk = kit.button(this, QStringLiteral("btOk"), QStringLiteral("&Ok"), 120);
    btAnnuler = kit.button(this, QStringLiteral("btAnnuler"), QStringLiteral("&Annuler"), 121);
    connect(btOk, &QPushButton::clicked, this, &TFBlocDetat::btOkClick);
    connect(btAnnuler, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btAjouter);
    buttons->addStretch();
    buttons->addWidget(btOk);
    buttons->addWidget(btAnnuler);
    layout->addLayout(buttons);
}

void TFBlocDetat::FillReports()
{
    // Goes before clear(), which deletes the actions the menu owns. Both run before the test on
    // ReportPath, so entries of an earlier folder do not linger.
    TReportMenu::clearEntries(pmEtats);
    pmEtats->clear();
    if (ReportPath.isEmpty())
        return;
    TReportDispatch::instance().LoadTreeReport(pmEtats, ReportPath, false, 0, kReportImage,
                                               [this](QAction* entry) { ClickTreeAddBloc(entry); });
}

void TFBlocDetat::ClickTreeAddBloc(QAction* Sender)
{
    if (!Sender)
        return;
    const TReportMenu::EntryPath entry = TReportMenu::entryPath(Sender);
    // The file keeps the "\" separators every installation reads back.
    QString folder = entry.folderPart;
    folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // The disk test uses the folder part as the menu gives it; only the written line gets the "\"
    // separators. A folder part "Ventes/" with the name "Mois" gives the line "Ventes\Mois.fr3"
    // when that file exists.
    const QString onDisk = ReportPath + entry.folderPart + entry.name;
    const QString extension =
        QFileInfo(onDisk + QStringLiteral(".fr3")).isFile() ? QStringLiteral(".fr3") : QStringLiteral(".fr4");
    meLignes->appendPlainText(folder + entry.name + extension);
}

// Judges the trimmed name, the form btOkClick also uses for the path. Two dots in a row are
// refused anywhere, so "a..b" fails while "a.b" passes.
bool TFBlocDetat::isAllowedName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(QLatin1String("..")))
        return false;
    for (const QChar character : trimmed)
        if (character.unicode() < 32 || QStringLiteral("\\/:*?\"<>|").contains(character))
            return false;
    // The name must also exist in Windows-1252, the encoding of the block's lines.
    return text::CodePage::canEncode(trimmed, text::CodePage::Page::Windows1252);
}

QStringList TFBlocDetat::lines() const
{
    const QString text = meLignes->toPlainText();
    // Splitting an empty text would give one empty line, and the file would hold a lone line end;
    // an empty list gives an empty file.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// The last line gets its CR LF too: "a" and "b" become "a\r\nb\r\n". Characters outside
// Windows-1252 are replaced, not refused as they are in the name.
QByteArray TFBlocDetat::blockBytes(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += text::CodePage::toWindows1252(line, text::CodePage::Unrepresentable::Replace) + "\r\n";
    return bytes;
}

void TFBlocDetat::btOkClick()
{
    const QString name = edNom->text().trimmed();
    if (ReportPath.isEmpty() || !isAllowedName(name)) {
        ui::messages().error(ReportPath.isEmpty() ? WriteErrorText.arg(name) : RefusedNameText);
        reject();
        return;
    }
    const QString path = ReportPath + name + QStringLiteral(".blc");
    // QSaveFile writes to a temporary file and puts it in place only at commit(). After a failed
    // write an existing block of that name is still whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(blockBytes(lines())) < 0 || !file.commit()) {
        ui::messages().error(WriteErrorText.arg(path));
        reject();
        return;
    }
    accept();
}
