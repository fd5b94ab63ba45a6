#pragma once
// What the node tabs need of the page that holds them: a few of its settings, and where the
// tabs' modified notices and followed links go. The page implements it; tests give a fake.

#include <memory>
#include <string>

namespace vcl {
class TCustomImageList;
}

namespace web {
class TWebContext;
}

namespace orrelin {

class T_NoteControl;

class T_NotePage {
public:
    virtual ~T_NotePage() = default;

    // Settings ---------------------------------------------------------------------------------
    // The notebook's tree is read-only: every node tab is then read-only too.
    virtual bool TreeReadOnly() const = 0;
    // Longest tab caption in bytes (4 or less: captions are never cut), and whether a cut caption
    // ends with "...".
    virtual int MaxEditTabWidth() const = 0;
    virtual bool MaxEditTabEllipse() const = 0;
    // Undo limit of the plain-text editor.
    virtual int EditUndoMax() const = 0;
    // The node images of the page's tree; none: the tabs show no node icon.
    virtual const vcl::TCustomImageList* NodeImages() const { return nullptr; }
    // The notebook's browser context: what its browser panes are served from ("node:" links
    // reach this notebook's nodes and attachments only). nullptr: each pane serves no node.
    virtual std::shared_ptr<web::TWebContext> WebContext() { return nullptr; }
    // What the bar across the notebook's browser panes says besides the scripts being off (code
    // page 932); empty: nothing.
    virtual std::string BrowserNotice() const { return {}; }

    // Notices ----------------------------------------------------------------------------------
    // The first change of any node tab since the control's Modified was cleared.
    virtual void NotesModified(T_NoteControl& sender) = 0;
    // A link was clicked in a node tab; the text is never empty.
    virtual void FollowLink(T_NoteControl& sender, const std::string& link) = 0;
};

} // namespace orrelin
