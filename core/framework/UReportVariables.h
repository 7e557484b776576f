#pragma once
// The values the application gives a report's variables: the record key(s)
// of the window that printed it (names chosen by the window's report folder)
// and the current user. Templates write the names with or without angle
// brackets; a later rule wins when two names coincide.

#include <QString>
#include <QVariant>

#include <optional>

class TReportVariables {
public:
    QString mParamName;
    QString mParamValue;
    QString mParamName2;
    QString mParamValue2;
    int userNumber = 0;
    QString userName;

    // The session's current user.
    static TReportVariables forCurrentUser(const QString& mParamName, const QString& mParamValue,
                                           const QString& mParamName2, const QString& mParamValue2);

    // Empty when the name is none of the application's.
    std::optional<QVariant> value(const QString& name) const;

    static constexpr const char* kUserNumberVariable = "V_NUM_CONS_ACTIF";
    static constexpr const char* kUserNameVariable = "V_LIB_CONS_ACTIF";
};
