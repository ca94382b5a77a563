/*
 * Finds the listening module on disk, loads it once and hands out its table of functions. The
 * first call walks the candidate paths and stops at the first file that exists; the outcome, table
 * or failure text, is kept in statics that later calls return under the same lock. A caller must
 * test for null before using the table.
 */
#include "material/ListeningModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>

namespace {
constexpr const char *kFileName = "telvaro-listening.so";
}  // namespace

QStringList ListeningModule::Candidates()
{
    const QDir bin(QCoreApplication::applicationDirPath());
    return {bin.filePath(QString::fromLatin1(kFileName)),
            QDir::cleanPath(bin.filePath(QStringLiteral("../lib/telvaro/") + QString::fromLatin1(kFileName)))};
}

const ListeningModule::Api *ListeningModule::Get(QString &problem)
{
    static QMutex mutex;
    static const Api *api = nullptr;
    static QString failure;
    static QLibrary library;  // stays loaded for the program's life
    QMutexLocker lock(&mutex);
    if (api)
        return api;
    // A failure is final for the process: a module put in place later is not looked for.
    if (!failure.isEmpty()) {
        problem = failure;
        return nullptr;
    }
    const QStringList candidates = Candidates();
    for (const QString &path : candidates) {
        if (!QFileInfo::exists(path))
            continue;
        library.setFileName(path);
        using Entry = const Api *(*)();
        const auto entry = reinterpret_cast<Entry>(library.resolve(kEntry));
        // A file that exists but does not load ends the search, so a broken module beside the
        // program is not hidden by an installed one.
        if (!entry) {
            failure = QStringLiteral("The listening-file module %1 could not be loaded: %2")
                          .arg(QDir::toNativeSeparators(path), library.errorString());
            break;
        }
        const Api *found = entry();
        if (!found || found->version != kVersion) {
            failure = QStringLiteral("The listening-file module %1 belongs to another version of Telvaro.")
                          .arg(QDir::toNativeSeparators(path));
            break;
        }
        api = found;
        return api;
    }
    if (failure.isEmpty())
        failure = QStringLiteral("The listening-file module was not found (looked for %1).")
                      .arg(QDir::toNativeSeparators(candidates.join(QStringLiteral(", "))));
    problem = failure;
    return nullptr;
}
