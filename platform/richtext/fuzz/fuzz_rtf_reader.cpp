// libFuzzer target: any bytes given to the RTF reader end without a crash or a
// hang, and what it read can be written again.

#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_writer.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Inputs that do not look like RTF would only exercise the plain-text path.
    QByteArray input("{\\rtf1 ");
    input.append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument document;
    richtext::RtfReader::read(input, document);
    const QByteArray written = richtext::RtfWriter::write(document);
    QTextDocument again;
    richtext::RtfReader::read(written, again);
    return 0;
}
