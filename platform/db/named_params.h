#pragma once
// Turns SQL with :NAME and :"Name" parameters into the positional "?" form the server takes,
// remembering which name fills each position. String literals (q'{...}' ones
// too), quoted identifiers and comments are copied untouched, so '08:30' and
// /* a:b */ stay.
// Statements that define PSQL (CREATE/ALTER/RECREATE..., EXECUTE BLOCK) keep
// their :variables: only "?" counts there.

#include <QString>

#include <vector>

namespace db {

class NamedParams {
public:
    static NamedParams parse(const QString& sql);

    QString serverSql;
    // One entry per "?" of serverSql: the parameter's name (upper case), empty for a plain "?".
    std::vector<QString> positionNames;
};

} // namespace db
