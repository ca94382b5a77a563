// 1. Scan lists each folder's regular, visible files sorted by name (hidden
//    entries, directories, "." and ".." are skipped) and numbers them.
// 2. The numbering fills the historical small range first, then the wide one.
// 3. Lookups search from the start for the first entry with the number.
// 4. ReadWords reads every line through KestFile, the way the senders do.
#include "material/PracticeFileLists.h"

#include "material/KestFile.h"
#include "training/CommandIds.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace {
// Both ranges include their last id, and 0 means that no id is left. With a small range of
// 100..109, index 9 gives 109, and index 10 leaves more = 0 and so gives moreFirst.
uint32_t CommandFor(int index, int first, int last, int moreFirst, int moreLast)
{
    if (index < 0)
        return 0;
    const int small = last - first + 1;
    if (index < small)
        return uint32_t(first + index);
    const int more = index - small;
    if (more <= moreLast - moreFirst)
        return uint32_t(moreFirst + more);
    return 0;
}

// An entry's id follows from its place in the sorted list, not from its name, so a file added or
// removed before it shifts its id at the next scan. A folder that does not exist gives an empty
// list.
QVector<PracticeFileLists::WORDSQSOsFILENAMES> ListFolder(const QString &folder, uint32_t (*commandFor)(int))
{
    QVector<PracticeFileLists::WORDSQSOsFILENAMES> entries;
    const QDir dir(folder);
    if (!dir.exists())
        return entries;
    const QFileInfoList files = dir.entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files) {
        const uint32_t command = commandFor(int(entries.size()));
        // Both ranges are used up: the files later in name order are left out of the list.
        if (command == 0)
            break;
        entries.push_back({command, file.fileName()});
    }
    return entries;
}

// The result points into the list itself, so it must not be kept across a Scan, which replaces the
// lists.
const PracticeFileLists::WORDSQSOsFILENAMES *Find(const QVector<PracticeFileLists::WORDSQSOsFILENAMES> &list,
                                                  int command)
{
    for (const auto &entry : list)
        if (int64_t(entry.iCommand) == command)
            return &entry;
    return nullptr;
}
}  // namespace

uint32_t PracticeFileLists::WordCommandFor(int index)
{
    return CommandFor(index, cmd::ID_WORDFILE_FIRST, cmd::ID_WORDFILE_LAST, cmd::ID_WORDFILE_MORE_FIRST,
                      cmd::ID_WORDFILE_MORE_LAST);
}

uint32_t PracticeFileLists::QsoCommandFor(int index)
{
    return CommandFor(index, cmd::ID_QSOFILE_FIRST, cmd::ID_QSOFILE_LAST, cmd::ID_QSOFILE_MORE_FIRST,
                      cmd::ID_QSOFILE_MORE_LAST);
}

bool PracticeFileLists::IsWordFileCommand(int command)
{
    // This tests the ranges only; FindWordFile can still return nullptr for an id that no listed
    // file has.
    return (command >= cmd::ID_WORDFILE_FIRST && command <= cmd::ID_WORDFILE_LAST) ||
           (command >= cmd::ID_WORDFILE_MORE_FIRST && command <= cmd::ID_WORDFILE_MORE_LAST);
}

bool PracticeFileLists::IsQsoFileCommand(int command)
{
    return (command >= cmd::ID_QSOFILE_FIRST && command <= cmd::ID_QSOFILE_LAST) ||
           (command >= cmd::ID_QSOFILE_MORE_FIRST && command <= cmd::ID_QSOFILE_MORE_LAST);
}

void PracticeFileLists::Scan(const QString &baseDir)
{
    // Set before the listing, because PathIn builds both folder paths from it.
    _strBaseDir = baseDir;
    _arrWordFiles = ListFolder(PathIn(kWordFolder, QString()), &WordCommandFor);
    _arrQsoFiles = ListFolder(PathIn(kQsoFolder, QString()), &QsoCommandFor);
}

const PracticeFileLists::WORDSQSOsFILENAMES *PracticeFileLists::FindWordFile(int command) const
{
    return Find(_arrWordFiles, command);
}

const PracticeFileLists::WORDSQSOsFILENAMES *PracticeFileLists::FindQsoFile(int command) const
{
    return Find(_arrQsoFiles, command);
}

QString PracticeFileLists::WordFilePath(const WORDSQSOsFILENAMES &entry) const
{
    return PathIn(kWordFolder, entry.strFileName);
}

QString PracticeFileLists::QsoFilePath(const WORDSQSOsFILENAMES &entry) const
{
    return PathIn(kQsoFolder, entry.strFileName);
}

// An empty name gives the folder itself, as Scan needs. With an empty base directory the path
// stays relative.
QString PracticeFileLists::PathIn(const char *folder, const QString &name) const
{
    QString path = QString::fromLatin1(folder);
    if (!name.isEmpty())
        path += QLatin1Char('/') + name;
    if (!_strBaseDir.isEmpty())
        path = QDir(_strBaseDir).filePath(path);
    return QDir::toNativeSeparators(path);
}

QStringList PracticeFileLists::ReadWords(const QString &path)
{
    return ReadWordsChecked(path, nullptr);
}

// A file that does not open gives no words and leaves cutShort false, so the flag reports only a
// read error after opening. The words read before such an error are still returned.
QStringList PracticeFileLists::ReadWordsChecked(const QString &path, bool *cutShort)
{
    QStringList words;
    if (cutShort)
        *cutShort = false;
    KEST_CLASS::KestFile file;
    if (!file.OpenRead(path))
        return words;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QString line;
    while (file.ReadAnsiLine(line) >= 0)  // an empty line (0) is no end of the words
        words << line.toUpper().split(blanks, Qt::SkipEmptyParts);
    if (cutShort)
        *cutShort = file.HadReadError();
    file.Close();
    return words;
}
