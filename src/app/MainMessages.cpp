// What reaches the main window from outside its commands: files dropped on it, keys typed in any
// of its controls, the application turning active or inactive, the question which notebook file
// is active, and staying on top of other windows.
#include "app/MainMessages.h"

#include "app/MainForm.h"

#include "dialogs/DropSelect.h"
#include "editors/RichEditEx.h"
#include "pages/AttachListView.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Guard.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/vcl/ui/TreeView.h"
#include "platform/vcl/ui/WatchedWidget.h"
#include "platform/vcl/ui/WindowFlags.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"
#include "storage/IniFile.h"
#include "storage/TreeNode.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>

namespace orrelin {

using win::literals::operator""_sj;

namespace {

// The local files among the dropped URLs, as code page 932 names.
std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.push_back(win::SjisPath(QFile::encodeName(url.toLocalFile())));
    }
    return files;
}

bool Within(const QWidget* widget, const QWidget* container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

bool IsWikiNode(const T_NoteSheet& sheet)
{
    return sheet.Node() && sheet.Node()->Ext == "wiki";
}

} // namespace

bool LinkNameFits(std::string_view name, bool wiki)
{
    // A link ends at the end of its line, a wiki link at its first "]]]", any other at its
    // first ">": a name holding one would end the link early and leave its rest as text.
    for (size_t i = 0; i < name.size(); i += win::CharLengthAt(name, i)) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20)
            return false;
        if (!wiki && c == '>')
            return false;
    }
    if (!wiki)
        return true;
    const std::string closed = std::string(name) + "]]]";
    for (size_t i = 0; i < closed.size(); i += win::CharLengthAt(closed, i)) {
        if (closed.compare(i, 3, "]]]") == 0)
            return i == name.size();
    }
    return false;
}

std::string TfrmOrrelin::GetActiveFileName() const
{
    const TfraPage* page = ActivePage();
    return page ? page->FileName : std::string();
}

// Dropped files ------------------------------------------------------------------------------------

bool TfrmOrrelin::PreviewDrop(QWidget& target, QEvent& event)
{
    // Enter, move and drop events all carry the data and the position.
    auto& drop = static_cast<QDropEvent&>(event);
    const std::vector<std::string> files = DroppedFiles(drop.mimeData());
    if (files.empty())
        return false;
    drop.acceptProposedAction();
    if (event.type() == QEvent::Drop) {
        QWidget* under = childAt(target.mapTo(this, drop.position().toPoint()));
        DropFiles(files, under ? under : &target);
    }
    return true;
}

void TfrmOrrelin::DropFiles(const std::vector<std::string>& files, QWidget* target)
{
    if (files.empty())
        return;
    raise();
    activateWindow();
    TfraPage* page = ActivePage();
    T_NoteSheet* sheet = ActiveNoteSheet();
    int treatment = TfrmDropSelect::kDropOpen;
    if (!page || page->GetState(TfraPage::kStateReadOnly) || page->ReadOnlyFile) {
        treatment = TfrmDropSelect::kDropOpen;
    } else if (sheet && Within(target, sheet->AttachList())) {
        treatment = TfrmDropSelect::kDropAttach;
    } else {
        if (!dropSelect_)
            dropSelect_ = new TfrmDropSelect(this);
        dropSelect_->SetLinkItemText(sheet && IsWikiNode(*sheet) ? "[[[画像]]]"_sj : "<open:>");
        if (vcl::RunModal(*dropSelect_) != vcl::mrOk)
            return;
        treatment = dropSelect_->ItemIndex();
    }
    switch (treatment) {
    case TfrmDropSelect::kDropOpen:
        DropOpen(files);
        break;
    case TfrmDropSelect::kDropAttach:
        DropAttach(*page, files);
        break;
    default:
        if (sheet)
            DropLink(*page, *sheet, files);
        break;
    }
    update();
}

void TfrmOrrelin::DropOpen(const std::vector<std::string>& files)
{
    for (const std::string& file : files)
        OpenFileSpec(file, false, false, true);
}

void TfrmOrrelin::DropAttach(TfraPage& page, const std::vector<std::string>& files)
{
    // A file the notebook cannot take (too large, say) ends the drop with the page's reason; the
    // files attached before stay attached.
    for (const std::string& file : files) {
        try {
            page.AttachFile(file);
        } catch (const std::exception& e) {
            vcl::ShowException(e);
            return;
        }
    }
}

void TfrmOrrelin::DropLink(TfraPage& page, T_NoteSheet& sheet, const std::vector<std::string>& files)
{
    const bool wiki = IsWikiNode(sheet);
    const std::string folder = page.FileName.empty() ? std::string() : vcl::ExtractFilePath(page.FileName);
    for (const std::string& file : files) {
        std::string name = file;
        if (!folder.empty() && name.starts_with(folder))
            name = "./" + name.substr(folder.size());
        if (!LinkNameFits(name, wiki)) {
            vcl::MessageDlg("ファイル名にリンクを終わらせる文字が含まれているため、リンクにできません。\r\n"_sj + name,
                            vcl::mtError, {vcl::mbOK});
            continue;
        }
        sheet.SetStr(T_NoteSheet::kStrSelText, wiki ? "[[[" + name + "]]]" : "<open:" + name + ">");
    }
}

// Keys and activation -------------------------------------------------------------------------------

bool TfrmOrrelin::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ApplicationStateChange:
        if (watched == qApp) {
            if (static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive)
                ApplicationActivate();
            else
                ApplicationDeactivate();
        }
        break;
    case QEvent::KeyPress: {
        // F1 to F24 run the macro files bound to their slots (FormKeyPress).
        // The key reaches the focused control first and then its parents: preview it once.
        QWidget* widget = vcl::WatchedWidget(watched);
        QWidget* focus = focusWidget();
        if (widget && widget->window() == this && widget == (focus ? focus : this) &&
            FormKeyPress(*static_cast<QKeyEvent*>(event)))
            return true;
        break;
    }
    case QEvent::Paint: {
        // The work waiting for the window's first drawing runs once the event loop is back,
        // that is after the drawing has reached the screen.
        QWidget* widget = vcl::WatchedWidget(watched);
        if (!painted_ && widget && widget->window() == this)
            RunAfterPaint();
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // The window takes dropped files over any of its controls, unless it is dragging its
        // own attachments out (then it accepts no drops for the time).
        QWidget* widget = vcl::WatchedWidget(watched);
        if (widget && widget->window() == this && acceptDrops())
            return PreviewDrop(*widget, *event);
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TfrmOrrelin::FormKeyPress(const QKeyEvent& key)
{
    if (MacroKeyPress(key))
        return true;
    // The auto-save timer's key stamp is set with the timer.
    if (key.key() != Qt::Key_Space || (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    T_NoteSheet* sheet = ActiveNoteSheet();
    if (!sheet)
        return false;
    const auto* tree = qobject_cast<vcl::TTreeView*>(focusWidget());
    const bool treeFocused = tree && !tree->IsEditing();
    if ((!sheet->GetFlag(T_NoteSheet::kFlagReadOnly) && !treeFocused) || MemoHasFocus())
        return false;
    // The browser pane, once it exists, pages itself here instead of the editor.
    auto* view = qobject_cast<QAbstractScrollArea*>(sheet->GetEditorControl());
    if (!view)
        return false;
    const auto action = key.modifiers() & Qt::ShiftModifier ? QAbstractSlider::SliderPageStepSub
                                                            : QAbstractSlider::SliderPageStepAdd;
    // Paged after the key has had its own effect, as a posted scroll message would be.
    QPointer<QScrollBar> bar = view->verticalScrollBar();
    QMetaObject::invokeMethod(this, vcl::GuardedSlot([bar, action] {
        if (bar)
            bar->triggerAction(action);
    }), Qt::QueuedConnection);
    // The read-only editor itself would bring its caret back into view first, so that every
    // Space paged from the caret again: it does not get the key (it could not type it anyway).
    return focusWidget() == view;
}

void TfrmOrrelin::ApplicationDeactivate()
{
    // A second notice (inactive, then hidden) must not take the forced state for the user's.
    T_NoteSheet* sheet = ActiveNoteSheet();
    if (!sheet || deactivatedSheet_)
        return;
    deactivatedSheet_ = sheet;
    deactivatedNode_ = sheet->Node();
    deactivatedReadOnly_ = sheet->RichEditor().GetOption(5);
    sheet->RichEditor().SetOption(5, true);
}

void TfrmOrrelin::ApplicationActivate()
{
    // Only the editor that was made read-only gets its state back, and only while it still
    // shows the node it showed then: any other node has its own read-only state.
    T_NoteSheet* sheet = deactivatedSheet_;
    const T_TreeNode* node = deactivatedNode_;
    deactivatedSheet_ = nullptr;
    deactivatedNode_ = nullptr;
    if (sheet && sheet->Node() == node)
        sheet->RichEditor().SetOption(5, deactivatedReadOnly_);
}

// Stay on top ----------------------------------------------------------------------------------------

void TfrmOrrelin::ApplyStayOnTop()
{
    const bool on = settings_->SysOptions.Contains(TSysOption::eSYS_STAYONTOP);
    (*actions_)["acViewStayOnTop"].SetChecked(on);
    // In place: the window, and the page it may show, keep their native windows.
    vcl::SetStayOnTop(*this, on);
}

} // namespace orrelin
