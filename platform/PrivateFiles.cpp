#include "platform/PrivateFiles.h"

#include "platform/Descriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString systemError(const QString& path)
{
    return QString::fromLocal8Bit(std::strerror(errno)) + QStringLiteral(" : ") + path;
}

// The path without its closing slashes: with one, a link at its end would be followed whatever
// the flags say.
QByteArray unfollowedName(const QString& path)
{
    QString bare = path;
    while (bare.size() > 1 && bare.endsWith(QLatin1Char('/')))
        bare.chop(1);
    return QFile::encodeName(bare);
}

// The file or folder at path, never through a link at its end, with what the system says of it;
// invalid when it cannot be opened or looked at.
Descriptor openUnfollowed(const QString& path, struct stat& info)
{
    const int fd = ::open(unfollowedName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &info) != 0) {
        // The caller tells why from errno: the close must not change it.
        const int reason = errno;
        ::close(fd);
        errno = reason;
        return Descriptor(-1);
    }
    return Descriptor(fd);
}

// Held by the process whose work folder it is, from the folder's making to its removal.
const QString WorkFolderLock = QStringLiteral("VERROU");

// The folder and all it holds; links inside are removed, never followed.
void removeFolder(const QString& folder)
{
    std::error_code error;
    std::filesystem::remove_all(unfollowedName(folder).constData(), error);
}

} // namespace

std::unique_ptr<QLockFile> TakeProcessLock(const QString& path)
{
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    return lock->tryLock(0) ? std::move(lock) : nullptr;
}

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

WorkFolder::WorkFolder() = default;

WorkFolder::~WorkFolder()
{
    if (path_.isEmpty())
        return;
    // The lock file goes first, with the lock: the folder without it is nobody's to take.
    lock_.reset();
    removeFolder(path_);
}

QString WorkFolder::make(const QString& parent, const QString& prefix)
{
    QString made;
    if (const QString refused = MakeFreshPrivateFolder(parent, prefix, made); !refused.isEmpty())
        return refused;
    lock_ = TakeProcessLock(made + WorkFolderLock);
    if (!lock_) {
        removeFolder(made);
        return QStringLiteral("Le verrou du dossier de travail n'a pas pu être posé : ") + made;
    }
    path_ = made;
    return {};
}

void RemoveDeadWorkFolders(const QString& parent, const QString& prefix)
{
    if (parent.isEmpty())
        return;
    const QDir dir(parent);
    const uid_t self = ::geteuid();
    for (const QString& name :
         dir.entryList({prefix + QStringLiteral("??????")}, QDir::Dirs | QDir::NoSymLinks | QDir::Hidden)) {
        const QString folder = dir.filePath(name) + QLatin1Char('/');
        struct stat info {};
        if (!openUnfollowed(folder, info).valid() || !S_ISDIR(info.st_mode) || info.st_uid != self)
            continue;
        // Without its lock file a folder is being made or removed by its living process; with
        // it, the lock is free only once that process is dead.
        if (!QFileInfo::exists(folder + WorkFolderLock))
            continue;
        if (std::unique_ptr<QLockFile> lock = TakeProcessLock(folder + WorkFolderLock)) {
            lock.reset();
            removeFolder(folder);
        }
    }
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
