#pragma once
// The pages a report run produced, ready for the preview, printing and the
// exports. Runs append to it, so one prepared report may hold several
// reports. It is saved and loaded in our own binary format (".tpr").

#include "platform/report/prepared_page.h"

#include <QString>

#include <vector>

class QIODevice;

namespace report {

class PreparedReport {
public:
    std::vector<PreparedPage>& pages() { return m_pages; }
    const std::vector<PreparedPage>& pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    void clear() { m_pages.clear(); }
    void append(const PreparedReport& other);

    // Raise ReportError on a write failure or a file that is not a prepared report.
    void save(QIODevice& device) const;
    void load(QIODevice& device);
    void saveFile(const QString& path) const;
    void loadFile(const QString& path);

    bool operator==(const PreparedReport&) const = default;

private:
    std::vector<PreparedPage> m_pages;
};

} // namespace report
