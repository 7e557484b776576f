// Reads any text as SQL the ways the system does (tokens under several
// terminators, named parameters, script statements, clause keywords): no
// crash, no hang, and tokens that cover the text end to end.

#include "platform/db/named_params.h"
#include "platform/db/script_runner_splitter.h"
#include "platform/db/sql_keyword_finder.h"
#include "platform/db/sql_lexer.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& terminator :
         {QString(), QStringLiteral(";"), QStringLiteral("^"), QStringLiteral("GO"), QStringLiteral("$$")}) {
        qsizetype offset = 0;
        for (const db::SqlToken& token : db::SqlLexer::tokenize(text, terminator)) {
            if (token.offset != offset || token.length <= 0)
                std::abort();
            offset = token.end();
        }
        if (offset != text.size())
            std::abort();
    }
    db::NamedParams::parse(text);
    db::ScriptSplitter::split(text);
    db::SqlKeywordFinder(text).find(QStringLiteral("ORDER BY"));
    return 0;
}
