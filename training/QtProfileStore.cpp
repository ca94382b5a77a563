// The settings store on QSettings.
//
// 1. OpenSettings creates the QSettings object, makes it parse the file (it
//    reads lazily) and records whether that worked.
// 2. Read looks a value up only while the file is usable; GetProfileInt then
//    accepts it only when the whole text is a 32-bit decimal number.
// 3. Write: a file that failed to parse is removed and the QSettings object
//    recreated, so the fresh file holds only what the learner set since; then
//    setValue and sync, success when the status stays clean.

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
    _unusableStatus = _pSettings->status();
    const QString path = _pSettings->fileName();
    if (_unusableStatus == QSettings::NoError && QFileInfo(path).isFile()) {
        // A file that exists but cannot be opened leaves QSettings with an
        // empty store and no error.
        QFile probe(path);
        if (!probe.open(QIODevice::ReadOnly))
            _unusableStatus = QSettings::AccessError;
    }
    _bUnusable = _unusableStatus != QSettings::NoError;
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

bool QtProfileStore::Write(const QString &group, const QString &key, const QVariant &value)
{
    if (group.isEmpty() || key.isEmpty())
        return false;
    if (_bUnusable) {
        if (_unusableStatus != QSettings::FormatError)
            return false;  // unreadable: never replace what we cannot read
        const QString path = _pSettings->fileName();
        _pSettings.reset();
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return false;
        OpenSettings();
        if (_bUnusable)
            return false;
    }
    _pSettings->setValue(group + QLatin1Char('/') + key, value);
    _pSettings->sync();
    return _pSettings->status() == QSettings::NoError;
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
