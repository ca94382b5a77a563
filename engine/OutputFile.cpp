/*
 * Keeps an output under a temporary name until it is complete, so a failed run leaves the old
 * target as it was unless the target is a stream. Resolve checks the target and picks _workPath,
 * the caller fills that file, and Commit renames it into place or copies it into a device or FIFO.
 * Discard deletes it instead. A non-empty _workPath means there may be a file to delete, which the
 * destructor relies on. The work name carries the process id, by which RemoveStaleParts recognises
 * what ended processes left behind.
 */
#include "engine/OutputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
std::string Local(const QString &text)
{
    return text.toLocal8Bit().toStdString();
}

#ifndef _WIN32
// Copies the whole of `from` into the open descriptor; false with errno set.
bool CopyInto(const QString &from, int fd)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = in.read(buffer, sizeof buffer);
        // The caller reads the reason from errno, so a failed Qt read is given a fixed one.
        if (n < 0) {
            errno = EIO;
            return false;
        }
        if (n == 0)
            return true;
        // One write may take only part of the block; the loop goes on from where it stopped, and
        // an interrupted call is repeated.
        for (qint64 done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                if (w == 0)
                    errno = EIO;
                return false;
            }
            done += w;
        }
    }
}
#endif
}  // namespace

OutputFile::~OutputFile()
{
    // After a successful Commit the work path is empty and this does nothing.
    Discard();
}

bool OutputFile::Resolve(const std::string &path, std::string &error)
{
    _strTarget = path;
    QString real = QString::fromLocal8Bit(path.c_str());
    // A link is followed to the file it names, however many links deep.
    for (int depth = 0; QFileInfo(real).isSymLink(); ++depth) {
        // Ends a circle of links, which would otherwise be followed forever; 40 links are followed
        // and one more is refused.
        if (depth == 40) {
            error = "cannot write '" + path + "': too many levels of symbolic links";
            return false;
        }
        real = QFileInfo(real).symLinkTarget();
    }
    _realPath = real;
    const QFileInfo info(real);
    _bExists = info.exists();
    long pid = 0;
#ifndef _WIN32
    pid = static_cast<long>(::getpid());
    struct stat st {};
    // A target that does not exist yet fails this call and goes straight on to the folder checks.
    if (::stat(QFile::encodeName(real).constData(), &st) == 0) {
        if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
            // A rename would replace the device or FIFO itself with a plain file, so the work file
            // goes to the temporary folder and Commit copies its bytes.
            _bStream = true;
            _workPath = QDir(QDir::tempPath()).filePath(QStringLiteral("telvaro-cw.%1.part").arg(pid));
            return true;
        }
        if (!S_ISREG(st.st_mode)) {
            error = "cannot write '" + path + "': " +
                    (S_ISDIR(st.st_mode) ? "it is a folder" : "it is not a regular file, a character device or a FIFO");
            return false;
        }
        // No write permission for anyone: read-only, whoever runs this.
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            ::access(QFile::encodeName(real).constData(), W_OK) != 0) {
            error = "cannot write '" + path + "': the file is read-only";
            return false;
        }
    }
#else
    if (info.isDir()) {
        error = "cannot write '" + path + "': it is a folder";
        return false;
    }
#endif
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) {
        error = "cannot write in the folder '" + Local(folder) + "': it does not exist";
        return false;
    }
#ifndef _WIN32
    // Creating the work file and renaming it need rights on the folder, not on the old file, which
    // is why the file's own write permission is tested separately above.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        error = "cannot write in the folder '" + Local(folder) + "': " + std::strerror(errno);
        return false;
    }
#endif
    // In the target's own folder, so that the rename stays within one file system. For song.wav
    // and process 4321 the name is .song.wav.4321.part.
    _workPath = info.dir().filePath(QStringLiteral(".%1.%2.part").arg(info.fileName()).arg(pid));
    return true;
}

// Takes a work name apart: .song.wav.4321.part gives 4321 and song.wav, and the temporary-folder
// form gives an empty targetName. The two results count only when it returns true.
bool OutputFile::IsWorkFileName(const QString &fileName, long &pid, QString &targetName)
{
    static const QRegularExpression pattern(QStringLiteral("^(?:\\.(.+)|telvaro-cw)\\.([0-9]{1,10})\\.part$"));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    pid = match.captured(2).toLong(&ok);
    targetName = match.captured(1);
    // Process 0 is refused because kill would take it as the caller's own process group.
    return ok && pid > 0;
}

int OutputFile::RemoveStaleParts() const
{
    int removed = 0;
#ifndef _WIN32
    // Without a successful Resolve there is no folder to search.
    if (_workPath.isEmpty())
        return 0;
    // The names this program gives its outputs; any other hidden part is
    // taken for someone else's unless it is this very target's.
    static const QRegularExpression ours(QStringLiteral("\\.(wav|flac|ogg|oga|opus|mp3|csv)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QString targetName = QFileInfo(_realPath).fileName();
    const QDir folder = QFileInfo(_workPath).dir();
    const QStringList names =
        folder.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        long pid = 0;
        QString forName;
        if (!IsWorkFileName(name, pid, forName) || pid == static_cast<long>(::getpid()))
            continue;
        // Beside a target: ".<name>.<pid>.part"; in the temporary folder: "telvaro-cw.<pid>.part".
        if (_bStream ? !forName.isEmpty()
                     : forName.isEmpty() || (forName != targetName && !ours.match(forName).hasMatch()))
            continue;
        const QByteArray path = QFile::encodeName(folder.filePath(name));
        struct stat st {};
        // lstat does not follow links, so a link that took the name since the listing is passed
        // over, as is a file of another user.
        if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        // Only a process that is gone: a live one (or one we may not signal) keeps its file.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
#endif
    return removed;
}

// The caller must have written everything to the work file by now. On failure the work file is
// removed, so a second Commit cannot succeed.
bool OutputFile::Commit(std::string &error)
{
    const QByteArray work = QFile::encodeName(_workPath);
    const QByteArray real = QFile::encodeName(_realPath);
#ifndef _WIN32
    if (_bStream) {
        // Opening a FIFO for writing waits until some process opens it for reading.
        const int fd = ::open(real.constData(), O_WRONLY | O_CLOEXEC);
        const bool copied = fd >= 0 && CopyInto(_workPath, fd);
        // close may change errno, so the reason for a failed copy is kept from before it.
        const int savedErrno = errno;
        const bool closed = fd >= 0 && ::close(fd) == 0;
        if (!copied || !closed) {
            error = "writing '" + _strTarget + "' failed: " + std::strerror(copied ? errno : savedErrno);
            Discard();
            return false;
        }
        Discard();
        return true;
    }
    struct stat st {};
    if (_bExists && ::stat(real.constData(), &st) == 0) {
        // The new file takes the place of the old one as it was: mode and owner.
        ::chmod(work.constData(), st.st_mode & 07777);
        // Only root may give a file to another owner. A failure is ignored: the output then keeps
        // its present owner and Commit goes on.
        if (::geteuid() == 0)
            (void)!::chown(work.constData(), st.st_uid, st.st_gid);
    }
#endif
    // On POSIX systems the rename swaps the files in one step, so a reader finds either the old
    // file or the complete new one.
    if (std::rename(work.constData(), real.constData()) != 0) {
        error = "cannot write '" + _strTarget + "': " + std::strerror(errno);
        Discard();
        return false;
    }
    _workPath.clear();
    return true;
}

// May be called again at no cost, since the path is cleared even when the removal fails.
void OutputFile::Discard()
{
    if (!_workPath.isEmpty())
        QFile::remove(_workPath);
    _workPath.clear();
}
