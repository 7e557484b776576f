#pragma once
// The stored connections and their file IBConnections.ini in the data folder
// (section "Connections", keys numbered from 1). A store whose data folder has
// no file yet reads the one that earlier versions kept in the user's
// application-data folder; saving always writes the data folder's file.

#include "admintool/common/ib_connection.h"

#include <QList>
#include <QString>

namespace wyn {

class TIBConnections {
public:
    static constexpr const char* kFileName = "IBConnections.ini";
    static constexpr const char* kSection = "Connections";

    // Loads at once; legacyFolder is where earlier versions kept the file.
    explicit TIBConnections(const QString& dataPath, const QString& legacyFolder = defaultLegacyFolder());
    // Saves, unless the last Load stopped early (the file then still holds
    // connections the store lacks); a failure to write is dropped here, as
    // nothing can report it.
    ~TIBConnections();
    TIBConnections(const TIBConnections&) = delete;
    TIBConnections& operator=(const TIBConnections&) = delete;

    // Raises StringFormatError for a password that is not hexadecimal text,
    // keeping the connections read before it.
    void Load();
    // Raises WynError when the file cannot be written, and rather than
    // overwrite it after a Load that stopped early.
    void Save() const;
    bool loadedCompletely() const { return m_loadedCompletely; }

    void Add(const TIBConnection& item);
    void Delete(int index);
    int IndexOf(const QString& alias) const;
    // A copy of the record; `result` is left as it was for an index out of range.
    void GetConnection(int index, TIBConnection& result) const;
    TIBConnection GetConnection(int index) const;
    void SetConnection(int index, const TIBConnection& value);
    int Count() const { return int(m_items.size()); }

    QString fileName() const { return m_fileName; }
    static QString defaultLegacyFolder();

private:
    QString m_fileName;
    QString m_legacyFileName;
    QList<TIBConnection> m_items;
    bool m_loadedCompletely = true;
};

} // namespace wyn
