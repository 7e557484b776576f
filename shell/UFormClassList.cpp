/*
 * Holds the table of form classes and enters them, with the toolbar parts, into a class registry.
 * The table says which names exist, while the caller supplies the constructors; RegisterFiches()
 * joins the two by name without regard to case. The toolbar parts need no outside constructors,
 * because RegisterComponents() builds them here from Qt widgets. Both paths end in
 * TClassRegistry::RegisterClass(), after which an object can be made from its class name.
 */
#include "shell/UFormClassList.h"

#include <QFrame>
#include <QToolBar>
#include <QToolButton>

namespace {

using Base = TFormClassList::Base;

// A new form needs a line here as well as a constructor in the map given to RegisterFiches(); with
// one of the two missing it is passed over without a message. The order here is the order in which
// names are listed and registered. The list is filled during static initialisation, so static
// initialisers in other source files must not rely on it.
const QList<TFormClassList::Entry> kFiches = {
    // List windows.
    {"TFAM002A", Base::ListWindow},
    {"TFAM002F", Base::ListWindow},
    {"TFAM002I", Base::ListWindow},
    {"TFAM006A", Base::ListWindow},
    {"TFAM009A", Base::ListWindow},
    {"TFAM009B", Base::ListWindow},
    {"TFAM012B", Base::ListWindow},
    {"TFAM012D", Base::ListWindow},
    {"TFAM012E", Base::ListWindow},
    {"TFAM016A", Base::ListWindow},
    {"TFAM018B", Base::ListWindow},
    {"TFAM021A", Base::ListWindow},
    {"TFAM021C", Base::ListWindow},
    {"TFAM022C", Base::ListWindow},
    {"TFAM024B", Base::ListWindow},
    {"TFAM024E", Base::ListWindow},
    {"TFAM024H", Base::ListWindow},
    {"TFAM024I", Base::ListWindow},
    {"TFAM027F", Base::ListWindow},
    {"TFAM030E", Base::ListWindow},
    {"TFAM030N", Base::ListWindow},
    {"TFAM031A", Base::ListWindow},
    {"TFAM035A", Base::ListWindow},
    {"TFAM038A", Base::ListWindow},
    {"TFAM040A", Base::ListWindow},
    {"TFAM040C", Base::ListWindow},
    {"TFAM019A", Base::ListWindow},
    {"TFAM023A", Base::ListWindow},
    // Record windows.
    {"TFAM002B", Base::RecordWindow},
    {"TFAM002G", Base::RecordWindow},
    {"TFAM002J", Base::RecordWindow},
    {"TFAM006B", Base::RecordWindow},
    {"TFAM009C", Base::RecordWindow},
    {"TFAM012C", Base::RecordWindow},
    {"TFAM012F", Base::RecordWindow},
    {"TFAM016B", Base::RecordWindow},
    {"TFAM021B", Base::RecordWindow},
    {"TFAM021D", Base::RecordWindow},
    {"TFAM024F", Base::RecordWindow},
    {"TFAM027G", Base::RecordWindow},
    {"TFAM030P", Base::RecordWindow},
    {"TFAM031B", Base::RecordWindow},
    {"TFAM035B", Base::RecordWindow},
    {"TFAM038B", Base::RecordWindow},
    {"TFAM040B", Base::RecordWindow},
    // Other MDI windows.
    {"TFAM001A", Base::MdiWindow},
    {"TFAM004A", Base::MdiWindow},
    {"TFAM015A", Base::MdiWindow},
    {"TFAM015B", Base::MdiWindow},
    {"TFAM022A", Base::MdiWindow},
    {"TFAM022B", Base::MdiWindow},
    {"TFAM030A", Base::MdiWindow},
    {"TFAM030L", Base::MdiWindow},
    {"TFAM035C", Base::MdiWindow},
    {"TFAM039A", Base::MdiWindow},
    {"TFStart", Base::MdiWindow},
    // Dialogs and other forms.
    {"TFAbout", Base::Dialog},
    {"TFAM001B", Base::Dialog},
    {"TFAM002C", Base::Dialog},
    {"TFAM002E", Base::Dialog},
    {"TFAM002D", Base::Dialog},
    {"TFAM002H", Base::Dialog},
    {"TFAM003A", Base::Dialog},
    {"TFAM005A", Base::Dialog},
    {"TFAM007B", Base::Dialog},
    {"TFAM011A", Base::Dialog},
    {"TFAM013A", Base::Dialog},
    {"TFAM015C", Base::Dialog},
    {"TFAM015D", Base::Dialog},
    {"TFAM018C", Base::Dialog},
    {"TFAM021E", Base::Dialog},
    {"TFAM022D", Base::Dialog},
    {"TFAM024A", Base::Dialog},
    {"TFAM024G", Base::Dialog},
    {"TFAM024J", Base::Dialog},
    {"TFAM024M", Base::Dialog},
    {"TFAM027D", Base::Dialog},
    {"TFAM027E", Base::Dialog},
    {"TFAM027H", Base::Dialog},
    {"TFAM030F", Base::Dialog},
    {"TFDialExportXLS", Base::Dialog},
    {"TFSplashNewYear", Base::Dialog},
    {"TFRuoScriptEditor", Base::Dialog},
    {"TFBlocDetat", Base::Dialog},
    // The script object.
    {"TRuo", Base::ScriptObject},
};

// The toolbar parts, made of their Qt counterparts.
QObject* makeButton(QObject* owner, bool withMenu)
{
    // The cast gives null when the owner is null or not a widget. The button is then made without
    // a parent, and whoever asked for it has to delete it.
    auto* button = new QToolButton(qobject_cast<QWidget*>(owner));
    // InstantPopup opens the menu on the press itself and does not trigger the button's own
    // action, so this variant serves purely as a menu opener.
    if (withMenu)
        button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

QObject* makeSeparator(QObject* owner)
{
    // As with the buttons, an owner that is not a widget leaves the frame without a parent.
    auto* separator = new QFrame(qobject_cast<QWidget*>(owner));
    separator->setFrameShape(QFrame::VLine);
    return separator;
}

} // namespace

const QList<TFormClassList::Entry>& TFormClassList::Fiches()
{
    // A reference to the table itself, not a copy; it stays valid until the program ends.
    return kFiches;
}

QStringList TFormClassList::FicheNames()
{
    QStringList names;
    for (const Entry& entry : kFiches)
        names << QString::fromLatin1(entry.className);
    return names;
}

int TFormClassList::RegisterFiches(TClassRegistry& registry,
                                   const QHash<QString, TClassRegistry::Constructor>& constructors)
{
    // Upper-cased keys make the match independent of case: a constructor given as "tfam002a" is
    // found for the entry TFAM002A. Two keys that differ only in case fall together here, and the
    // one visited last wins; since QHash has no fixed order, callers should not pass such pairs.
    QHash<QString, TClassRegistry::Constructor> byUpperName;
    for (auto it = constructors.constBegin(); it != constructors.constEnd(); ++it)
        byUpperName.insert(it.key().toUpper(), it.value());
    int entered = 0;
    for (const Entry& entry : kFiches) {
        const QString name = QString::fromLatin1(entry.className);
        const auto constructor = byUpperName.constFind(name.toUpper());
        // The lookup is tested first, so the iterator is read only when it points at an entry. The
        // class is registered under the table's spelling, not the caller's. An entry counts only
        // if the registry accepts it: three constructors, one of them for an unlisted name, give
        // at most 2.
        if (constructor != byUpperName.constEnd() && registry.RegisterClass(name, constructor.value()))
            ++entered;
    }
    return entered;
}

QStringList TFormClassList::ComponentNames()
{
    // Kept by hand in step with RegisterComponents(): a part added there must be named here too,
    // or callers of this list will not learn of it.
    return {QStringLiteral("TAdvQuickAccessToolBar"), QStringLiteral("TAdvGlowButton"),
            QStringLiteral("TAdvGlowMenuButton"),     QStringLiteral("TAdvToolBarSeparator"),
            QStringLiteral("TAdvVistaButton"),        QStringLiteral("TAppIconGlowButton")};
}

void TFormClassList::RegisterComponents(TClassRegistry& registry)
{
    // The results of RegisterClass() are not looked at here, unlike in RegisterFiches(), so a
    // refused name goes unreported.
    registry.RegisterClass(QStringLiteral("TAdvQuickAccessToolBar"),
                           [](QObject* owner) -> QObject* { return new QToolBar(qobject_cast<QWidget*>(owner)); });
    registry.RegisterClass(QStringLiteral("TAdvGlowButton"), [](QObject* owner) { return makeButton(owner, false); });
    // The one button class that opens a menu; the other three button names share the plain variant
    // and differ in name only.
    registry.RegisterClass(QStringLiteral("TAdvGlowMenuButton"),
                           [](QObject* owner) { return makeButton(owner, true); });
    registry.RegisterClass(QStringLiteral("TAdvToolBarSeparator"), [](QObject* owner) { return makeSeparator(owner); });
    registry.RegisterClass(QStringLiteral("TAdvVistaButton"), [](QObject* owner) { return makeButton(owner, false); });
    registry.RegisterClass(QStringLiteral("TAppIconGlowButton"),
                           [](QObject* owner) { return makeButton(owner, false); });
}
