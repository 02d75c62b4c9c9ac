#include "platform/PrivateFiles.h"

#include "platform/Descriptor.h"

#include <QFile>

#include <cerrno>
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

} // namespace

QString AccountNumber()
{
    return QString::number(::geteuid());
}

QString MakePrivateFolder(const QString& path)
{
    // A closing slash would have a link followed whatever the flags say.
    QString bare = path;
    while (bare.size() > 1 && bare.endsWith(QLatin1Char('/')))
        bare.chop(1);
    const QByteArray name = QFile::encodeName(bare);
    if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return systemError(path);
    // Whatever stands there is looked at through a descriptor that a link cannot give: what is
    // checked is what is used.
    const Descriptor folder(::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!folder.valid() || ::fstat(folder.fd(), &info) != 0 || info.st_uid != ::geteuid()
        || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return QStringLiteral("Dossier de travail refusé (lien, autre propriétaire ou accès d'autres comptes) : ")
               + path;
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
