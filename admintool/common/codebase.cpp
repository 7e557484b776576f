/*
 * Keeps an ordered list of named texts and moves it to and from an ini file, one section per
 * entry. Load replaces the list and reads the lines by their numbered keys; Save writes the same
 * layout, with IDs numbered by position. Items is not changed by Save, so IDs in memory can differ
 * from the file's until the next Load.
 */
#include "admintool/common/codebase.h"

#include "admintool/common/ini_file.h"
#include "admintool/common/string_helpers.h"
#include "admintool/common/text_lines.h"

#include <QDir>
#include <QFileInfo>

namespace wyn {

namespace {

const QString kIdKey = QStringLiteral("ID");

} // namespace

void TCodebase::Clear()
{
    Items.clear();
}

void TCodebase::Add(qint32 id, const QString& name, const QString& text)
{
    Items.append({id, name, text});
}

void TCodebase::Delete(int index)
{
    // An index out of range is ignored.
    if (index >= 0 && index < Items.size())
        Items.removeAt(index);
}

void TCodebase::Exchange(int first, int second)
{
    if (first >= 0 && second >= 0 && first < Items.size() && second < Items.size())
        Items.swapItemsAt(first, second);
}

void TCodebase::Sort()
{
    // Each pass brings the smallest remaining ID to place i: 3, 1, 2 becomes 2, 1, 3 and then 1,
    // 2, 3.
    for (int i = 0; i + 1 < Items.size(); ++i) {
        for (int j = int(Items.size()) - 1; j > i; --j) {
            if (Items.at(j).ID < Items.at(i).ID)
                Items.swapItemsAt(i, j);
        }
    }
}

int TCodebase::Find(const QString& name) const
{
    for (int index = 0; index < Items.size(); ++index) {
        if (Items.at(index).Name.compare(name, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

void TCodebase::Load(const QString& fileName)
{
    Clear();
    IniFile ini;
    ini.load(fileName);
    for (const QString& section : ini.sectionNames()) {
        // Every entry but one (the ID) is a text line: a section without ID loses its last line.
        const int lineCount = int(ini.keys(section).size()) - 1;
        QString text;
        for (int line = 1; line <= lineCount; ++line)
            text += ini.readString(section, QString::number(line)) + QStringLiteral("\r\n");
        Add(ini.readInteger(section, kIdKey, 0), section, StringHelpers::TrimControls(text));
    }
}

void TCodebase::Save(const QString& fileName) const
{
    IniFile ini;
    for (int index = 0; index < Items.size(); ++index) {
        const TCBRecord& item = Items.at(index);
        // The name is the section name, so two entries of one name would share a section.
        ini.writeInteger(item.Name, kIdKey, index + 1);
        QStringList lines = TextLines::split(item.Text);
        // An empty text still gets key 1, with an empty value.
        if (lines.isEmpty())
            lines.append(QString());
        for (int line = 0; line < lines.size(); ++line)
            ini.writeString(item.Name, QString::number(line + 1), lines.at(line));
    }
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    ini.save(fileName);
}

} // namespace wyn
