#pragma once
// The find and replace engine of the notebook tabs (T_FindReplace): it shows the find and
// replace dialogs, remembers what was asked, and carries the search out on one open notebook, in
// the text of the active node tab and then node by node through the tree. The widget-free work
// (replacing in a text, the tree walk) lives in automation/FindReplaceText.h; this class drives
// the page, its node tabs and its tree.

#include "automation/BodyReplace.h"
#include "automation/FindReplaceText.h"
#include "myVCL/Types.h"

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace orrelin {

class T_IniFile;
class T_NoteSheet;
class T_TreeNode;
class TfraPage;
class TfrmMsgDlgReplace;

class T_FindReplace {
public:
    // `settings` (find and replace records, fuzzy data) outlives the engine.
    explicit T_FindReplace(T_IniFile& settings);
    ~T_FindReplace();
    T_FindReplace(const T_FindReplace&) = delete;
    T_FindReplace& operator=(const T_FindReplace&) = delete;

    bool ShowFindDialog(TfraPage& page);
    bool ShowReplaceDialog(TfraPage& page);
    // Find or replace (while ReplaceMode) the next hit: direction 1 forward, -1 backward, 3 every
    // hit of the shown text.
    bool FindNext(TfraPage& page, int direction, bool fromDialog);
    // The active node tab of the page when it shows a node.
    T_NoteSheet* ActiveSheet() const;
    // A node is going away (nullptr: the notebook): the start node is forgotten with it.
    void ForgetNode(const T_TreeNode* node);

    TfraPage* Page = nullptr;
    int DialogLeft = -1;
    int DialogTop = -1;
    T_TreeNode* StartNode = nullptr;
    std::string FindText;
    R_ReplaceRange ReplaceRange;
    int ConfirmLeft = 0;
    int ConfirmTop = 0;
    int TotalCount = 0;
    int NodeCount = 0;
    bool ReplaceMode = false;
    std::string ReplaceText;

    std::function<void(const std::string& text)> OnStatusBegin;
    std::function<void(const std::string& text)> OnStatusEnd;
    std::function<void(const std::string& text)> OnMessage;
    // The result list: list every hit of the pattern with the options, from the start node, in
    // the page's notebook. Unbound, a list request finds nothing.
    std::function<void(TfraPage& page, const std::string& pattern, TFindOptions options, T_TreeNode* startNode)>
        OnShowFindList;
    // Whether Esc stops the work; unbound, the application's Esc key through a probe.
    T_EscapeProbe Escape;
    // The fuzzy settings button of the dialogs; unbound it does nothing.
    std::function<void(QWidget* owner)> OnFuzzySettings;

private:
    class EditorSink;
    class EscapeScope;

    bool DoFind(int direction, bool fromDialog);
    bool DoReplace(int direction);
    std::string ReplacedText() const;
    TWalkResult FindInTree(const std::string& pattern, int direction, bool skipPage, TFindOptions options);
    bool FindInPage(const std::string& pattern, int direction, TFindOptions options);
    bool TestNodeTitle(T_TreeNode* node);
    void ShowNodeHit(const R_TreeHit& hit, const std::string& pattern, TFindOptions options);
    // Marks the hits of the tab's text in the page its browser pane shows; true when the pane
    // selected one.
    bool HighlightHits(T_NoteSheet& sheet, const std::string& pattern, TFindOptions options);
    int ReplaceInPage(int direction);
    bool ReplaceAllInNode();
    void ReplaceAllInTree();
    void ReplaceRestOfTree(const std::string& aborted);
    int ReplaceAllInSheet(T_NoteSheet& sheet);
    R_BodyStore BodyStore() const;
    void ShowFindList();
    std::string InitialFindText() const;
    void RestoreNode(bool wasModified, int savesBefore);
    bool EscapeHeld();
    void Status(const std::function<void(const std::string&)>& event, const std::string& text) const;
    TFindOptions& FindOptions();
    TFindOptions& ReplaceOptions();

    T_IniFile& settings_;
    std::unique_ptr<TfrmMsgDlgReplace> msgDlgReplace_;
    std::function<bool()> escapeProbe_;
    bool lastRunEscaped_ = false;
    int skippedReadOnly_ = 0;  // read-only nodes holding the text that a tree replace passed over
};

} // namespace orrelin
