#pragma once
// Private folders of one process (work files, temporary copies): created with mode 0700 under an
// unpredictable name, removed with their content when their owner goes. A process that ends
// without its shut-down leaves its folders behind; the start-up sweep removes those.
//
// Every folder holds a lock file ".lock" that its process keeps locked (flock) while it lives.
// The system drops the lock when the process ends however it ends, so a folder whose lock can be
// taken belongs to a process that is gone.

#include "platform/win/FileDescriptors.h"

#include <QByteArray>

#include <string>
#include <string_view>

namespace win {

class PrivateFolder {
public:
    // Creates `base`/`prefix` + six random letters and digits, and takes its lock. Raises the
    // write error when the folder cannot be made.
    PrivateFolder(const QByteArray& base, std::string_view prefix);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& Path() const { return path_; }  // code page 932, no trailing "/"
    const QByteArray& NativePath() const { return nativePath_; }

private:
    std::string path_;
    QByteArray nativePath_;
    FileDescriptor lock_;  // declared last: released after the folder is gone
};

// Removes the folder `path` (code page 932; trailing "/" allowed) with everything in it, when it
// is one of this process's private folders or a folder inside one. Anything else stays: a path
// outside them or not absolute, "/", an empty path, a name that is no folder, a symbolic link
// (also one on the way to it), "." and ".." in the path, and the private folder of a process
// that is gone. Symbolic links inside are removed as links, never followed. True when the folder
// is gone; what cannot be removed stays.
bool DeleteOwnFolder(const std::string& path);

// Where private folders go: $XDG_RUNTIME_DIR when it is a writable folder, else the temporary
// folder of the system.
QByteArray PrivateFolderBase();

// Removes the folders in `base` that a process which is gone left behind, and returns how many.
// A folder is removed only when all of these hold: its name is `prefix` and six letters or
// digits; it is a folder itself, not a symbolic link; it belongs to this user; it holds the lock
// file; and nobody holds the lock. Anything else is left alone.
int SweepPrivateFolders(const QByteArray& base, std::string_view prefix);
// The same in every place private folders are made: $XDG_RUNTIME_DIR and the temporary folder
// (a process started without the first used the second).
int SweepPrivateFolders(std::string_view prefix);

} // namespace win
