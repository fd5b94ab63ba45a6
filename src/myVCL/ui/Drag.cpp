#include "myVCL/ui/Drag.h"

#include "platform/vcl/Guard.h"
#include "platform/win/Files.h"

#include <QDrag>
#include <QFile>
#include <QList>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <cstdlib>

namespace orrelin {

namespace {

const QString kUriList = QStringLiteral("text/uri-list");

} // namespace

T_FileMimeData::T_FileMimeData(const vcl::TStringList& files) : files_(files)
{
    QList<QUrl> urls;
    for (int i = 0; i < files_.Count(); ++i)
        urls.append(QUrl::fromLocalFile(QFile::decodeName(win::NativePath(files_[i]))));
    setUrls(urls);
}

QVariant T_FileMimeData::retrieveData(const QString& mimeType, QMetaType type) const
{
    if (mimeType == kUriList) {
        if (answer_ < 0) {
            // Set before asking: the owner's writing may run the event loop, which may ask again.
            answer_ = 0;
            answer_ = !OnRender || OnRender() ? 1 : 0;
        }
        if (answer_ == 0)
            return {};
    }
    return QMimeData::retrieveData(mimeType, type);
}

T_Drag::T_Drag(QWidget* source) : source_(source) {}

void T_Drag::TrackMouseDown(Qt::MouseButton button, QPoint pos)
{
    startPoint_ = button == Qt::LeftButton ? pos : QPoint(-1, -1);
}

Qt::DropAction T_Drag::TrackMouseMove(Qt::MouseButtons buttons, QPoint pos)
{
    if (dragging_ || startPoint_ == QPoint(-1, -1))
        return Qt::IgnoreAction;
    if (!(buttons & Qt::LeftButton)) {
        startPoint_ = QPoint(-1, -1);
        return Qt::IgnoreAction;
    }
    if (std::abs(pos.x() - startPoint_.x()) < kStartDistance && std::abs(pos.y() - startPoint_.y()) < kStartDistance)
        return Qt::IgnoreAction;
    Qt::DropAction effect = Qt::IgnoreAction;
    dragging_ = true;
    // The drag runs events of every kind until it ends; the control that owns this drag may
    // close meanwhile, and this object with it.
    const QPointer<QWidget> source(source_);
    try {
        effect = DoDrag();
        if (!source)
            return effect;
    } catch (...) {
        if (!source)
            throw;
        startPoint_ = QPoint(-1, -1);
        dragging_ = false;
        if (OnEndDrag)
            OnEndDrag(this);
        throw;
    }
    startPoint_ = QPoint(-1, -1);
    dragging_ = false;
    if (OnEndDrag)
        OnEndDrag(this);
    return effect;
}

Qt::DropAction T_Drag::DoDrag()
{
    if (!OnGetFiles)
        return Qt::IgnoreAction;
    vcl::TStringList files;
    OnGetFiles(this, files);
    // QDrag takes the data over; a runner of a test leaves it to this owner.
    auto* data = new T_FileMimeData(files);
    data->OnRender = [this] { return QueryContinue(); };
    lastEffect_ = OkEffects.testFlag(Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction;

    // The form must not take its own files back as a drop of files to attach.
    const bool accepted = Handle && Handle->acceptDrops();
    if (Handle)
        Handle->setAcceptDrops(false);
    struct Restore {
        QWidget* handle;
        bool accepted;
        ~Restore()
        {
            if (handle)
                handle->setAcceptDrops(accepted);
        }
    } restore{Handle, accepted};

    if (RunDrag) {
        std::unique_ptr<T_FileMimeData> owned(data);
        return RunDrag(data, OkEffects);
    }
    return RunQDrag(data, OkEffects);
}

Qt::DropAction T_Drag::RunQDrag(T_FileMimeData* data, Qt::DropActions effects)
{
    auto* drag = new QDrag(source_);
    drag->setMimeData(data);
    QObject::connect(drag, &QDrag::actionChanged, drag,
                     vcl::GuardedSlot([this](Qt::DropAction action) { lastEffect_ = action; }));
    const Qt::DropAction defaultAction = effects.testFlag(Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction;
    return drag->exec(effects, defaultAction);
}

bool T_Drag::QueryContinue()
{
    bool cancel = true;
    if (OnQueryDrop) {
        cancel = false;
        try {
            OnQueryDrop(this, lastEffect_, cancel);
        } catch (...) {
            // The question comes from the drop target's request; nothing may cross back there.
            cancel = true;
        }
    }
    return !cancel;
}

} // namespace orrelin
