#include "platform/cube/widgets/file_replacement.h"

#include "platform/cube/widgets/file_write_error.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

namespace cube {

namespace {

std::string cannotWrite(const QString& path)
{
    return QStringLiteral("Impossible d'écrire le fichier « %1 ».").arg(QDir::toNativeSeparators(path)).toStdString();
}

} // namespace

FileReplacement::FileReplacement(const QString& target) : m_target(target)
{
    const QFileInfo info(target);
    QTemporaryFile file(info.absoluteDir().filePath(QStringLiteral(".%1.XXXXXX.part").arg(info.fileName())));
    file.setAutoRemove(false);
    if (!file.open())
        throw FileWriteError(cannotWrite(target));
    // A file made for the user reads as any other, not as a private temporary one.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                        | QFileDevice::ReadOther);
    m_temporaryPath = file.fileName();
}

FileReplacement::~FileReplacement()
{
    if (!m_committed)
        QFile::remove(m_temporaryPath);
}

void FileReplacement::commit()
{
    // rename() replaces an earlier file at once, so it is never missing in between.
    if (std::rename(QFile::encodeName(m_temporaryPath).constData(), QFile::encodeName(m_target).constData()) != 0)
        throw FileWriteError(cannotWrite(m_target));
    m_committed = true;
}

} // namespace cube
