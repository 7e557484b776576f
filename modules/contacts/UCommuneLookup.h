#pragma once
// The communes a commune box offers: those of a postal code, taken in the
// installation's department view when the code is the department's and in
// the France-wide view otherwise, with a fallback on the code's first three
// characters; every commune of the department for an empty code; the rows
// of one INSEE number when a record opens. Runs the list query again for
// each request (hourglass meanwhile), every value bound.

#include <QString>

namespace db {
class Query;
}

class TCommuneLookup {
public:
    static inline const QString DepartmentView = QStringLiteral("V_REF_COMMUNE_CODPOST");
    static inline const QString FranceView = QStringLiteral("V_REF_COMMUNE_CODPOST_ALL");

    // list is a query on the card's database and transaction; departmentCode
    // the installation's two characters.
    TCommuneLookup(db::Query& list, const QString& departmentCode);

    void listForPostalCode(const QString& postalCode);
    void listForInsee(const QString& insee);

    // The view searched for a code that is not empty.
    static QString viewFor(const QString& postalCode, const QString& departmentCode);
    db::Query& list() const { return m_list; }

private:
    void run(const QString& sql, const QString& paramName, const QVariant& value);
    void runRange(const QString& sql, int low, int high);

    db::Query& m_list;
    QString m_departmentCode;
};
