#pragma once
// Dragging files out of a list onto the desktop, a folder or another program (T_Drag): the list
// feeds it its mouse presses and moves; once the left button has moved the mouse 8 pixels or more
// from where it went down, the drag asks its owner for the files and offers them as file URLs.
//
// The files need not exist when the drag starts: the drop target asks for the URLs only when it
// takes the drop, and the owner is asked then (OnQueryDrop) whether to drop, so that it can write
// the files at that moment. Without an OnQueryDrop handler every drop is refused.

#include "platform/vcl/Classes.h"

#include <QMimeData>
#include <QPoint>
#include <Qt>

#include <functional>

class QWidget;

namespace orrelin {

// File URLs whose owner is asked once, when a drop target first asks for them, whether to hand
// them out; refused, the target gets no URLs.
class T_FileMimeData : public QMimeData {
    Q_OBJECT

public:
    explicit T_FileMimeData(const vcl::TStringList& files);

    const vcl::TStringList& Files() const { return files_; }
    // Asked at most once; true hands the URLs out.
    std::function<bool()> OnRender;

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    vcl::TStringList files_;
    mutable int answer_ = -1;  // -1 not asked, 0 refused, 1 granted
};

class T_Drag {
public:
    // Where the drag starts from (QDrag's source): the control that owns this drag.
    explicit T_Drag(QWidget* source);

    static constexpr int kStartDistance = 8;

    bool Dragging() const { return dragging_; }
    QPoint StartPoint() const { return startPoint_; }  // (-1, -1): none
    Qt::DropActions OkEffects = Qt::CopyAction | Qt::MoveAction;
    // The window that takes no dropped files while the drag runs (the list's form).
    QWidget* Handle = nullptr;

    // Whether the drop may happen (cancel := true refuses it); effect: what the target takes.
    std::function<void(T_Drag* sender, Qt::DropAction effect, bool& cancel)> OnQueryDrop;
    // After every drag that started, dropped or not.
    std::function<void(T_Drag* sender)> OnEndDrag;
    // The full paths (code page 932) to drag.
    std::function<void(T_Drag* sender, vcl::TStringList& files)> OnGetFiles;
    // Runs the drag loop with the data and the effects offered and gives the effect of the drop
    // (Qt::IgnoreAction when none); the default runs a QDrag from the source widget. Tests put
    // a drop target of their own here.
    std::function<Qt::DropAction(T_FileMimeData* data, Qt::DropActions effects)> RunDrag;

    // The list's mouse handlers call these, in the list's client coordinates.
    void TrackMouseDown(Qt::MouseButton button, QPoint pos);
    // The drop effect when a drag ran, else Qt::IgnoreAction.
    Qt::DropAction TrackMouseMove(Qt::MouseButtons buttons, QPoint pos);
    Qt::DropAction DoDrag();

private:
    Qt::DropAction RunQDrag(T_FileMimeData* data, Qt::DropActions effects);
    bool QueryContinue();

    QWidget* source_;
    QPoint startPoint_{-1, -1};
    bool dragging_ = false;
    Qt::DropAction lastEffect_ = Qt::IgnoreAction;
};

} // namespace orrelin
