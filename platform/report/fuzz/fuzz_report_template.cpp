// Any bytes given to the template reader, and any memo text given to the
// expression parser, end in a template, a ReportError or nothing: never a crash.

#include "platform/report/fr3_reader.h"
#include "platform/report/memo_text.h"
#include "platform/report/report_error.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    try {
        report::Fr3Reader().readBytes(bytes, QStringLiteral("fuzz"));
    } catch (const report::ReportError&) {}
    try {
        report::MemoText memo(QString::fromUtf8(bytes));
        (void)memo.aggregates();
    } catch (const report::ReportError&) {}
    return 0;
}
