#include "platform/os/french_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace os {

namespace {

// One file per Qt module with texts of its own; qtbase covers the widgets and dialogs.
const char* const kTranslationFiles[] = {"qtbase_fr", "qscintilla_fr"};

} // namespace

bool installFrenchTranslations(QCoreApplication& application)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool baseFound = false;
    for (const char* name : kTranslationFiles) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QString::fromLatin1(name), folder))
            continue;
        baseFound = baseFound || QLatin1String(name) == QLatin1String("qtbase_fr");
        // The application owns the translator for the rest of its life.
        translator->setParent(&application);
        QCoreApplication::installTranslator(translator.release());
    }
    return baseFound;
}

} // namespace os
