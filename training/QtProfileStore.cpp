// The settings store on QSettings.
//
// 1. OpenSettings creates the QSettings object, makes it parse the file (it
//    reads lazily) and records how that went. QSettings reports a format
//    error for any unparsable line but keeps every key it could parse, so
//    such a file stays in use; only a file it cannot open gives defaults.
// 2. Read looks a value up only while the file is usable; GetProfileInt then
//    accepts it only when the whole text is a 32-bit decimal number.
// 3. Write: over a file with unparsable lines, first a byte-for-byte copy is
//    kept beside it; then setValue and sync, which rewrites the file from
//    the parsed keys. QSettings keeps reporting the old format error after
//    that, so the file is parsed afresh, and the write succeeded when it
//    now parses clean.
// 4. The copies are numbered on from the highest number there is; after a
//    new one, numbered copies beyond the newest four are removed (.bak, the
//    first, always stays).
// 5. A failed write is explained from the file system: the file, or its
//    folder, is not writable, or the folder cannot be made.

#include "training/QtProfileStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

QtProfileStore::QtProfileStore()
{
    OpenSettings();
}

QtProfileStore::QtProfileStore(const QString &iniFilePath) : _strIniPath(iniFilePath)
{
    OpenSettings();
}

QtProfileStore::~QtProfileStore() = default;

void QtProfileStore::OpenSettings()
{
    _pSettings.reset();
    if (_strIniPath.isEmpty())
        _pSettings =
            std::make_unique<QSettings>(QString::fromLatin1(CompanyName), QString::fromLatin1(ApplicationName));
    else
        _pSettings = std::make_unique<QSettings>(_strIniPath, QSettings::IniFormat);

    _pSettings->setFallbacksEnabled(false);  // only Marlund/Telvaro, never org-wide or system files

    (void)_pSettings->childGroups();  // QSettings parses on first access; status() alone does not
    const QSettings::Status status = _pSettings->status();
    const QString path = _pSettings->fileName();
    bool unreadable = status == QSettings::AccessError;
    if (!unreadable && QFileInfo(path).isFile()) {
        // A file that exists but cannot be opened leaves QSettings with an
        // empty store and no error.
        QFile probe(path);
        unreadable = !probe.open(QIODevice::ReadOnly);
    }
    _bUnusable = unreadable;
    _bUnparsable = !unreadable && status == QSettings::FormatError;
}

QString QtProfileStore::FileName() const
{
    return _pSettings->fileName();
}

QVariant QtProfileStore::Read(const QString &group, const QString &key) const
{
    if (_bUnusable || group.isEmpty() || key.isEmpty())
        return {};
    return _pSettings->value(group + QLatin1Char('/') + key);
}

int QtProfileStore::GetProfileInt(const QString &section, const QString &key, int defaultValue) const
{
    const QVariant value = Read(section, key);
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return defaultValue;
    bool ok = false;
    const int number = value.toString().trimmed().toInt(&ok, 10);
    return ok ? number : defaultValue;
}

QString QtProfileStore::GetProfileString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const QVariant value = Read(section, key);
    if (!value.isValid() || value.typeId() != QMetaType::QString)
        return defaultValue;
    return value.toString();
}

int QtProfileStore::GetInt(const QString &key, int defaultValue) const
{
    return GetProfileInt(QString::fromLatin1(WorkspaceGroup), key, defaultValue);
}

bool QtProfileStore::KeepBackup()
{
    const QString path = _pSettings->fileName();
    const QString first = path + QStringLiteral(".bak");
    QString backup;
    if (!QFileInfo::exists(first) && !QFileInfo(first).isSymLink()) {
        backup = first;
    } else {
        const QFileInfo info(path);
        const QRegularExpression numbered(
            QStringLiteral("^%1\\.bak\\.(\\d{1,9})$").arg(QRegularExpression::escape(info.fileName())));
        int highest = 1;
        for (const QString &name : info.dir().entryList(QDir::Files | QDir::System | QDir::Hidden)) {
            const QRegularExpressionMatch m = numbered.match(name);
            if (m.hasMatch())
                highest = std::max(highest, m.captured(1).toInt());
        }
        if (highest >= 999999999)
            return false;
        backup = path + QStringLiteral(".bak.%1").arg(highest + 1);
        if (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink())
            return false;
    }
    if (!QFile::copy(path, backup))
        return false;
    _strBackupPath = backup;
    PruneBackups();
    return true;
}

void QtProfileStore::PruneBackups() const
{
    const QFileInfo info(_pSettings->fileName());
    const QRegularExpression numbered(
        QStringLiteral("^%1\\.bak\\.(\\d{1,9})$").arg(QRegularExpression::escape(info.fileName())));
    std::vector<std::pair<int, QString>> copies;
    for (const QString &name : info.dir().entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch m = numbered.match(name);
        if (m.hasMatch())
            copies.emplace_back(m.captured(1).toInt(), name);
    }
    if (copies.size() <= static_cast<std::size_t>(kNewestBackups))
        return;
    std::sort(copies.begin(), copies.end());
    for (std::size_t i = 0; i + kNewestBackups < copies.size(); ++i)
        info.dir().remove(copies[i].second);
}

QString QtProfileStore::WhyNotWritable() const
{
    const QFileInfo file(_pSettings->fileName());
    const QString path = QDir::toNativeSeparators(file.filePath());
    QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QStringLiteral("the folder %1 cannot be made").arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (!folder.isDir())
        return QStringLiteral("%1 is not a folder").arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    if (file.exists() && !file.isFile())
        return QStringLiteral("%1 is not a file").arg(path);
    if (_bUnusable)
        return QStringLiteral("%1 cannot be read, so it is left as it is").arg(path);
    if (file.exists() && !file.isWritable())
        return QStringLiteral("%1 is read-only").arg(path);
    if (!folder.isWritable())
        return QStringLiteral("the folder %1 is read-only").arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    return QStringLiteral("%1 cannot be written").arg(path);
}

bool QtProfileStore::Failed(const QString &why)
{
    _strWriteProblem = why;
    if (!_bToldWriteFailure) {
        _bToldWriteFailure = true;
        if (_onWriteFailed)
            _onWriteFailed(why);
    }
    return false;
}

bool QtProfileStore::Write(const QString &group, const QString &key, const QVariant &value)
{
    if (group.isEmpty() || key.isEmpty())
        return false;
    if (_bUnusable)
        return Failed(WhyNotWritable());  // never replace what we cannot read
    if (_bUnparsable && _strBackupPath.isEmpty() && !KeepBackup())
        return Failed(QStringLiteral("no copy of the damaged %1 could be kept beside it")
                          .arg(QDir::toNativeSeparators(_pSettings->fileName())));
    _pSettings->setValue(group + QLatin1Char('/') + key, value);
    _pSettings->sync();
    bool ok = false;
    if (!_bUnparsable) {
        ok = _pSettings->status() == QSettings::NoError;
    } else {
        OpenSettings();
        ok = !_bUnusable && !_bUnparsable && _pSettings->value(group + QLatin1Char('/') + key) == value;
    }
    if (!ok)
        return Failed(WhyNotWritable());
    _strWriteProblem.clear();
    return true;
}

bool QtProfileStore::WriteProfileInt(const QString &section, const QString &key, int value)
{
    return Write(section, key, QString::number(value));
}

bool QtProfileStore::WriteProfileString(const QString &section, const QString &key, const QString &value)
{
    return Write(section, key, value);
}

bool QtProfileStore::WriteInt(const QString &key, int value)
{
    return WriteProfileInt(QString::fromLatin1(WorkspaceGroup), key, value);
}
