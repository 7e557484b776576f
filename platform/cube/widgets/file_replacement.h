#pragma once
// Writes a file under a temporary name beside the one it replaces and puts it
// in place at the end, so that a failed or cancelled write leaves nothing
// half-written under the chosen name and an earlier file of that name as it
// was. Safe to use on a thread of its own.

#include <QString>

#include <memory>

class QTemporaryFile;

namespace cube {

class FileReplacement {
public:
    // Raises FileWriteError when no file can be made in the target's folder.
    explicit FileReplacement(const QString& target);
    ~FileReplacement(); // removes the temporary file unless committed
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    QString target() const { return m_target; }
    // Where to write; closed, so that a library may open it by name.
    QString temporaryPath() const { return m_temporaryPath; }
    // Replaces the target by what was written; raises FileWriteError.
    void commit();

private:
    QString m_target;
    QString m_temporaryPath;
    bool m_committed = false;
};

} // namespace cube
