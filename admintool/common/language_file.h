#pragma once
// A language of the tool: a UTF-8 text file of key=text lines (the lc_ keys),
// with "@code=" and "@name=" header lines, "#" comments, and the escapes \n,
// \r, \t and \\ in texts. The files of a folder are the languages offered.

#include "admintool/common/language_source.h"

#include <QHash>
#include <QList>
#include <QString>

namespace wyn {

class LanguageFile : public LanguageSource {
public:
    static constexpr const char* kExtension = "lng";

    // Raises WynError when the file cannot be read.
    static LanguageFile load(const QString& fileName);
    static LanguageFile parse(const QByteArray& bytes, const QString& fallbackCode = {});
    // Every language file of a folder, sorted by name; unreadable files are left out.
    static QList<LanguageFile> discover(const QString& folder);

    QString code() const { return m_code; }
    QString name() const { return m_name; }
    bool defines(const QString& key) const { return m_texts.contains(key); }
    QString translate(const QString& key, const QString& fallback) const override;

    // Every key of the message table with its current text: the start of a translation.
    static LanguageFile fromMessageTable(const QString& code, const QString& name);

    QByteArray toBytes() const;
    void setText(const QString& key, const QString& text) { m_texts.insert(key, text); }
    void setCode(const QString& code) { m_code = code; }
    void setName(const QString& name) { m_name = name; }

private:
    QString m_code;
    QString m_name;
    QHash<QString, QString> m_texts;
};

} // namespace wyn
