/*
 * Runs a temporary RtfDocumentWriter over the document and returns its bytes.
 */
#include "platform/richtext/rtf_writer.h"

#include "platform/richtext/rtf_document_writer.h"

namespace richtext {

QByteArray RtfWriter::write(const QTextDocument& document)
{
    return RtfDocumentWriter(document).write();
}

} // namespace richtext
