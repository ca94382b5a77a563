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

#include "training/QtProfileStore.h"

#include <QFile>
#include <QFileInfo>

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
        _pSettings = std::make_unique<QSettings>(QString::fromLatin1(CompanyName),
                                                 QString::fromLatin1(ApplicationName));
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

QString QtProfileStore::GetProfileString(const QString &section, const QString &key,
                                         const QString &defaultValue) const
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
    for (int n = 1; n < 100; ++n) {
        const QString backup = path + (n == 1 ? QStringLiteral(".bak") : QStringLiteral(".bak.%1").arg(n));
        if (QFileInfo::exists(backup) || QFileInfo(backup).isSymLink())
            continue;
        if (!QFile::copy(path, backup))
            return false;
        _strBackupPath = backup;
        return true;
    }
    return false;
}

bool QtProfileStore::Write(const QString &group, const QString &key, const QVariant &value)
{
    if (group.isEmpty() || key.isEmpty())
        return false;
    if (_bUnusable)
        return false;  // never replace what we cannot read
    if (_bUnparsable && _strBackupPath.isEmpty() && !KeepBackup())
        return false;
    _pSettings->setValue(group + QLatin1Char('/') + key, value);
    _pSettings->sync();
    if (!_bUnparsable)
        return _pSettings->status() == QSettings::NoError;
    OpenSettings();
    return !_bUnusable && !_bUnparsable && _pSettings->value(group + QLatin1Char('/') + key) == value;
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
