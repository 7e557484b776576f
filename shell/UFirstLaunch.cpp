/*
 * Leads the user through four pages, keeps the input in the edit fields and writes it to the
 * database in one go at the end. Moves by button or Enter go through goToPage(), which asks
 * PagerChanging() before the page changes and calls PagerChange() afterwards to place the focus.
 * btFinishClick() saves, records the alias, marks the wizard complete and then tries to make the
 * server account. Closing goes through done(), where FComplete decides between accepting at once
 * and asking whether to abandon.
 */
#include "shell/UFirstLaunch.h"

#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/os/ini_file.h"
#include "platform/ui/message_service.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The parameters are bound by name in saveAll(), so a name changed here must change there too. The
// one output column is the new user's number.
const char* const FirstLaunchSql =
    "select O_NUM_CONS from P_APP_FIRST_LAUNCH(:NOM_ENT, :ADRESSE_ENT, :CPLT_ADRESS_ENT, :CODE_POSTAL_ENT, "
    ":COMMUNE_ENT, :MAIL_COURRIER_ENT, :WEB_COURRIER_ENT, :TEL_COURRIER_ENT, :FAX_COURRIER_ENT, :NOM_CONS, "
    ":PNOM_CONS, :PASS_CONS, :MAIL_CONS, :NUM_TEL_CONS, :DATABASE_NUMBER)";

// A page's title band: bold text on the page's top.
QLabel* pageTitle(const QString& text, QWidget* parent)
{
    auto* title = new QLabel(text, parent);
    QFont font = title->font();
    font.setBold(true);
    // The title scales with the style's font: 10 points become 14.
    font.setPointSizeF(font.pointSizeF() * 1.4);
    title->setFont(font);
    return title;
}

QLabel* explanation(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

// An empty field is stored as NULL, as a data-aware edit leaves it.
QVariant fieldValue(const QLineEdit* edit)
{
    // The text is tested untrimmed, so a field holding only blanks is stored as typed and not as
    // NULL.
    return edit->text().isEmpty() ? QVariant() : QVariant(edit->text());
}

} // namespace

// Builds the pages first and connects afterwards, because the edit pointers have no value until
// the page builders have run. functions and serverIni are kept by reference and must outlive the
// wizard.
TFFirstLaunch::TFFirstLaunch(TGlobalFunction& functions, os::IniFile& serverIni, int databaseNumber, QWidget* parent)
    : TRUOForm(parent),
      mFunctions(functions),
      mServerIni(serverIni),
      mDatabaseNumber(databaseNumber)
{
    setObjectName(QStringLiteral("FFirstLaunch"));
    setWindowTitle(QStringLiteral("Assistant premier démarrage"));

    Pager = own(new QTabWidget(this));
    Pager->setObjectName(QStringLiteral("Pager"));
    // The tabs must be added in the order of the Page enum, whose values are used as tab indexes
    // throughout.
    Pager->addTab(buildWelcomePage(), QStringLiteral("Bienvenue"));
    Pager->addTab(buildCompanyPage(), QStringLiteral("Coordonnées"));
    Pager->addTab(buildSupervisorPage(), QStringLiteral("Superviseur"));
    Pager->addTab(buildEndPage(), QStringLiteral("Fin"));

    const auto button = [this](const QString& name, const QString& caption) {
        auto* result = own(new QPushButton(caption, this));
        result->setObjectName(name);
        // Enter belongs to "&Suivant" (keyPressEvent), never to a default button.
        result->setAutoDefault(false);
        return result;
    };
    btPrev = button(QStringLiteral("btPrev"), QStringLiteral("&Précédent"));
    btNext = button(QStringLiteral("btNext"), QStringLiteral("&Suivant"));
    btFinish = button(QStringLiteral("btFinish"), QStringLiteral("&Terminer"));
    btCancel = button(QStringLiteral("btCancel"), QStringLiteral("Annuler"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btPrev);
    buttons->addWidget(btNext);
    buttons->addWidget(btFinish);
    buttons->addSpacing(12);
    buttons->addWidget(btCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Pager);
    layout->addLayout(buttons);
    // The dialog keeps the size its content asks for, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btPrev, &QPushButton::clicked, this, &TFFirstLaunch::btPrevClick);
    connect(btNext, &QPushButton::clicked, this, &TFFirstLaunch::btNextClick);
    connect(btFinish, &QPushButton::clicked, this, &TFFirstLaunch::btFinishClick);
    connect(btCancel, &QPushButton::clicked, this, &TFFirstLaunch::btCancelClick);
    connect(edPnom, &QLineEdit::editingFinished, this, &TFFirstLaunch::edPnomExit);
    // The name is typed in upper case.
    connect(edNom, &QLineEdit::textEdited, this, [this](const QString& text) {
        // textEdited is sent for typing but not for setText(), so the change below does not call
        // this again.
        const QString upper = text.toUpper();
        if (upper != text) {
            // setText() moves the cursor to the end, so its place is kept: "u" typed inside "DP"
            // gives "DUP" with the cursor still after the U.
            const int cursor = edNom->cursorPosition();
            edNom->setText(upper);
            edNom->setCursorPosition(cursor);
        }
    });
}

// The first number is the longest clear password whose enciphered form fits StoredPasswordWidth,
// the second is that width, 30. The limit set on the two password boxes comes from the same
// function, so hint and boxes agree.
QString TFFirstLaunch::passwordLengthText()
{
    return QStringLiteral("%1 caractères au plus : le mot de passe est enregistré chiffré, et le chiffré doit tenir "
                          "dans les %2 caractères de la fiche de l'utilisateur.")
        .arg(TGlobalFunction::longestClearPassword(StoredPasswordWidth))
        .arg(StoredPasswordWidth);
}

// Makes a field with the settings all pages share. Its first parent is the wizard; the page's
// layout moves it under the page or group box later.
QLineEdit* TFFirstLaunch::lineEdit(const QString& name, int maxLength)
{
    auto* edit = own(new QLineEdit(this));
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setMinimumWidth(260);
    // Enter in any field moves on, the dialog's own Enter handling excepted.
    edit->installEventFilter(this);
    return edit;
}

QWidget* TFFirstLaunch::buildWelcomePage()
{
    // Made without a parent, as the other pages are: addTab() in the constructor gives it to the
    // tab widget.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsBienvenue"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral(" Bienvenue dans votre logiciel"), page));
    layout->addWidget(explanation(
        QStringLiteral("Cet assistant va vous guider pour la première mise en service de votre logiciel.\n\n"
                       "Vous allez saisir les coordonnées de votre entreprise, puis créer le premier utilisateur, "
                       "superviseur du logiciel, qui pourra ensuite créer les autres utilisateurs.\n\n"
                       "Cliquez sur \"Suivant\" pour commencer."),
        page));
    layout->addStretch();
    return page;
}

// Creates the company fields and lays them out. Only edRaison is required, and that is checked
// when the user moves on to the supervisor page.
QWidget* TFFirstLaunch::buildCompanyPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsCoordonnees"));
    edRaison = lineEdit(QStringLiteral("edRaison"), 50);
    edADRESSE_ENT = lineEdit(QStringLiteral("edADRESSE_ENT"), 50);
    edCPLT_ADRESS_ENT = lineEdit(QStringLiteral("edCPLT_ADRESS_ENT"), 50);
    edCODE_POSTAL_ENT = lineEdit(QStringLiteral("edCODE_POSTAL_ENT"), 50);
    // lineEdit() sets a minimum width of 260, which would win over the maximum of 90 below; it has
    // to be lowered for the postal code to stay narrow.
    edCODE_POSTAL_ENT->setMinimumWidth(70);
    edCODE_POSTAL_ENT->setMaximumWidth(90);
    edCOMMUNE_ENT = lineEdit(QStringLiteral("edCOMMUNE_ENT"), 50);
    edCOMMUNE_ENT->setMinimumWidth(180);
    edMAIL_COURRIER_ENT = lineEdit(QStringLiteral("edMAIL_COURRIER_ENT"), 320);
    edWEB_COURRIER_ENT = lineEdit(QStringLiteral("edWEB_COURRIER_ENT"), 50);
    edTEL_COURRIER_ENT = lineEdit(QStringLiteral("edTEL_COURRIER_ENT"), 30);
    edFAX_COURRIER_ENT = lineEdit(QStringLiteral("edFAX_COURRIER_ENT"), 30);

    auto* postal = new QGroupBox(QStringLiteral("Coordonnées postales"), page);
    auto* form = new QFormLayout(postal);
    form->addRow(QStringLiteral("Adresse"), edADRESSE_ENT);
    form->addRow(QStringLiteral("Complément d'adresse"), edCPLT_ADRESS_ENT);
    auto* commune = new QHBoxLayout;
    commune->addWidget(edCODE_POSTAL_ENT);
    // The stretch gives the commune the width the postal code leaves over.
    commune->addWidget(edCOMMUNE_ENT, 1);
    form->addRow(QStringLiteral("Code postal/commune"), commune);
    form->addRow(QStringLiteral("Adresse mail générique"), edMAIL_COURRIER_ENT);
    form->addRow(QStringLiteral("Site web de l'entreprise"), edWEB_COURRIER_ENT);
    form->addRow(QStringLiteral("Numéro de téléphone"), edTEL_COURRIER_ENT);
    form->addRow(QStringLiteral("Numéro de fax"), edFAX_COURRIER_ENT);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral(" Votre entreprise"), page));
    layout->addWidget(new QLabel(QStringLiteral("Raison sociale de votre entreprise :"), page));
    layout->addWidget(edRaison);
    layout->addWidget(postal);
    layout->addStretch();
    return page;
}

// Creates the first user's fields. Names and both passwords are checked on the way to the end
// page; the mail address and telephone may stay empty.
QWidget* TFFirstLaunch::buildSupervisorPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsSuperviseur"));
    edNom = lineEdit(QStringLiteral("edNom"), 50);
    edPnom = lineEdit(QStringLiteral("edPnom"), 30);
    // The password is stored enciphered in PASS_CONS (30 characters), as the
    // user record stores it: the boxes take what fits there once enciphered.
    const int longest = TGlobalFunction::longestClearPassword(StoredPasswordWidth);
    edPass1 = lineEdit(QStringLiteral("edPass1"), longest);
    edPass1->setEchoMode(QLineEdit::Password);
    edPass2 = lineEdit(QStringLiteral("edPass2"), longest);
    edPass2->setEchoMode(QLineEdit::Password);
    for (QLineEdit* box : {edPass1, edPass2})
        box->setToolTip(passwordLengthText());
    edMAIL_CONS = lineEdit(QStringLiteral("edMAIL_CONS"), 320);
    edNUM_TEL_CONS = lineEdit(QStringLiteral("edNUM_TEL_CONS"), 30);

    auto* group = new QGroupBox(QStringLiteral(" Utilisateur superviseur du logiciel "), page);
    auto* form = new QFormLayout(group);
    form->addRow(QStringLiteral("Nom"), edNom);
    form->addRow(QStringLiteral("Prénom"), edPnom);
    form->addRow(QStringLiteral("Mot de passe"), edPass1);
    form->addRow(QStringLiteral("Confirmation"), edPass2);
    form->addRow(QStringLiteral("E-Mail"), edMAIL_CONS);
    form->addRow(QStringLiteral("Téléphone"), edNUM_TEL_CONS);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral(" Premier utilisateur"), page));
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget* TFFirstLaunch::buildEndPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tsFin"));
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(pageTitle(QStringLiteral(" Terminé"), page));
    layout->addWidget(explanation(
        QStringLiteral("Les informations nécessaires à la mise en service de votre logiciel sont saisies.\n\n"
                       "Cliquez sur \"Terminer\" pour les enregistrer, puis connectez-vous avec l'utilisateur "
                       "superviseur que vous venez de créer."),
        page));
    layout->addStretch();
    return page;
}

// Puts the wizard back on its first page. FModeWizard is read here, so it has to be set before the
// form is shown.
void TFFirstLaunch::FormShow()
{
    Pager->setCurrentIndex(PageWelcome);
    setButtonsFor(PageWelcome);
    if (FModeWizard) {
        btFinish->setEnabled(false);
        // With the tabs hidden, the user changes page through the buttons and Enter, and so
        // through the checks in PagerChanging().
        Pager->tabBar()->hide();
    }
    btNext->setFocus();
}

// Sets the buttons for a given page rather than the current one, because PagerChanging() calls it
// before the page has changed. With four pages the last index is 3: there btPrev and btFinish are
// enabled and btNext is not.
void TFFirstLaunch::setButtonsFor(int page)
{
    btPrev->setEnabled(page != PageWelcome);
    const bool last = page == Pager->count() - 1;
    btNext->setEnabled(!last);
    btFinish->setEnabled(last);
}

// The one way the buttons and Enter change page. An index outside the tabs is ignored: from the
// first page back is -1, from the last page on is 4, and neither moves. A refused check leaves the
// page and the buttons as they were.
void TFFirstLaunch::goToPage(int page)
{
    if (page < 0 || page >= Pager->count() || !Pager->isTabEnabled(page))
        return;
    if (!PagerChanging(Pager->currentIndex(), page))
        return;
    Pager->setCurrentIndex(page);
    PagerChange();
}

void TFFirstLaunch::btNextClick()
{
    goToPage(Pager->currentIndex() + 1);
}

void TFFirstLaunch::btPrevClick()
{
    goToPage(Pager->currentIndex() - 1);
}

// Checks only the two forward steps that leave a page with required fields, so going back is
// possible with fields unfilled. When it allows the move it also sets the buttons for the target
// page, so it should be called only when the move will follow.
bool TFFirstLaunch::PagerChanging(int fromPage, int toPage)
{
    // Tested trimmed because saveAll() stores the name trimmed: a name of blanks would otherwise
    // be written as empty text.
    if (fromPage == PageCompany && toPage == PageSupervisor && edRaison->text().trimmed().isEmpty()) {
        ui::messages().warning(CompanyMissingText);
        return false;
    }
    if (fromPage == PageSupervisor && toPage == PageEnd) {
        if (edNom->text().trimmed().isEmpty() || edPnom->text().trimmed().isEmpty()) {
            ui::messages().warning(NamesMissingText);
            return false;
        }
        // This message is for two empty boxes. With "abc" in one and nothing in the other, the
        // comparison below reports a mismatch instead. Passwords are not trimmed here or in
        // saveAll(), so blanks count as characters.
        if (edPass1->text().isEmpty() && edPass2->text().isEmpty()) {
            ui::messages().warning(PasswordMissingText);
            return false;
        }
        if (edPass1->text() != edPass2->text()) {
            ui::messages().warning(PasswordMismatchText);
            return false;
        }
    }
    setButtonsFor(toPage);
    return true;
}

// Puts the cursor in the page's first required field. The welcome and end pages have no fields, so
// the focus is left alone there.
void TFFirstLaunch::PagerChange()
{
    if (Pager->currentIndex() == PageCompany)
        edRaison->setFocus();
    else if (Pager->currentIndex() == PageSupervisor)
        edNom->setFocus();
}

// Gives the first name a capital: "jean" becomes "Jean" and "jean-paul" becomes "Jean-paul". It
// runs when the field is left, on Enter in the field and again before saving; a second run changes
// nothing.
void TFFirstLaunch::edPnomExit()
{
    const QString text = edPnom->text();
    // at(0) below needs at least one character.
    if (text.isEmpty())
        return;
    const QChar first = text.at(0);
    // Only the unaccented letters a to z are changed; "élodie" stays as typed.
    if (first >= QLatin1Char('a') && first <= QLatin1Char('z'))
        edPnom->setText(first.toUpper() + text.mid(1));
}

// Sends all the fields in one procedure call inside one transaction. A db::DatabaseError goes to
// the caller before the commit, so btFinishClick() stops there and FComplete stays false. On
// success mNewUser and mStoredPassword hold what the caller reads afterwards.
void TFFirstLaunch::saveAll()
{
    // What the user typed is stored only in its enciphered form.
    mStoredPassword = QString::fromLatin1(mFunctions.EncodedPass(edPass1->text()));
    db::Database* database = mFunctions.DBBrelac;
    db::Transaction trData(database);
    trData.setDefaultAction(db::EndAction::Rollback);
    trData.start();
    db::Statement call(database, &trData);
    call.prepare(QLatin1String(FirstLaunchSql));
    // The required names are trimmed, as they were when checked. The optional fields go through
    // fieldValue(), which gives NULL for an empty one.
    call.setParam(QStringLiteral("NOM_ENT"), edRaison->text().trimmed());
    call.setParam(QStringLiteral("ADRESSE_ENT"), fieldValue(edADRESSE_ENT));
    call.setParam(QStringLiteral("CPLT_ADRESS_ENT"), fieldValue(edCPLT_ADRESS_ENT));
    call.setParam(QStringLiteral("CODE_POSTAL_ENT"), fieldValue(edCODE_POSTAL_ENT));
    call.setParam(QStringLiteral("COMMUNE_ENT"), fieldValue(edCOMMUNE_ENT));
    call.setParam(QStringLiteral("MAIL_COURRIER_ENT"), fieldValue(edMAIL_COURRIER_ENT));
    call.setParam(QStringLiteral("WEB_COURRIER_ENT"), fieldValue(edWEB_COURRIER_ENT));
    call.setParam(QStringLiteral("TEL_COURRIER_ENT"), fieldValue(edTEL_COURRIER_ENT));
    call.setParam(QStringLiteral("FAX_COURRIER_ENT"), fieldValue(edFAX_COURRIER_ENT));
    call.setParam(QStringLiteral("NOM_CONS"), edNom->text().trimmed());
    call.setParam(QStringLiteral("PNOM_CONS"), edPnom->text().trimmed());
    call.setParam(QStringLiteral("PASS_CONS"), mStoredPassword);
    call.setParam(QStringLiteral("MAIL_CONS"), fieldValue(edMAIL_CONS));
    call.setParam(QStringLiteral("NUM_TEL_CONS"), fieldValue(edNUM_TEL_CONS));
    call.setParam(QStringLiteral("DATABASE_NUMBER"), mDatabaseNumber);
    call.execute();
    call.fetch();
    // The new number is read while the statement is still open. btFinishClick() needs it to name
    // the user whose server account is to be made.
    mNewUser = call.value(0).toInt();
    call.close();
    trData.commit();
}

// The order matters: the write comes first, and the session and the ini file get the alias only
// once it is committed. A refused write thus leaves no alias for a company that was not stored.
void TFFirstLaunch::btFinishClick()
{
    edPnomExit();
    // A refused write raises to the application's handler: the wizard stays
    // open and incomplete, nothing half-written (one call, one transaction).
    saveAll();
    const QString alias = edRaison->text().trimmed();
    Session::current().databaseAlias = alias;
    // The key carries the database number: for database 2 the name is written as AliasPerso2 in
    // the SERVER section.
    mServerIni.writeString(QStringLiteral("SERVER"), QStringLiteral("AliasPerso%1").arg(mDatabaseNumber), alias);
    // Set before the account is tried, so that even an error not caught below leaves a wizard that
    // closes without asking to abandon it.
    FComplete = true;
    // The new user's server account. Everything above is committed: a
    // refusal here must not keep the wizard open on a database whose second
    // "Terminer" can only be refused; the login makes the missing account.
    // The new user named: where this workstation cannot read the server
    // administrator's password, the one who installs is asked for it.
    try {
        mFunctions.AlterUsersFB(true, mNewUser);
    } catch (const db::DatabaseError& error) {
        ui::messages().warning(AccountNotMadeText + error.message());
    }
    // FComplete is true by now, so done() accepts without a question.
    done(QDialog::Accepted);
}

// Asks nothing itself; the question is in done(), which the window's close button reaches too.
void TFFirstLaunch::btCancelClick()
{
    done(QDialog::Rejected);
}

// Every way of closing the dialog ends here. A complete wizard always closes as accepted, whatever
// result was passed; an incomplete one closes only if the user confirms, and otherwise stays open
// with its fields untouched.
void TFFirstLaunch::done(int result)
{
    if (FComplete) {
        TRUOForm::done(QDialog::Accepted);
        return;
    }
    if (!ui::messages().confirm(LeaveQuestionText))
        return;
    // Set before the base class ends the dialog, so the caller finds abandoned() already true when
    // the dialog returns.
    mAbandoned = true;
    // Nothing has been saved on this path, so Accepted is turned into Rejected and the caller
    // cannot take the wizard for finished.
    TRUOForm::done(result == QDialog::Accepted ? QDialog::Rejected : result);
}

// Handles Enter and Escape before the base class can. Enter acts as btNext; on the last page
// btNext is disabled, so Enter does nothing and cannot save by accident. Escape asks the same
// question as btCancel.
void TFFirstLaunch::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (btNext->isEnabled())
            btNextClick();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        btCancelClick();
        return;
    }
    TRUOForm::keyPressEvent(event);
}

// Watches the edit fields made by lineEdit() and turns Enter in them into a move to the next page.
bool TFFirstLaunch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // The key is kept from the field, so Enter does not make it send editingFinished; the
            // capital is set here before the page is checked.
            if (watched == edPnom)
                edPnomExit();
            if (btNext->isEnabled())
                btNextClick();
            // Stops the key here. Passed on, it could travel from the field up to keyPressEvent()
            // and move a second page.
            return true;
        }
    }
    return TRUOForm::eventFilter(watched, event);
}
