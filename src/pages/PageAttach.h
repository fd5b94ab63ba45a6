#pragma once
// What a notebook page keeps for its attachments beyond the nodes' attachment lists: the watcher
// of the edit copies with its check timer, the stamps the edit copies had when they were handed
// out, and the attachment area of the loaded notebook file.

#include "myVCL/FolderNotification.h"
#include "platform/vcl/Timer.h"
#include "platform/win/Files.h"
#include "storage/Files.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <optional>
#include <string>

namespace orrelin {

// What an edit copy held when the page handed it out or took it back: its state and a digest of
// its bytes, so that a program's write in the same moment and of the same size still shows.
struct R_EditStamp {
    win::FileStatus Status;
    QByteArray Digest;
};

// The stamp of the file `path` now; nothing when it cannot be read.
std::optional<R_EditStamp> EditStampOf(const std::string& path);

struct T_PageAttachState {
    // Made at the first edit of an attachment; they live until the page goes.
    std::unique_ptr<T_FolderNotification> Watcher;
    std::unique_ptr<vcl::TTimer> WatchTimer;
    // The edit copies' stamps when handed out or taken back, by path: a copy whose size, time or
    // bytes differ (written in place or replaced by another program's save) has changed.
    std::map<std::string, R_EditStamp> EditStamps;
    // Edit copies grown past what an attachment may hold, as they were when the user was told.
    std::map<std::string, R_EditStamp> RefusedCopies;
    // The attachment area of the file it was indexed from, while that file is unchanged.
    std::unique_ptr<T_AttachmentArea> Area;
    std::string AreaFile;
    std::optional<win::FileStatus> AreaStatus;
};

} // namespace orrelin
