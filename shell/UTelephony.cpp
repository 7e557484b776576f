/*
 * Passes telephony lines to the organisation's call script and searches contacts by phone number.
 * A received command line is filtered to its telephony lines, and these run one after the other,
 * with failures caught per line. For each, the line is first handed to the script host's object,
 * then the script is looked up by name and run. The number search is a separate entry point that
 * reads its matches in a transaction of its own and opens the cards through the callback given at
 * construction.
 */
#include "shell/UTelephony.h"

#include "core/framework/UClassRuo.h"
#include "core/framework/UMainData.h"
#include "shell/UExceptionHandler.h"
#include "shell/UScriptHost.h"

#include "platform/db/field.h"
#include "platform/db/query.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/message_service.h"

// The database's own REPLACE gives the same text as the user-defined
// strReplace and is several times faster over a large contact table.
const char* const TTelephony::IncomingCallSql =
    "select NUM_INDIV, SEQ_INDIV, NUM_TEL_INDIV, NUM_PORT_INDIV, EST_SOC_INDIV, NOM_INDIV, PNOM_INDIV\n"
    "from gen_indiv\n"
    "where SEQ_INDIV = 0\n"
    "  and (NUM_TEL_INDIV = :PNUM_TEL or replace(NUM_TEL_INDIV, '.', '') = :PNUM_TEL\n"
    "    or replace(NUM_TEL_INDIV, ' ', '') = :PNUM_TEL\n"
    "    or NUM_PORT_INDIV = :PNUM_TEL or replace(NUM_PORT_INDIV, '.', '') = :PNUM_TEL\n"
    "    or replace(NUM_PORT_INDIV, ' ', '') = :PNUM_TEL)";

// The database function is kept and called at each search, not here, so the connection need not
// exist yet.
TTelephony::TTelephony(std::function<db::Database*()> database, CardOpener openCard)
    : m_database(std::move(database)),
      m_openCard(std::move(openCard))
{}

bool TTelephony::isTelephonyLine(const QString& argument)
{
    // An argument shorter than four characters is compared whole, so it needs no length check.
    return argument.left(4).toUpper() == QLatin1String("RUO:");
}

QStringList TTelephony::telephonyLines(const QStringList& arguments)
{
    QStringList lines;
    for (const QString& argument : arguments)
        if (isTelephonyLine(argument))
            lines << argument;
    return lines;
}

void TTelephony::RuoProtocol(const QString& mParams)
{
    TScriptHost& host = TScriptHost::instance();
    if (!host.Ruo())
        host.Load_FS_Class();
    // The line must be in place before the script runs further down.
    host.Ruo()->SetTelIpParamLine(mParams);
    // The scripts are read afresh for every line.
    if (MainData->trScript->active())
        MainData->trScript->commit();
    // The transaction left open by an earlier line is ended first, so this new one can see scripts
    // saved since.
    MainData->trScript->start();
    MainData->QScript->open();
    QString script;
    bool found = false;
    for (MainData->QScript->first(); !MainData->QScript->eof(); MainData->QScript->next())
        if (MainData->QScript->fieldByName(QStringLiteral("NOM_SCR"))->asString() == ScriptName) {
            script = MainData->QScript->fieldByName(QStringLiteral("SCRIPT_SCR"))->asString();
            // Kept apart from the text, so that a script that exists but is empty is not reported
            // as missing.
            found = true;
            break;
        }
    if (!found) {
        ui::messages().error(ScriptNotFoundText);
        return;
    }
    host.RunScript(script);
}

void TTelephony::handleLine(const QString& line)
{
    try {
        RuoProtocol(line);
    } catch (...) {
        // Takes exceptions of any type, including those not derived from std::exception. A direct
        // call of RuoProtocol has no such protection.
        TExceptionHandler::handle(std::current_exception());
    }
}

void TTelephony::AppInstanceCmdLineReceived(const QStringList& CmdLine)
{
    for (const QString& line : telephonyLines(CmdLine))
        handleLine(line);
}

// The number is compared as given, and only the stored ones lose their separators: "0102030405"
// finds "01.02.03.04.05" and "01 02 03 04 05".
bool TTelephony::OpenIncommingCall(const QString& mNumTel)
{
    // Holds copies of the row values, which are still needed after the statement and its
    // transaction have ended.
    struct Card {
        int number;
        int kind;
        QString caption;
    };
    db::Database* database = m_database();
    db::Transaction transaction(database);
    transaction.start();
    QList<Card> cards;
    {
        // The inner block destroys the statement before the commit.
        db::Statement query(database, &transaction);
        query.prepare(QLatin1String(IncomingCallSql));
        query.setParam(QStringLiteral("PNUM_TEL"), mNumTel);
        query.execute();
        while (query.fetch())
            cards << Card{query.value(QStringLiteral("NUM_INDIV")).toInt(),
                          query.value(QStringLiteral("EST_SOC_INDIV")).toInt(),
                          query.value(QStringLiteral("NOM_INDIV")).toString() + u' '
                              + query.value(QStringLiteral("PNOM_INDIV")).toString()};
    }
    transaction.commit();
    // The cards open once the search's own transaction is over.
    for (const Card& card : cards)
        m_openCard(card.number, card.kind, card.caption);
    return !cards.isEmpty();
}
