#pragma once
// Where a window was and what it kept: one section per window in WYN.ini
// (named after the window, "wnd_wyn_Main\"), holding its geometry, whether it
// was maximised, and named extras such as panel widths or the recent list.

#include <QHash>
#include <QRect>
#include <QString>

class QWidget;

namespace wyn {

class WindowPlacement {
public:
    static constexpr const char* kLeft = "Left";
    static constexpr const char* kTop = "Top";
    static constexpr const char* kWidth = "Width";
    static constexpr const char* kHeight = "Height";
    static constexpr const char* kShowState = "ShowState";

    // The section is the window's name followed by a backslash.
    WindowPlacement(const QString& iniFileName, const QString& windowName);

    QString section() const { return m_section; }
    // False when the file holds no placement of the window: it then opens
    // maximised when maximisedByDefault, else as it is.
    bool restore(QWidget* window, bool maximisedByDefault = false);
    // Geometry, show state and every extra; the file stays user-only. Raises WynError.
    void save(const QWidget* window);

    // Extras read by restore (or set since) and written by save.
    QString extra(const QString& key, const QString& fallback = {}) const;
    int extraInteger(const QString& key, int fallback) const;
    bool extraBool(const QString& key, bool fallback) const;
    void setExtra(const QString& key, const QString& value) { m_extras.insert(key, value); }
    void setExtra(const QString& key, int value) { m_extras.insert(key, QString::number(value)); }
    void setExtraBool(const QString& key, bool value);

private:
    QString m_fileName;
    QString m_section;
    QHash<QString, QString> m_extras;
};

} // namespace wyn
