/*
 * Keeps a window's geometry, show state and named extras in one section of an ini file. restore
 * reads the section, applies the geometry and collects unknown keys in m_extras; save rewrites the
 * section from the window and m_extras. Call restore before save: extras that were not read or set
 * would be lost when the section is erased.
 */
#include "admintool/shell/window_placement.h"

#include "admintool/common/ini_file.h"
#include "admintool/shell/data_folder.h"

#include <QFileInfo>
#include <QWidget>

namespace wyn {

namespace {

const QStringList& geometryKeys()
{
    static const QStringList keys{WindowPlacement::kLeft, WindowPlacement::kTop, WindowPlacement::kWidth,
                                  WindowPlacement::kHeight, WindowPlacement::kShowState};
    return keys;
}

QString showStateOf(const QWidget* window)
{
    // Qt can report a window as both maximised and minimised. Testing maximised first lets such a
    // window come back maximised.
    if (window->isMaximized())
        return QStringLiteral("Maximized");
    if (window->isMinimized())
        return QStringLiteral("Minimized");
    return QStringLiteral("Normal");
}

} // namespace

WindowPlacement::WindowPlacement(const QString& iniFileName, const QString& windowName)
    : m_fileName(iniFileName),
      m_section(windowName + u'\\')
{}

bool WindowPlacement::restore(QWidget* window, bool maximisedByDefault)
{
    IniFile ini;
    ini.load(m_fileName);
    // Extras are collected before the show state is looked at, so they are available even when
    // restore returns false.
    for (const QString& key : ini.keys(m_section))
        if (!geometryKeys().contains(key, Qt::CaseInsensitive))
            m_extras.insert(key, ini.readString(m_section, key));
    const QString state = ini.readString(m_section, kShowState);
    // save writes the show state every time, so its absence means that no placement was stored.
    if (state.isEmpty()) {
        if (maximisedByDefault)
            window->setWindowState(window->windowState() | Qt::WindowMaximized);
        return false;
    }
    // These values stand in for keys missing from the file, so a partly filled section still gives
    // a usable rectangle.
    const QRect normal = window->normalGeometry().isValid() ? window->normalGeometry() : window->geometry();
    const QRect geometry(
        ini.readInteger(m_section, kLeft, normal.left()), ini.readInteger(m_section, kTop, normal.top()),
        ini.readInteger(m_section, kWidth, normal.width()), ini.readInteger(m_section, kHeight, normal.height()));
    if (geometry.width() > 0 && geometry.height() > 0) {
        window->resize(geometry.size());
        window->move(geometry.topLeft());
    }
    // A stored "Minimized" is not applied: the window opens at its normal geometry.
    if (state.compare(QStringLiteral("Maximized"), Qt::CaseInsensitive) == 0)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}

void WindowPlacement::save(const QWidget* window)
{
    IniFile ini;
    // The other sections are loaded first so that writing the file back keeps them.
    if (QFileInfo::exists(m_fileName))
        ini.load(m_fileName);
    ini.eraseSection(m_section);
    // A maximised or minimised window stores the geometry it would return to, not the one it
    // currently fills.
    const QRect geometry =
        window->isMaximized() || window->isMinimized() ? window->normalGeometry() : window->geometry();
    if (geometry.isValid()) {
        ini.writeInteger(m_section, kLeft, geometry.left());
        ini.writeInteger(m_section, kTop, geometry.top());
        ini.writeInteger(m_section, kWidth, geometry.width());
        ini.writeInteger(m_section, kHeight, geometry.height());
    }
    ini.writeString(m_section, kShowState, showStateOf(window));
    // A QHash has no fixed order; sorting keeps the extras in the same order from one save to the
    // next.
    QStringList keys = m_extras.keys();
    keys.sort(Qt::CaseInsensitive);
    for (const QString& key : keys)
        ini.writeString(m_section, key, m_extras.value(key));
    ini.save(m_fileName);
    DataFolder::restrictFile(m_fileName);
}

QString WindowPlacement::extra(const QString& key, const QString& fallback) const
{
    return m_extras.value(key, fallback);
}

int WindowPlacement::extraInteger(const QString& key, int fallback) const
{
    bool ok = false;
    // A missing key reads as an empty string, which is no number, so it gives the fallback just as
    // malformed text does.
    const int value = m_extras.value(key).toInt(&ok);
    return ok ? value : fallback;
}

bool WindowPlacement::extraBool(const QString& key, bool fallback) const
{
    const QString value = m_extras.value(key).trimmed().toUpper();
    if (value == u"TRUE" || value == u"YES" || value == u"Y" || value == u"1")
        return true;
    if (value == u"FALSE" || value == u"NO" || value == u"N" || value == u"0")
        return false;
    return fallback;
}

void WindowPlacement::setExtraBool(const QString& key, bool value)
{
    m_extras.insert(key, value ? QStringLiteral("True") : QStringLiteral("False"));
}

} // namespace wyn
