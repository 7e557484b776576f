#pragma once
// The classes the main window enters into the class registry at start-up: the
// module forms by their class names, grouped by base, and the toolbar parts
// that are created from their class name when toolbar contents are read back.
// A listed form is entered once its constructor is known; a name that is not
// entered cannot be opened by anybody (action, script or plug-in).

#include "core/framework/UClassRegistry.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

class TFormClassList {
public:
    enum class Base { ListWindow, RecordWindow, MdiWindow, Dialog, ScriptObject };
    struct Entry {
        const char* className;
        Base base;
    };

    // Every form class of the application and the script object class TRuo.
    static const QList<Entry>& Fiches();
    static QStringList FicheNames();

    // Enters each listed class that has a constructor in constructors (by
    // class name, any case); returns how many were entered. Idempotent.
    static int RegisterFiches(TClassRegistry& registry,
                              const QHash<QString, TClassRegistry::Constructor>& constructors);
    // Enters the six toolbar part classes. Idempotent.
    static void RegisterComponents(TClassRegistry& registry);
    static QStringList ComponentNames();
};
