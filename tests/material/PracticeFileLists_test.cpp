/*
 * Checks how practice files on disk become numbered menu commands, and how a number leads back to
 * its file. Scan() reads the two folders "Word Files" and "QSO Files", sorts the names and gives
 * each file a number by its place in the list. Word files start at 10 and QSO files at 31; when
 * these short ranges are full, each kind goes on in a range of its own. The files must exist
 * before Scan() is called, and the finders then work on the lists it made.
 */
#include "material/PracticeFileLists.h"

#include "support/TestEnvironment.h"
#include "training/CommandIds.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Runs each test inside an empty temporary folder, because Scan() without an argument looks below
// the current folder.
class PracticeFileListsTest : public ::testing::Test {
protected:
    PracticeFileListsTest()
    {
        testenv::EnterTestMode();
        // Kept before the change, so that later tests do not start in a folder that has been
        // removed.
        _previous = QDir::currentPath();
        QDir::setCurrent(folder.path());
    }
    // The body runs before the members are destroyed, so the process has left the folder when
    // QTemporaryDir deletes it. Some systems refuse to delete a current folder.
    ~PracticeFileListsTest() override { QDir::setCurrent(_previous); }

    static void Touch(const QString &path)
    {
        // QFile does not create missing folders, so the path is made first.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("CQ\n");
    }

    QTemporaryDir folder;
    PracticeFileLists lists;

private:
    QString _previous;
};

TEST_F(PracticeFileListsTest, ListsVisibleFilesByNameAndSkipsFoldersAndHiddenEntries)
{
    // b is written before a, so the expected order can come only from sorting.
    Touch(QStringLiteral("Word Files/b.txt"));
    Touch(QStringLiteral("Word Files/a.txt"));
    QDir().mkpath(QStringLiteral("Word Files/x"));
    // Neither the folder x nor the file inside it may be listed: the scan does not go down into
    // folders.
    Touch(QStringLiteral("Word Files/x/inner.txt"));
    Touch(QStringLiteral("QSO Files/.hidden.txt"));
    Touch(QStringLiteral("QSO Files/rag chew.txt"));
    lists.Scan();

    ASSERT_EQ(lists._arrWordFiles.size(), 2);
    EXPECT_EQ(lists._arrWordFiles[0].strFileName, QStringLiteral("a.txt"));
    EXPECT_EQ(lists._arrWordFiles[0].iCommand, 10u);
    EXPECT_EQ(lists._arrWordFiles[1].strFileName, QStringLiteral("b.txt"));
    EXPECT_EQ(lists._arrWordFiles[1].iCommand, 11u);
    ASSERT_EQ(lists._arrQsoFiles.size(), 1);
    EXPECT_EQ(lists._arrQsoFiles[0].strFileName, QStringLiteral("rag chew.txt"));
    // Numbered from 31 whatever the count of word files, and the hidden file has used up no
    // number.
    EXPECT_EQ(lists._arrQsoFiles[0].iCommand, 31u);
}

TEST_F(PracticeFileListsTest, MissingFoldersGiveEmptyLists)
{
    Touch(QStringLiteral("Word Files/a.txt"));
    lists.Scan();
    EXPECT_EQ(lists._arrWordFiles.size(), 1);
    EXPECT_TRUE(lists._arrQsoFiles.isEmpty());
    EXPECT_EQ(lists.FindQsoFile(31), nullptr);

    // A scan that finds nothing must also clear the list of the scan before, which still held
    // a.txt.
    lists.Scan(folder.filePath(QStringLiteral("nowhere")));
    EXPECT_TRUE(lists._arrWordFiles.isEmpty());
}

TEST_F(PracticeFileListsTest, NamesWithSpacesDotsAndNonAsciiAreListedUnchangedAndOpenable)
{
    const QStringList names = {QStringLiteral("my words.txt"), QStringLiteral("v1.2.final.list.txt"),
                               QStringLiteral("Wörter Übung – ÆØÅ.txt"), QStringLiteral("no extension")};
    for (const QString &name : names)
        Touch(QStringLiteral("Word Files/") + name);
    lists.Scan();
    ASSERT_EQ(lists._arrWordFiles.size(), names.size());
    for (const auto &entry : lists._arrWordFiles) {
        EXPECT_TRUE(names.contains(entry.strFileName)) << entry.strFileName.toStdString();
        const QString path = lists.WordFilePath(entry);
        EXPECT_EQ(path, QDir::toNativeSeparators(QStringLiteral("Word Files/") + entry.strFileName));
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
        // The finder gives a pointer into the list itself, so the addresses are compared. That is
        // why the loop takes each entry by reference.
        EXPECT_EQ(lists.FindWordFile(int(entry.iCommand)), &entry);
    }
}

TEST_F(PracticeFileListsTest, ThirtyFilesInEachFolderEachGetTheirOwnRoutedCommand)
{
    for (int i = 0; i < 30; ++i) {
        // Two digits, so that order by name is order by number. Without the zero, w10 would come
        // before w2.
        Touch(QStringLiteral("Word Files/w%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        Touch(QStringLiteral("QSO Files/q%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    }
    lists.Scan();
    ASSERT_EQ(lists._arrWordFiles.size(), 30);
    ASSERT_EQ(lists._arrQsoFiles.size(), 30);

    // The numbers of the fixed commands that file items must never take.
    const QSet<int> others = {cmd::ID_FILE_NEW,
                              cmd::ID_FILE_OPEN,
                              cmd::ID_APP_ABOUT,
                              cmd::ID_ACTIONS_STARTCW,
                              cmd::ID_ACTIONS_STOPCW,
                              cmd::ID_ACTIONS_SENDWORDS,
                              cmd::ID_ACTIONS_SENDQSO,
                              cmd::ID_TYPEHEAR,
                              cmd::ID_BT_SEND_CALLS,
                              cmd::ID_CB_SPEED,
                              cmd::ID_VIEW_APPLOOK_WIN_2000,
                              cmd::ID_STATUSBAR_PANE1,
                              cmd::ID_STATUSBAR_PANE2,
                              cmd::ID_VIEW_APPLOOK_WINDOWS10,
                              cmd::ID_CH_BEEPONERROR};
    // Shared by both kinds, so a number given twice is caught within one list and across the two.
    QSet<uint32_t> seen;
    for (int i = 0; i < 30; ++i) {
        const auto &word = lists._arrWordFiles[i];
        const auto &qso = lists._arrQsoFiles[i];
        EXPECT_EQ(word.strFileName, QStringLiteral("w%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(qso.strFileName, QStringLiteral("q%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        for (const uint32_t command : {word.iCommand, qso.iCommand}) {
            EXPECT_FALSE(seen.contains(command)) << command;
            EXPECT_FALSE(others.contains(int(command))) << command;
            seen.insert(command);
        }
        EXPECT_TRUE(PracticeFileLists::IsWordFileCommand(int(word.iCommand))) << word.iCommand;
        EXPECT_FALSE(PracticeFileLists::IsQsoFileCommand(int(word.iCommand))) << word.iCommand;
        EXPECT_TRUE(PracticeFileLists::IsQsoFileCommand(int(qso.iCommand))) << qso.iCommand;
        EXPECT_FALSE(PracticeFileLists::IsWordFileCommand(int(qso.iCommand))) << qso.iCommand;
        EXPECT_EQ(lists.FindWordFile(int(word.iCommand)), &word);
        EXPECT_EQ(lists.FindQsoFile(int(qso.iCommand)), &qso);
        EXPECT_EQ(lists.FindQsoFile(int(word.iCommand)), nullptr);
    }
    // The first 21 word files and 20 QSO files keep their familiar numbers.
    EXPECT_EQ(lists._arrWordFiles[20].iCommand, 30u);
    // The 21st file has 10 + 20 = 30. The next number, 31, belongs to the QSO files, so the 22nd
    // word file has to jump to the further range.
    EXPECT_EQ(lists._arrWordFiles[21].iCommand, uint32_t(cmd::ID_WORDFILE_MORE_FIRST));
    EXPECT_EQ(lists._arrQsoFiles[19].iCommand, 50u);
    EXPECT_EQ(lists._arrQsoFiles[20].iCommand, uint32_t(cmd::ID_QSOFILE_MORE_FIRST));
}

TEST(PracticeFileListsNumbering, RangesAreDisjointAndEndWhereTheyAreFull)
{
    // 30 is the last short word number and 50 the last short QSO number, so 9 and 51 lie just
    // outside.
    EXPECT_TRUE(PracticeFileLists::IsWordFileCommand(30));
    EXPECT_FALSE(PracticeFileLists::IsQsoFileCommand(30));
    EXPECT_FALSE(PracticeFileLists::IsWordFileCommand(9));
    EXPECT_FALSE(PracticeFileLists::IsQsoFileCommand(51));
    // The 21 short numbers 10 to 30, plus the further range with both its ends counted, hence the
    // + 1.
    const int wordCapacity = 21 + (cmd::ID_WORDFILE_MORE_LAST - cmd::ID_WORDFILE_MORE_FIRST + 1);
    const int qsoCapacity = 20 + (cmd::ID_QSOFILE_MORE_LAST - cmd::ID_QSOFILE_MORE_FIRST + 1);
    EXPECT_EQ(PracticeFileLists::WordCommandFor(wordCapacity - 1), uint32_t(cmd::ID_WORDFILE_MORE_LAST));
    // One file too many gets 0, which stands for no command, and not a number from the
    // neighbouring range.
    EXPECT_EQ(PracticeFileLists::WordCommandFor(wordCapacity), 0u);
    EXPECT_EQ(PracticeFileLists::QsoCommandFor(qsoCapacity - 1), uint32_t(cmd::ID_QSOFILE_MORE_LAST));
    EXPECT_EQ(PracticeFileLists::QsoCommandFor(qsoCapacity), 0u);
    // Together these keep the further ranges in order: above the beep command, words before QSOs,
    // and both below ID_FILE_NEW. Moving any of the constants can break this.
    EXPECT_LT(cmd::ID_WORDFILE_MORE_LAST, cmd::ID_QSOFILE_MORE_FIRST);
    EXPECT_LT(cmd::ID_QSOFILE_MORE_LAST, cmd::ID_FILE_NEW);
    EXPECT_GT(cmd::ID_WORDFILE_MORE_FIRST, cmd::ID_CH_BEEPONERROR);
}
}  // namespace
