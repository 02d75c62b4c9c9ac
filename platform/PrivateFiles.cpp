#include "platform/PrivateFiles.h"

#include "platform/Descriptor.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError(const QString& path)
{
    return QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(" : ") + path;
}

// The file or folder at path, never through a link at its end, with what the system says of it;
// invalid when it cannot be opened or looked at.
Descriptor openUnfollowed(const QString& path, struct stat& info)
{
    // A closing slash would have a link followed whatever the flags say.
    QString bare = path;
    while (bare.size() > 1 && bare.endsWith(QLatin1Char('/')))
        bare.chop(1);
    const int fd = ::open(QFile::encodeName(bare).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &info) != 0) {
        // The caller tells why from errno: the close must not change it.
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return Descriptor(-1);
    }
    return Descriptor(fd);
}

} // namespace

QString MakeFreshPrivateFolder(const QString& parent, const QString& prefix, QString& made)
{
    QString folder = parent;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // mkdtemp draws the name and makes the folder in one step (0700), refusing any that exists.
    QByteArray name = QFile::encodeName(folder + prefix) + "XXXXXX";
    if (::mkdtemp(name.data()) == nullptr)
        return systemError(folder + prefix);
    made = QFile::decodeName(name) + QLatin1Char('/');
    return {};
}

QString WriteNewFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray name = QFile::encodeName(path);
    if (::unlink(name.constData()) != 0 && errno != ENOENT)
        return systemError(path);
    const Descriptor file(
        ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
    if (!file.valid())
        return systemError(path);
    for (qsizetype written = 0; written < bytes.size();) {
        const ssize_t n = ::write(file.fd(), bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno != EINTR)
            return systemError(path);
        if (n > 0)
            written += n;
    }
    return {};
}

QString KeepToGroupOf(const QString& path, const QString& model)
{
    struct stat info {};
    const Descriptor target = openUnfollowed(path, info);
    if (!target.valid())
        return systemError(path);
    struct stat wanted {};
    const bool groupReads = ::stat(QFile::encodeName(model).constData(), &wanted) == 0 && (wanted.st_mode & S_IRGRP) != 0
                            && (info.st_gid == wanted.st_gid
                                || ::fchown(target.fd(), static_cast<uid_t>(-1), wanted.st_gid) == 0);
    const bool folder = S_ISDIR(info.st_mode);
    mode_t mode = folder ? S_IRWXU : S_IRUSR | S_IWUSR;
    if (groupReads)
        mode |= folder ? S_IRGRP | S_IXGRP : S_IRGRP;
    if (::fchmod(target.fd(), mode) != 0)
        return systemError(path);
    return {};
}

void KeepNewFilesFromOthers()
{
    ::umask(::umask(0) | S_IRWXO);
}

QString CloseToOthers(const QString& path)
{
    struct stat info {};
    const Descriptor target = openUnfollowed(path, info);
    if (!target.valid())
        return systemError(path);
    if ((info.st_mode & S_IRWXO) != 0 && ::fchmod(target.fd(), info.st_mode & 07777 & ~S_IRWXO) != 0)
        return systemError(path);
    return {};
}

QString TakeOwnerAndMode(const QString& path, const QString& model)
{
    struct stat wanted {};
    if (::stat(QFile::encodeName(model).constData(), &wanted) != 0)
        return systemError(model);
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!file.valid() || ::fstat(file.fd(), &info) != 0)
        return systemError(path);
    if ((info.st_uid != wanted.st_uid || info.st_gid != wanted.st_gid)
        && ::fchown(file.fd(), wanted.st_uid, wanted.st_gid) != 0)
        return systemError(path);
    if (::fchmod(file.fd(), wanted.st_mode & 07777) != 0)
        return systemError(path);
    return {};
}

} // namespace platform
