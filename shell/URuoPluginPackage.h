#pragma once
// What a plug-in library's root object offers the host: when the library is
// loaded, the host asks it to put its plug-in class into the class registry,
// under the name the host derives from the file name, and then creates the
// plug-in through the registry like any other class known by name.

#include <QtPlugin>

class TClassRegistry;

class TRuoPluginPackage {
public:
    virtual ~TRuoPluginPackage() = default;
    virtual void RegisterClasses(TClassRegistry& registry) = 0;
};

#define TRuoPluginPackage_iid "fr.tamro.RuoPluginPackage/1.0"
Q_DECLARE_INTERFACE(TRuoPluginPackage, TRuoPluginPackage_iid)
