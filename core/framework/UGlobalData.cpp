/*
 * Gives the program one object for parameters, options, rights, integer queries and opening
 * windows. Parameter and option calls go on to functions(), window calls to
 * TFormFactory::instance(). LoadParams and SaveParams tie a form's controls to the rows of
 * APP_PARAM by objectName, the first filling the controls and the second writing them back.
 * Queries made here run on functions()->DBBrelac, so a TGlobalFunction must exist before the first
 * of them.
 */
#include "core/framework/UGlobalData.h"

#include "core/framework/UFormFactory.h"

#include "core/framework/Session.h"
#include "core/framework/UGlobalFunction.h"

#include "platform/db/database.h"
#include "platform/db/database_error.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "platform/ui/app_style.h"
#include "platform/text/french_date.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHash>
#include <QLineEdit>
#include <QWidget>

TGlobalData* GlobalData = nullptr;

namespace {

struct ParamRow {
    QString value;
    QString comment;
};

// Reads the whole table in one query, so that callers can look up each control without going back
// to the database. Null values and comments become empty texts; should an ID_PARAM occur twice,
// the row read last wins.
QHash<QString, ParamRow> readAllParams(db::Database* database)
{
    QHash<QString, ParamRow> params;
    db::Transaction transaction(database);
    transaction.start();
    {
        // The inner block ends the statement before its transaction is committed.
        db::Statement select(database, &transaction);
        select.prepare(QStringLiteral("select ID_PARAM, VALUE_PARAM, COMMENT_PARAM from APP_PARAM"));
        select.execute();
        while (select.fetch()) {
            params.insert(select.value(0).toString(),
                          ParamRow{select.isNull(1) ? QString() : select.value(1).toString(),
                                   select.isNull(2) ? QString() : select.value(2).toString()});
        }
    }
    transaction.commit();
    return params;
}

// Null and empty count as 0, " 42 " gives 42, and "12.6" fails as a whole number but is read as a
// real and rounded to 13. Text that is no number at all throws.
int integerOf(const QVariant& value)
{
    if (value.isNull() || value.toString().isEmpty())
        return 0;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok);
    if (ok)
        return number;
    const double real = value.toDouble(&ok);
    if (!ok)
        throw db::DatabaseError(QStringLiteral("« %1 » n'est pas un nombre entier").arg(value.toString()));
    return qRound(real);
}

} // namespace

TGlobalData::TGlobalData(TGlobalFunction* globalFunction, QObject* parent)
    : QObject(parent),
      AppStyle(new ui::AppStyle(this)),
      mGlobalFunction(globalFunction)
{
    setObjectName(QStringLiteral("GlobalData"));
    AppStyle->setObjectName(QStringLiteral("AppStyle"));
    // The newest instance becomes the global one.
    GlobalData = this;
}

TGlobalData::~TGlobalData()
{
    // Another instance may have taken over the pointer since; it is then left alone.
    if (GlobalData == this)
        GlobalData = nullptr;
}

// Prefers the module given to the constructor and otherwise reads the global at the moment of the
// call, so this object may be created before GlobalFunction is set. It throws instead of returning
// null, which is why callers use the result untested.
TGlobalFunction* TGlobalData::functions() const
{
    TGlobalFunction* module = mGlobalFunction ? mGlobalFunction : GlobalFunction;
    if (!module)
        throw db::DatabaseError(QStringLiteral("Le module de données GlobalFunction n'est pas créé"));
    return module;
}

QString TGlobalData::GetParam(const QString& IDParam)
{
    return functions()->GetParam(IDParam);
}

int TGlobalData::GetParamInt(const QString& IDParam, int Default)
{
    return functions()->GetParamInt(IDParam, Default);
}

void TGlobalData::SetParam(const QString& IDParam, const QString& ValueParam, const QString& ObsParam)
{
    functions()->SetParam(IDParam, ValueParam, ObsParam);
}

bool TGlobalData::GetOption(const QString& mFieldName)
{
    return functions()->GetOption(mFieldName);
}
void TGlobalData::SetOption(const QString& mFieldName, bool mValue)
{
    functions()->SetOption(mFieldName, mValue);
}
QString TGlobalData::GetOptionSTR(const QString& mFieldName)
{
    return functions()->GetOptionSTR(mFieldName);
}

void TGlobalData::SetOptionSTR(const QString& mFieldName, const QString& mValue)
{
    functions()->SetOptionSTR(mFieldName, mValue);
}

int TGlobalData::GetSQLIntResult(const QString& mSQL, db::Transaction* mTransaction)
{
    return GetSQLIntResult(mSQL, QVariantMap(), mTransaction);
}

// Returns the first column of the first row and ignores further rows. No row, a null and an empty
// text all give 0, which the caller cannot tell from a stored 0.
int TGlobalData::GetSQLIntResult(const QString& mSQL, const QVariantMap& params, db::Transaction* mTransaction)
{
    db::Database* database = functions()->DBBrelac;
    db::Transaction own(database);
    // A caller's transaction is started if need be and left open for the caller to end. The local
    // one is used, started and committed only when none was given.
    db::Transaction* transaction = mTransaction ? mTransaction : &own;
    transaction->ensureStarted();
    int result = 0;
    {
        // Takes the database from the transaction, since a caller's transaction may belong to
        // another one than DBBrelac.
        db::Statement query(transaction->database(), transaction);
        query.prepare(mSQL);
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            query.setParam(it.key(), it.value());
        query.execute();
        if (query.fetch())
            result = integerOf(query.value(0));
        query.close();
    }
    // Not reached when the query or integerOf throws, so nothing is committed then.
    if (!mTransaction && own.active())
        own.commit();
    return result;
}

// Names the parameters whose line edit LoadParams masks; the comparison is exact, case included.
bool TGlobalData::isSecretParam(const QString& IDParam)
{
    return IDParam == QLatin1String("FTP_PASS") || IDParam == QLatin1String("ETH_SMTP_PASS");
}

void TGlobalData::LoadParams(QWidget* mParentForm)
{
    const QHash<QString, ParamRow> params = readAllParams(functions()->DBBrelac);
    // findChildren descends through all levels, so controls inside nested frames and pages are
    // filled too. mParentForm must not be null.
    for (QWidget* control : mParentForm->findChildren<QWidget*>()) {
        const auto found = params.constFind(control->objectName());
        if (found == params.cend())
            continue;
        // Stays true for the three kinds of control handled below. Another widget that happens to
        // bear a parameter's name keeps its content and its tool tip.
        bool bound = true;
        if (auto* dateEdit = qobject_cast<QDateEdit*>(control)) {
            // Dates stored with dots are brought to the slash form before parsing.
            QString shortDate = found->value;
            shortDate.replace(QLatin1Char('.'), QLatin1Char('/'));
            const QDate date = text::FrenchDate::parseShortDate(shortDate);
            // An unreadable stored date leaves the control as it was.
            if (date.isValid())
                dateEdit->setDate(date);
        } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
            // The combo must list yes first: "OUI" or "oui" selects index 0, anything else, an
            // empty value included, index 1. SaveParams relies on the same order.
            combo->setCurrentIndex(found->value.toUpper() == QLatin1String("OUI") ? 0 : 1);
        } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
            // The echo mode is set before the text, so the value is masked from the start.
            if (isSecretParam(control->objectName()))
                edit->setEchoMode(QLineEdit::Password);
            edit->setText(found->value);
        } else {
            bound = false;
        }
        if (bound)
            control->setToolTip(found->comment);
    }
}

void TGlobalData::SaveParams(QWidget* mParentForm)
{
    // Read again just to learn which names are parameters; the values are not compared, so each
    // matching control is written, changed or not. A control whose name is not in the table is
    // passed over.
    const QHash<QString, ParamRow> params = readAllParams(functions()->DBBrelac);
    for (QWidget* control : mParentForm->findChildren<QWidget*>()) {
        const QString key = control->objectName();
        if (!params.contains(key))
            continue;
        // Mirrors LoadParams: index 0 is stored as "OUI", any other index, also the -1 of a combo
        // without a selection, as "NON".
        if (auto* dateEdit = qobject_cast<QDateEdit*>(control))
            SetParam(key, text::FrenchDate::parameterDate(dateEdit->date()));
        else if (auto* combo = qobject_cast<QComboBox*>(control))
            SetParam(key, combo->currentIndex() == 0 ? QStringLiteral("OUI") : QStringLiteral("NON"));
        else if (auto* edit = qobject_cast<QLineEdit*>(control))
            SetParam(key, edit->text());
    }
}

// The user number is read from the session at each call, so the answer follows the current user.
bool TGlobalData::AllowAccess(const QString& mFunction, int mNiveau)
{
    return functions()->AllowAccess(mFunction, mNiveau, Session::current().userNumber);
}

// True only for a row whose ACTIVE_MOD is 1; an unknown module, a null or another number gives
// false. Nothing is cached, so each call costs a query.
bool TGlobalData::AllowModule(const QString& mModule)
{
    db::Database* database = functions()->DBBrelac;
    db::Transaction transaction(database);
    transaction.start();
    bool active = false;
    {
        db::Statement select(database, &transaction);
        select.prepare(QStringLiteral("select ACTIVE_MOD from APP_MODULE where ID_MOD = cast(:ID_MOD as varchar(50))"));
        select.setParam(QStringLiteral("ID_MOD"), mModule);
        select.execute();
        if (select.fetch())
            active = !select.isNull(0) && select.value(0).toInt() == 1;
    }
    transaction.commit();
    return active;
}

QString TGlobalData::FloatToLetter(double N, int digits)
{
    return TGlobalFunction::FloatToLetter(N, digits);
}
QString TGlobalData::CurrencyToLetter(double N)
{
    return TGlobalFunction::CurrencyToLetter(N);
}

TFMainMDI* TGlobalData::CreateLstData(const QString& mClassName, const QString& mName, const QString& mCaption,
                                      int mImgIndex, bool mApplyStyle, bool DoRefreshData, bool AllowMultipleForm)
{
    return TFormFactory::instance().CreateLstData(mClassName, mName, mCaption, mImgIndex, mApplyStyle, DoRefreshData,
                                                  AllowMultipleForm);
}

// Builds the key here and calls the factory's key-based opener, with the same outcome as its
// number overload; mModal stays at its default.
TFMainMDI* TGlobalData::CreateDetData(const QString& mClassName, int mNum, const QString& mKeyField,
                                      TFMainLstData* mParentForm, const QString& mName, const QString& mCaption,
                                      int mImgIndex, bool DoSetData, bool mApplyStyle, int mKeyValue2,
                                      const QString& mKeyField2)
{
    return TFormFactory::instance().CreateDetData(mClassName, TRecordKey(mKeyField, mNum, mKeyField2, mKeyValue2),
                                                  mParentForm, mName, mCaption, mImgIndex, DoSetData, mApplyStyle);
}

// Here too the record is always loaded and the style applied, as both flags are fixed to true.
TFMainMDI* TGlobalData::CreateUAM002G(const QString& mClassName, const QString& mNum, const QString& mKeyField,
                                      TFMainLstData* mParentForm, const QString& mName, const QString& mCaption,
                                      int mImgIndex, bool mModal)
{
    return TFormFactory::instance().CreateDetData(mClassName, TRecordKey(mKeyField, mNum), mParentForm, mName, mCaption,
                                                  mImgIndex, true, true, mModal);
}

int TGlobalData::CreateModal(const QString& mClassName)
{
    return TFormFactory::instance().CreateModal(mClassName);
}

void TGlobalData::CloseAllMDIForm()
{
    TFormFactory::instance().CloseAllMDIForm();
}
