#pragma once
// The codebase: named SQL fragments the user collects from the SQL editor and
// the history, kept in WYN.cb (an ini file, one section per snippet: ID, then
// the text lines under the keys 1, 2, ...). Callers keep names unique,
// ignoring case, through Find, and save after every change.

#include <QList>
#include <QString>

namespace wyn {

struct TCBRecord {
    qint32 ID = 0;
    QString Name;
    // Lines separated by CR LF.
    QString Text;
};

struct TCodebase {
    QList<TCBRecord> Items;

    void Clear();
    void Add(qint32 id, const QString& name, const QString& text);
    void Delete(int index);
    void Exchange(int first, int second);
    // By ID, ascending.
    void Sort();
    int Count() const { return int(Items.size()); }
    // 0-based index of the first snippet of that name ignoring case, or -1.
    int Find(const QString& name) const;
    // A missing file gives an empty store.
    void Load(const QString& fileName);
    // Renumbers the IDs to the current order. Raises WynError when the file
    // cannot be written; the store keeps its content.
    void Save(const QString& fileName) const;
};

} // namespace wyn
