#pragma once

#include <QString>

class QTextDocument;

namespace richtext::testing {

// A readable summary of what a document shows: one line per block with its
// paragraph properties, then its runs with their character properties. Two
// documents that look the same have the same summary; the effective font
// (with the document's default filled in) is what counts.
QString documentSignature(const QTextDocument& document);

QByteArray readTestFile(const QString& relativePath);

} // namespace richtext::testing
