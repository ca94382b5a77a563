#pragma once
// Where telvaro-cw puts a file it writes (--wav, --export-progress), decided
// before anything is written.
//
// 1. A symbolic link is followed to the file it names; the link stays a link.
// 2. The output is first written whole into a work file. A regular file (or
//    one that does not exist yet) then gets the work file renamed over it,
//    with the old file's mode and owner, so a reader never sees half of it.
//    A read-only file is not replaced: its protection holds for the owner
//    too, so it is refused also for the super-user.
// 3. A character device or a FIFO is never renamed over: the complete work
//    file is copied into it, and a failing write (a full device, a reader
//    gone) is reported. Directories, sockets and block devices are refused.
// 4. The work file lies beside a regular target, in the temporary folder for
//    a device; Discard removes it.

#include <QString>
#include <string>

class OutputFile {
public:
    OutputFile() = default;
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // False with a message when the path must not be written.
    bool Resolve(const std::string &path, std::string &error);
    // Where the output is written first.
    QString WorkPath() const { return _workPath; }
    // Puts the complete work file in place; false with a message.
    bool Commit(std::string &error);
    // Removes the work file, if any.
    void Discard();

private:
    std::string _strTarget;  // as given, for messages
    QString _realPath;       // the file the target names, links followed
    QString _workPath;
    bool _bStream = false;   // a character device or FIFO: written into, never replaced
    bool _bExists = false;
};
