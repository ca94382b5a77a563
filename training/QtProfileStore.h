#pragma once
// The settings store on QSettings("Marlund", "Telvaro").
//
// 1. Sections are QSettings groups; the application-state area is the group
//    "Workspace". Integers are kept as decimal text, texts as they are.
// 2. On construction the store file is parsed once. Lines that cannot be
//    parsed (a line without "=", a cut-off section header, binary garbage)
//    are passed over: every value that can be read is read. A file that
//    cannot be opened at all gives defaults and is never replaced.
// 3. A value that is present but is not a whole 32-bit number reads as its
//    default; reading never writes anything.
// 4. Every write is synced to disk at once, rewriting the whole file from the
//    values read. Before the first write over a file that had unparsable
//    lines, the file is copied beside it (Telvaro.conf.bak, or .bak.2 and on
//    when that name is taken), so nothing of it is lost; without that copy
//    the write is refused. Of the copies, the first (.bak, the learner's last
//    good values) and the newest four are kept; older ones are removed, so a
//    file that is damaged again before every start does not fill the folder.
// 5. A write that fails records why (WriteProblem: a read-only file or
//    folder, a file that cannot be read, a folder that cannot be made); the
//    first failure is also passed to the handler given to
//    SetWriteFailureHandler, once per store, so the window can say it once.

#include "training/IProfileStore.h"

#include <QSettings>
#include <functional>
#include <memory>

class QtProfileStore final : public IProfileStore {
public:
    static constexpr const char *CompanyName = "Marlund";
    static constexpr const char *ApplicationName = "Telvaro";
    static constexpr const char *WorkspaceGroup = "Workspace";

    // The learner's store (QSettings' native user scope).
    QtProfileStore();
    // A store kept in the given INI file, for tools and tests.
    explicit QtProfileStore(const QString &iniFilePath);
    ~QtProfileStore() override;

    int GetProfileInt(const QString &section, const QString &key, int defaultValue) const override;
    QString GetProfileString(const QString &section, const QString &key, const QString &defaultValue) const override;
    bool WriteProfileInt(const QString &section, const QString &key, int value) override;
    bool WriteProfileString(const QString &section, const QString &key, const QString &value) override;
    int GetInt(const QString &key, int defaultValue) const override;
    bool WriteInt(const QString &key, int value) override;

    // The file behind the store.
    QString FileName() const;
    // True while the file could not be read and reads give defaults.
    bool IsFallingBackToDefaults() const { return _bUnusable; }
    // True while the file holds lines that could not be parsed (until the
    // first write, which keeps a copy of them and rewrites the file).
    bool HasUnparsableLines() const { return _bUnparsable; }
    // The copy of the file made before the first write over unparsable
    // lines; empty when none was made.
    QString BackupFileName() const { return _strBackupPath; }
    // How many copies of damaged files are kept: the first and the newest four.
    static constexpr int kNewestBackups = 4;

    // Why the last write failed ("" when it did not).
    QString WriteProblem() const { return _strWriteProblem; }
    // Called with WriteProblem at the first write that fails, and never again.
    void SetWriteFailureHandler(std::function<void(const QString &why)> handler)
    {
        _onWriteFailed = std::move(handler);
    }

private:
    void OpenSettings();
    bool Write(const QString &group, const QString &key, const QVariant &value);
    bool KeepBackup();
    void PruneBackups() const;
    bool Failed(const QString &why);
    QString WhyNotWritable() const;
    QVariant Read(const QString &group, const QString &key) const;

    QString _strIniPath;  // empty: native user scope
    std::unique_ptr<QSettings> _pSettings;
    bool _bUnusable = false;    // the file cannot be read: defaults only, never written
    bool _bUnparsable = false;  // the file has lines QSettings could not parse
    QString _strBackupPath;
    QString _strWriteProblem;
    bool _bToldWriteFailure = false;
    std::function<void(const QString &)> _onWriteFailed;
};
