/*
 * Carries a notebook's settings from its page to the properties dialog and back. ShowProperties
 * takes a copy of them with ReadPageProps, lets the dialog edit that copy, and hands it to
 * ApplyPageProps only on OK, so a cancelled dialog leaves the page alone. Applying compares the
 * copy with the page's present values and writes just what differs. The user icons are the
 * exception: a flag in the copy decides about them.
 */
#include "pages/PageProps.h"

#include "pages/NodeListView.h"
#include "pages/NoteControl.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/SysUtils.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/ui/TreeViewEx.h"

#include <QDateTime>

namespace orrelin {

namespace {

// Marks the page modified before a value that differs is changed.
template <class T, class U>
bool Take(TfraPage& page, T& target, const U& value)
{
    // Equal values leave the modified flag alone. The result tells the caller whether a dependent
    // step, such as a new default document type, has to follow.
    if (target == value)
        return false;
    page.SetState(TfraPage::kStateModified, true);
    target = value;
    return true;
}

bool SameFont(const T_FontData& a, const T_FontData& b)
{
    // Only these three fields count; a difference in another field of the font neither replaces it
    // nor marks the page.
    return a.FontCharset == b.FontCharset && a.FontName == b.FontName && a.FontSize == b.FontSize;
}

} // namespace

std::string FileTimeText(int64_t utcSeconds)
{
    if (utcSeconds == 0)
        return {};
    // The local time of that moment, daylight saving as it was then.
    return QDateTime::fromSecsSinceEpoch(utcSeconds).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")).toStdString();
}

R_PropEx ReadPageProps(TfraPage& page)
{
    R_PropEx props;
    T_TreeViewEx& tree = *page.Tree();
    props.NodeCount = tree.Items().Count();
    // Without a file name or file information, the file fields keep their initial values, and
    // ApplyPageProps then skips the attribute.
    if (const auto info = win::GetFileInfo(page.FileName); info && !page.FileName.empty()) {
        props.FileExists = true;
        props.ReadOnlyAttr = info->readOnly;
        props.CreationTime = FileTimeText(info->creationTime);
        props.WriteTime = FileTimeText(info->lastWriteTime);
        props.AccessTime = FileTimeText(info->lastAccessTime);
    }
    const R_FileProp& file = *page.GetFileProp();
    props.NewTitle = tree.NewTitle;
    props.NewTitleIsDateFormat = tree.NewTitleIsDateFormat;
    props.DefaultIconSlot = IconSlotOfImage(tree.DefaultIcon());
    props.VisibleDateEx = file.VisibleDateEx;
    props.NewEditor = file.NewEditor;
    props.RichFont = page.Notes()->Font();
    props.DefaultExt = tree.DefaultExt();
    props.MarkSave = file.MarkSave;
    props.VisibleListEx = file.VisibleListEx;
    props.NotifyLimitToday = file.NotifyLimitToday;
    props.NotifyLimitOut = file.NotifyLimitOut;
    props.DrawIconSlot = IconSlotOfImage(tree.IconFilter);
    props.IconMenuVisible = file.IconMenuVisible;
    props.IconNames = file.IconNames;
    // Without icons of its own the page leaves this image null, and ApplyPageProps turns a null
    // image back into a null pointer.
    if (const QImage* icons = page.UserIconImage())
        props.UserIcon = *icons;
    return props;
}

void ApplyPageProps(TfraPage& page, const R_PropEx& props)
{
    // The attribute belongs to the file, not to the notebook: the page stays as it is.
    if (props.FileExists && !page.FileName.empty()) {
        // Asked again rather than taken from `props`, since the file can change or vanish while
        // the dialog is open.
        const auto info = win::GetFileInfo(page.FileName);
        if (info && info->readOnly != props.ReadOnlyAttr) {
            if (props.ReadOnlyAttr)
                win::SetReadOnly(page.FileName);
            else
                win::SetWritable(page.FileName);
        }
    }
    T_TreeViewEx& tree = *page.Tree();
    R_FileProp& file = *page.GetFileProp();
    Take(page, tree.NewTitle, props.NewTitle);
    Take(page, tree.NewTitleIsDateFormat, props.NewTitleIsDateFormat);
    // A negative slot stands for no choice and keeps the present icon.
    if (props.DefaultIconSlot >= 0 && tree.DefaultIcon() != IconImageOfSlot(props.DefaultIconSlot)) {
        page.SetState(TfraPage::kStateModified, true);
        tree.SetDefaultIcon(IconImageOfSlot(props.DefaultIconSlot));
    }
    Take(page, file.VisibleDateEx, props.VisibleDateEx);
    // The tree's default document type is derived from this setting, so it is worked out again
    // only when the setting changes.
    if (Take(page, file.NewEditor, props.NewEditor))
        tree.SetDefaultDocType(DocTypeFor(props.NewEditor, page.SysOptions()));
    if (!SameFont(page.Notes()->Font(), props.RichFont)) {
        page.SetState(TfraPage::kStateModified, true);
        page.Notes()->SetFont(props.RichFont);
    }
    // Brought to lower case without its leading dot before the comparison, so ".TXT" becomes "txt"
    // and does not mark a page that already has "txt". One dot at most is removed.
    std::string ext = vcl::LowerCase(props.DefaultExt);
    if (!ext.empty() && ext[0] == '.')
        ext.erase(0, 1);
    if (tree.DefaultExt() != ext) {
        page.SetState(TfraPage::kStateModified, true);
        tree.SetDefaultExt(ext);
    }
    Take(page, file.MarkSave, props.MarkSave);
    Take(page, file.VisibleListEx, props.VisibleListEx);
    Take(page, file.NotifyLimitToday, props.NotifyLimitToday);
    Take(page, file.NotifyLimitOut, props.NotifyLimitOut);
    // A filter the combo cannot show (an image without a slot) stays unless another is chosen.
    if (props.DrawIconSlot != IconSlotOfImage(tree.IconFilter)) {
        // The new filter must be in place before the recount, and the repaint comes last so that
        // it shows the recounted tree.
        page.SetState(TfraPage::kStateModified, true);
        tree.IconFilter = IconImageOfSlot(props.DrawIconSlot);
        vcl::TWaitCursor wait;
        tree.RecountIconFilter();
        tree.viewport()->update();
    }
    Take(page, file.IconMenuVisible, props.IconMenuVisible);
    // The node list has its own icon names, which have to follow the notebook's.
    if (Take(page, file.IconNames, props.IconNames))
        page.List()->IconNames = props.IconNames;
    if (props.UserIconChanged)
        page.SetUserIcons(props.UserIcon.isNull() ? nullptr : &props.UserIcon);
}

int T_PageControl::ShowProperties(TfraPage& page)
{
    // Made at the first use and kept for later calls; each Execute gets its values afresh.
    if (!propEx_)
        propEx_ = std::make_unique<TfrmPropEx>(this);
    std::vector<R_OtherIconNames> others;
    // The dialog is also given the icon names of the other open notebooks; empty tabs and the page
    // itself are passed over.
    for (int i = 0; i < PageCount(); ++i) {
        TfraPage* other = GetPage(i);
        if (!other || other == &page)
            continue;
        others.push_back({other->GetCaption(0), other->GetFileProp()->IconNames, other->GetFileProp()->IconMenuVisible});
    }
    R_PropEx props = ReadPageProps(page);
    const int result = propEx_->Execute(props, page.GetState(TfraPage::kStateReadOnly), page.GetTreeImages(), others,
                                        settings_.UserIconDir);
    if (result == vcl::mrOk)
        ApplyPageProps(page, props);
    return result;
}

} // namespace orrelin
