#pragma once
// Where the model importer reports: the window's message boxes, or a test's
// record. Called from the import's worker thread.

#include <QString>

class TMuskatMessageSink {
public:
    virtual ~TMuskatMessageSink() = default;
    virtual void error(const QString& text) = 0;
    virtual void warning(const QString& text) = 0;
};
