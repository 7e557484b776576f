/*
 * Answers a contact card's check, validation and reattribution buttons, which the constructor
 * finds by name and connects. The checks read what the boxes show through shownText, compute a
 * result and report it in a message without writing anything. Validation updates the contact
 * inside the card's own transaction, so it waits for the card to be saved. Reattribution runs in
 * trReattrib instead and is committed at once, whatever then happens to the card.
 */
#include "modules/contacts/UContactChecks.h"

#include "core/framework/UFormKit.h"
#include "core/framework/UGlobalFunction.h"

#include "platform/db/database_error.h"
#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/text/text_error.h"
#include "platform/ui/db_edit.h"
#include "platform/ui/message_service.h"

#include <QAbstractButton>
#include <QWidget>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Accepts only the characters 0 to 9: a sign, a space, a letter or an empty text gives false.
bool allDigits(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar character : text)
        if (character < QLatin1Char('0') || character > QLatin1Char('9'))
            return false;
    return true;
}

// Reads a box's text as an integer the way the checks need it: digits only.
bool readInteger(const QString& text, qint64& value)
{
    if (!allDigits(text))
        return false;
    bool ok = false;
    // Digits alone can still be too many for 64 bits; ok is then false and the text counts as
    // unreadable.
    value = text.toLongLong(&ok);
    return ok;
}

} // namespace

TContactChecks::TContactChecks(QWidget* card, db::Transaction& transaction, db::Query& detail)
    : QObject(card),
      m_card(card),
      m_transaction(transaction),
      m_detail(detail)
{
    setObjectName(QStringLiteral("ContactChecks"));
    trReattrib = new db::Transaction(detail.database(), this);
    trReattrib->setObjectName(QStringLiteral("trReattrib"));
    connectButton("btVerifINSEE", &TContactChecks::btVerifINSEEClick);
    connectButton("btVerifBanque", &TContactChecks::btVerifBanqueClick);
    connectButton("btVerifIBAN", &TContactChecks::btVerifIBANClick);
    connectButton("btValider", &TContactChecks::btValiderClick);
    connectButton("btReattrib", &TContactChecks::btReattribClick);
}

// A card without a button of that name is left as it is, so each button is optional.
void TContactChecks::connectButton(const char* name, void (TContactChecks::*handler)())
{
    if (auto* button = m_card->findChild<QAbstractButton*>(QLatin1String(name))) {
        connect(button, &QAbstractButton::clicked, this, handler);
        // The card leaves them disabled until the tools attach; it still
        // decides whether "Valider la fiche" and the reattribution are shown.
        button->setEnabled(true);
    }
}

// The key must equal 97 minus the number's remainder by 97, which puts it between 1 and 97. For
// 1000000000000, the first nine digits 100000000 leave 81; 81 followed by 0000 is 810000, which
// leaves 50, so the key is 47. A letter in the number or key gives Unreadable, not Mismatch. A key
// typed with a leading zero, such as 07, is read as 7.
TContactChecks::InseeResult TContactChecks::checkInsee(const QString& number, const QString& key)
{
    qint64 a = 0;
    qint64 b = 0;
    qint64 k = 0;
    // The rule holds for the thirteen digits only: a shorter or longer
    // number can still meet it by chance, and would then be called correct.
    if (number.size() != 13)
        return InseeResult::Unreadable;
    if (!readInteger(number.left(9), a))
        return InseeResult::Unreadable;
    // The remainder of the first nine digits written before the last four:
    // the whole number's remainder without 64-bit arithmetic.
    if (!readInteger(QString::number(a % 97) + number.right(4), b))
        return InseeResult::Unreadable;
    if (!readInteger(key, k))
        return InseeResult::Unreadable;
    return k == 97 - b % 97 ? InseeResult::Correct : InseeResult::Mismatch;
}

// Prefers the text on screen, so a check covers what the user sees in the box. The first box bound
// to the column wins, whatever the case of its name. With no box, a closed query or an unknown
// column gives an empty text.
QString TContactChecks::shownText(const QString& fieldName) const
{
    for (ui::DBEdit* edit : m_card->findChildren<ui::DBEdit*>())
        if (edit->dataField().compare(fieldName, Qt::CaseInsensitive) == 0)
            return edit->text();
    // A card without the box: the record's value is what it would show.
    db::Field* field = m_detail.active() ? m_detail.findField(fieldName) : nullptr;
    return field ? field->asString() : QString();
}

// Takes the value from the record even when a box shows the column, unlike shownText.
QString TContactChecks::fieldText(const char* fieldName) const
{
    return m_detail.fieldByName(QLatin1String(fieldName))->asString();
}

void TContactChecks::btVerifINSEEClick()
{
    switch (checkInsee(shownText(QStringLiteral("NUM_SS_INDIV")), shownText(QStringLiteral("CLEF_SS_INDIV")))) {
    case InseeResult::Correct: ui::messages().information(QStringLiteral("Numéro insee correct")); break;
    case InseeResult::Mismatch:
        ui::messages().warning(QStringLiteral("Ce numéro INSEE ne correspond pas à la Clef"));
        break;
    case InseeResult::Unreadable:
        ui::messages().error(QStringLiteral("Le logiciel ne peut pas calculer la clef\r\n\r\nsaisie non valide !"));
        break;
    }
}

void TContactChecks::btVerifBanqueClick()
{
    const int key = TGlobalFunction::ValeurRIB(shownText(QStringLiteral("RIB_CODE_ET_INDIV")),
                                               shownText(QStringLiteral("RIB_CODE_GUICHET_INDIV")),
                                               shownText(QStringLiteral("RIB_COMPTE_INDIV")));
    const QString keyText = shownText(QStringLiteral("RIB_CLEF_INDIV"));
    bool ok = false;
    // The key is compared as a number, so 07 and 7 are equal and spaces around it do not matter.
    // An empty or non-numeric key raises the error below instead of being reported as a mismatch.
    const int typedKey = keyText.trimmed().toInt(&ok);
    if (!ok)
        throw text::TextError(QStringLiteral("« %1 » n'est pas une valeur entière valide").arg(keyText));
    if (key == typedKey)
        ui::messages().information(QStringLiteral("RIB correct"));
    else
        ui::messages().warning(QStringLiteral("Ce RIB ne correspond pas à la Clef"));
}

void TContactChecks::btVerifIBANClick()
{
    if (TGlobalFunction::CheckIBAN(shownText(QStringLiteral("IBAN_INDIV"))))
        ui::messages().information(QStringLiteral("IBAN correct"));
    else
        ui::messages().error(QStringLiteral("Erreur sur l'IBAN renseigné"));
}

void TContactChecks::btValiderClick()
{
    // Every version of the contact: the copies too wait no longer. The card's
    // save or its close ends the transaction, and with it the validation.
    m_transaction.ensureStarted();
    // Bound to the card's transaction, which has to be running before the statement is used;
    // nothing is committed here.
    db::Statement update(m_detail.database(), &m_transaction);
    update.prepare(QStringLiteral("update GEN_INDIV set A_VALID_INDIV = 0 where NUM_INDIV = :NUM_INDIV"));
    update.setParam(QStringLiteral("NUM_INDIV"), m_detail.fieldByName(QStringLiteral("NUM_INDIV"))->value());
    update.execute();
    // Comes after the update, so if execute throws, the button stays visible and can be clicked
    // again.
    if (auto* button = m_card->findChild<QWidget*>(QStringLiteral("btValider")))
        button->hide();
    ui::messages().information(
        QStringLiteral("Validation prise en compte.\r\n\r\nL'individu sera définitivement validé en cliquant sur "
                       "\"OK\" ou \"Enregistrer\"."));
}

std::optional<QString> TContactChecks::targetDescription(int number)
{
    // By its number: the contacts view is not read whole for one row.
    db::Transaction lookup(m_detail.database());
    // The lookup has a transaction of its own, started and committed here, so it neither starts
    // nor ends the card's.
    lookup.start();
    db::Statement QVerifIndiv(m_detail.database(), &lookup);
    QVerifIndiv.prepare(QStringLiteral("select first 1 NUM_INDIV, ADRESSE1_INDIV from V_GEN_INDIV_SOC_ALL "
                                       "where NUM_INDIV = :NUM_INDIV order by SEQ_INDIV"));
    QVerifIndiv.setParam(QStringLiteral("NUM_INDIV"), number);
    QVerifIndiv.execute();
    // Stays empty when no row is fetched. A contact whose address is blank still returns a value,
    // an empty text, so the caller can tell it from an unknown number.
    std::optional<QString> description;
    if (QVerifIndiv.fetch())
        description = QVerifIndiv.value(QStringLiteral("ADRESSE1_INDIV")).toString();
    QVerifIndiv.close();
    lookup.commit();
    return description;
}

// Moves everything in one step: the procedure's work is committed whole or rolled back whole. The
// error is thrown again after the rollback, so btReattribClick stops before its success message.
void TContactChecks::runReattribution(int from, int to)
{
    trReattrib->start();
    try {
        // Declared inside the try block, so the statement is already destroyed when the handler
        // rolls back.
        db::Statement ProcReattrib(m_detail.database(), trReattrib);
        ProcReattrib.prepare(
            QStringLiteral("execute procedure P_GEN_REATTRIB_INDIV(:PNUM_INDIV_FROM, :PNUM_INDIV_TO)"));
        ProcReattrib.setParam(QStringLiteral("PNUM_INDIV_FROM"), from);
        ProcReattrib.setParam(QStringLiteral("PNUM_INDIV_TO"), to);
        ProcReattrib.execute();
        trReattrib->commit();
    } catch (const db::DatabaseError&) {
        trReattrib->rollback();
        throw;
    }
}

// Asks for a target number, looks it up, has the user confirm with both contacts named, and only
// then changes data. Cancelling or leaving the number empty ends it without a message.
void TContactChecks::btReattribClick()
{
    TFormKit::CursorOverride hourglass;
    const std::optional<QString> answer =
        ui::messages().input(QStringLiteral("Individu de destination"), QStringLiteral("N° ?"), QString());
    if (!answer || answer->isEmpty())
        return;
    bool isNumber = false;
    const int target = answer->trimmed().toInt(&isNumber);
    // Text that is not a whole number is never looked up and ends in the same message as a number
    // with no contact. Spaces around the number are ignored, so " 125 " looks up 125.
    const std::optional<QString> found = isNumber ? targetDescription(target) : std::nullopt;
    if (!found) {
        ui::messages().error(QStringLiteral("L'individu n°") + *answer + QStringLiteral(" n'existe pas"));
        return;
    }
    const QString& description = *found;
    const QString source = fieldText("NUM_INDIV");
    if (!ui::messages().confirm(QStringLiteral("Vous allez réattribuer les élément de l'individu n°") + source
                                + QStringLiteral(" : ") + fieldText("NOM_INDIV") + QStringLiteral(" ")
                                + fieldText("PNOM_INDIV") + kCrLf + QStringLiteral("à l'individu n°") + *answer
                                + QStringLiteral(" : ") + description + QStringLiteral(".") + kCrLf
                                + QStringLiteral("Etes vous sûr de vouloir continuer ?")))
        return;
    runReattribution(source.toInt(), target);
    // The callback is optional, hence the test. It runs after the commit, so what it reloads can
    // include the moved items; a failed reattribution never gets here.
    if (LoadBureau)
        LoadBureau();
    ui::messages().information(QStringLiteral("Les éléments ont été réattribué à l'individu n°") + *answer
                               + QStringLiteral(" : ") + description + QStringLiteral("."));
}
