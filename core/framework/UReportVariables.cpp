#include "core/framework/UReportVariables.h"

#include "core/framework/Session.h"

namespace {

QString withoutBrackets(const QString& name)
{
    if (name.size() >= 2 && name.startsWith(u'<') && name.endsWith(u'>'))
        return name.mid(1, name.size() - 2);
    return name;
}

// Variable names of templates are read without regard to case, as the
// engine reads its own.
bool sameName(const QString& asked, const QString& known)
{
    return !known.isEmpty() && withoutBrackets(asked).compare(withoutBrackets(known), Qt::CaseInsensitive) == 0;
}

} // namespace

TReportVariables TReportVariables::forCurrentUser(const QString& mParamName, const QString& mParamValue,
                                                  const QString& mParamName2, const QString& mParamValue2)
{
    TReportVariables variables;
    variables.mParamName = mParamName;
    variables.mParamValue = mParamValue;
    variables.mParamName2 = mParamName2;
    variables.mParamValue2 = mParamValue2;
    variables.userNumber = Session::current().userNumber;
    variables.userName = Session::current().userFullName;
    return variables;
}

std::optional<QVariant> TReportVariables::value(const QString& name) const
{
    // From the last rule to the first, so that the last that applies answers.
    if (sameName(name, QString::fromLatin1(kUserNameVariable)))
        return QVariant(userName);
    if (sameName(name, QString::fromLatin1(kUserNumberVariable)))
        return QVariant(userNumber);
    if (sameName(name, mParamName2))
        return QVariant(mParamValue2);
    if (sameName(name, mParamName))
        return QVariant(mParamValue);
    return std::nullopt;
}
