#pragma once
// Where a file the program writes is put (a recording, a listening file, an
// exported table), decided before anything is written. Every output follows
// these same rules.
//
// 1. A symbolic link is followed to the file it names; the link stays a link
//    (a dangling link gets the file it names created).
// 2. The output is first written whole into a work file. A regular file (or
//    one that does not exist yet) then gets the work file renamed over it,
//    with the old file's mode and owner, so a reader never sees half of it.
//    A read-only file is not replaced: its protection holds for the owner
//    too, so it is refused also for the super-user. A folder that cannot be
//    written is refused.
// 3. A character device or a FIFO is never renamed over: the complete work
//    file is copied into it, and a failing write (a full device, a reader
//    gone) is reported. Directories, sockets and block devices are refused.
// 4. The work file lies beside a regular target (".<name>.<pid>.part"), in
//    the temporary folder for a device ("telvaro-cw.<pid>.part"); Discard
//    removes it.
// 5. RemoveStaleParts removes, in the work file's folder, the work files of
//    runs that were killed: beside a target ".<name>.<pid>.part" where name
//    is this target's or ends as this program's outputs do (.wav, .flac,
//    .ogg, .oga, .opus, .mp3, .csv); in the temporary folder
//    "telvaro-cw.<pid>.part". Only regular files owned by this user whose
//    process is gone: a work file of a running program is never touched.

#include <QString>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // False with a message when the path must not be written. Nothing is
    // created or removed.
    bool Resolve(const std::string &path, std::string &error);
    // Where the output is written first.
    QString WorkPath() const { return _workPath; }
    // After Resolve: removes work files left by killed processes; their number.
    int RemoveStaleParts() const;
    // Puts the complete work file in place; false with a message.
    bool Commit(std::string &error);
    // Removes the work file, if any.
    void Discard();

    // True for the name of a work file of the process pid: ".<name>.<pid>.part"
    // (targetName: name) or "telvaro-cw.<pid>.part" (targetName empty).
    static bool IsWorkFileName(const QString &fileName, long &pid, QString &targetName);

private:
    std::string _strTarget;  // as given, for messages
    QString _realPath;       // the file the target names, links followed
    QString _workPath;
    bool _bStream = false;  // a character device or FIFO: written into, never replaced
    bool _bExists = false;
};
