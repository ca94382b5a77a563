/*
 * Keeps settings as text by section and key. Both typed writers end in Store, which logs and then
 * keeps the value, while the readers go through Contains and Raw. GetInt and WriteInt are the same
 * calls with the section fixed.
 */
#include "support/MemoryProfileStore.h"

namespace {
const QString kWorkspace = QStringLiteral("Workspace");
}

int MemoryProfileStore::GetProfileInt(const QString &section, const QString &key, int defaultValue) const
{
    if (!Contains(section, key))
        return defaultValue;
    // Text that is no int falls back to the default: " 42 " gives 42, "4x" the default.
    bool ok = false;
    const int value = Raw(section, key).trimmed().toInt(&ok, 10);
    return ok ? value : defaultValue;
}

QString MemoryProfileStore::GetProfileString(const QString &section, const QString &key,
                                             const QString &defaultValue) const
{
    // A stored empty string is returned as it is; the default is for a missing key.
    return Contains(section, key) ? Raw(section, key) : defaultValue;
}

bool MemoryProfileStore::WriteProfileInt(const QString &section, const QString &key, int value)
{
    return Store(section, key, QString::number(value));
}

bool MemoryProfileStore::WriteProfileString(const QString &section, const QString &key, const QString &value)
{
    return Store(section, key, value);
}

int MemoryProfileStore::GetInt(const QString &key, int defaultValue) const
{
    return GetProfileInt(kWorkspace, key, defaultValue);
}

bool MemoryProfileStore::WriteInt(const QString &key, int value)
{
    return WriteProfileInt(kWorkspace, key, value);
}

void MemoryProfileStore::SetRaw(const QString &section, const QString &key, const QString &text)
{
    // Bypasses Store, so it works even while writes are set to fail.
    _values[section][key] = text;
}

bool MemoryProfileStore::Contains(const QString &section, const QString &key) const
{
    const auto it = _values.constFind(section);
    return it != _values.constEnd() && it->contains(key);
}

QString MemoryProfileStore::Raw(const QString &section, const QString &key) const
{
    // A missing key gives an empty string and adds no entry; Contains tells the two apart.
    return _values.value(section).value(key);
}

bool MemoryProfileStore::Store(const QString &section, const QString &key, const QString &text)
{
    // Logged before the failure check, so refused writes appear too.
    _writeLog.append(section + QLatin1Char('/') + key + QLatin1Char('=') + text);
    if (_bWritesFail)
        return false;
    _values[section][key] = text;
    return true;
}
