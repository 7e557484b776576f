// Parses any text as a statement and applies the table window's rewrites
// (sorting, filtering, counting): no crash, no hang.

#include "admintool/common/sql_parser.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    wyn::TSQLParser parser;
    parser.setSQL(text);
    parser.Parse();
    parser.ReplaceBody(wyn::TSQLParser::kwOrderBy, QStringLiteral("A"), wyn::TOrderDir::odDescending);
    parser.ReplaceBody(wyn::TSQLParser::kwWhere, QStringLiteral("B = 1"), wyn::TOrderDir::odAscending);
    parser.ReplaceBody(wyn::TSQLParser::kwWhere, QString(), wyn::TOrderDir::odAscending);
    parser.ReplaceBody(wyn::TSQLParser::kwOrderBy, QString(), wyn::TOrderDir::odAscending);
    parser.ReplaceBody(wyn::TSQLParser::kwSelect, QStringLiteral("count(*)"), wyn::TOrderDir::odAscending);
    wyn::TSQLParser::FindKeyword(QStringLiteral("ORDER BY"), text);
    return 0;
}
