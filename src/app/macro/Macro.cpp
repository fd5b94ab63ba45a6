// The macro host's frame: creation, a run and its clean-up, the event dispatch with its group
// checks, error messages, node numbers and the Esc check.
#include "app/macro/Macro.h"

#include "app/MainForm.h"
#include "editors/TextEditor.h"
#include "pages/NoteSheet.h"
#include "pages/Page.h"
#include "pages/PageControl.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/Format.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/vcl/ui/EscapeProbe.h"
#include "platform/vcl/ui/WaitCursor.h"
#include "storage/OptionNames.h"
#include "storage/TreeNode.h"
#include "storage/ui/TreeViewEx.h"

#include <QApplication>
#include <QKeyEvent>

#include <cctype>
#include <iterator>
#include <limits>

namespace orrelin {

using namespace win::literals;

// T_MacroCall --------------------------------------------------------------------------------------

const TArgumentStatus& T_MacroCall::At(int i) const
{
    // Int, Int64, Real and Str all read through At, so this one check covers every index a handler
    // asks for.
    if (i < 0 || i >= Count())
        throw EMacroArgument(vcl::Format("List index out of bounds (%d)", {i}));
    return arguments_[static_cast<size_t>(i)].second;
}

// Narrows a 64-bit script integer to int and throws instead of wrapping. For example, 3000000000
// as argument 0 is above 2147483647, so the message ends in "(0)=3000000000". At has checked i by
// then, so the direct indexing of arguments_ in the message stays in range.
int T_MacroCall::Int(int i) const
{
    const int64_t value = At(i).IntValue;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw EMacroArgument(vcl::Format("%s(%d)=%d", {arguments_[static_cast<size_t>(i)].first, i, value}));
    return static_cast<int>(value);
}

int64_t T_MacroCall::Int64(int i) const { return At(i).IntValue; }

double T_MacroCall::Real(int i) const { return At(i).RealValue; }

const std::string& T_MacroCall::Str(int i) const { return At(i).StrValue; }

// Only fills the vocabulary; the interpreter learns of the names later, through InstallInto, in
// the order in which they are registered here.
void RegisterMacroVocabulary(T_MacroVocabulary& vocabulary)
{
    RegisterMacroEditorFamily(vocabulary);
    RegisterMacroFileTabFamily(vocabulary);
    RegisterMacroNodeFamily(vocabulary);
    RegisterMacroStringFamily(vocabulary);
    RegisterMacroFileFamily(vocabulary);
    RegisterMacroDialogFamily(vocabulary);
    RegisterMacroDateFamily(vocabulary);
    RegisterMacroApplicationFamily(vocabulary);
    vocabulary.IntConst("PlainNode",
                        "プレーンテキストのノードの種類です（AddNode と AddChildNode の DocType、NodeType と GetNodeType の値）。",
                        2);
    vocabulary.IntConst("RichNode",
                        "リッチテキストのノードの種類です（AddNode と AddChildNode の DocType、NodeType と GetNodeType の値）。",
                        1);
    // The colour numbers, each named as the node colour menu names it until the user renames it:
    // by the settings' default colour names.
    static const char* const kColorConstants[] = {
        "ColorNumWindowText", "ColorNumMaroon", "ColorNumGreen", "ColorNumOlive", "ColorNumNavy",  "ColorNumPurple",
        "ColorNumTeal",       "ColorNumGray",   "ColorNumSilver", "ColorNumRed",  "ColorNumLime",  "ColorNumYellow",
        "ColorNumBlue",       "ColorNumFuchsia", "ColorNumAqua", "ColorNumWhite"};
    // The loop below indexes this table up to kNodeTextColorCount, and a name's position is the
    // constant's value: ColorNumWindowText is 0, ColorNumRed is 9, ColorNumWhite is 15. Moving an
    // entry changes what existing scripts mean by it.
    static_assert(std::size(kColorConstants) == kNodeTextColorCount);
    for (size_t i = 0; i < kNodeTextColorCount; ++i)
        vocabulary.IntConst(kColorConstants[i],
                            "ノードの文字色の番号（NodeColorNum などの値）で、既定では「" + win::SjisToUtf8(OptionNames()[i]) +
                                "」です。",
                            static_cast<int64_t>(i));
}

// T_MacroVocabulary --------------------------------------------------------------------------------

std::string T_MacroVocabulary::NameOfPrototype(const std::string& prototype)
{
    // "procedure Name(...);" or "function Name(...): Type;" or without parameters.
    size_t at = 0;
    // Both lambdas share `at`, so each call of word() goes on where the one before stopped.
    // "function Copy(S: string): string;" gives FUNCTION, then COPY, ending at the bracket.
    auto skipBlanks = [&] {
        // The cast is needed because std::isspace is undefined for negative values, which a plain
        // char can hold for non-ASCII bytes.
        while (at < prototype.size() && std::isspace(static_cast<unsigned char>(prototype[at])))
            ++at;
    };
    auto word = [&] {
        skipBlanks();
        const size_t from = at;
        while (at < prototype.size() &&
               (std::isalnum(static_cast<unsigned char>(prototype[at])) || prototype[at] == '_'))
            ++at;
        // Upper case makes the result fit the look-ups, which upper-case the name the script used;
        // scripts may thus write a routine's name in any case.
        return vcl::UpperCase(prototype.substr(from, at - from));
    };
    const std::string kind = word();
    if (kind != "PROCEDURE" && kind != "FUNCTION")
        return {};
    return word();
}

// Keeps the prototype twice over: the list preserves the order for InstallInto, the map serves the
// look-up during a run. Registering a name again reuses its map entry and replaces group and help.
// The caller fills in the handler through the returned reference.
T_MacroVocabulary::R_Routine& T_MacroVocabulary::AddRoutine(const std::string& prototype, const std::string& help,
                                                            TMacroGroup group)
{
    prototypes_.push_back(prototype);
    R_Routine& routine = routines_[NameOfPrototype(prototype)];
    routine.Group = group;
    routine.Help = help;
    return routine;
}

// Which handler slot is filled tells the kind of routine. The interpreter's callbacks each look at
// their own slot only, so a name registered here is unknown when it is called as a function.
void T_MacroVocabulary::Proc(const std::string& prototype, const std::string& help, TMacroGroup group, TMacroProc handler)
{
    AddRoutine(prototype, help, group).Proc = std::move(handler);
}

void T_MacroVocabulary::IntFunc(const std::string& prototype, const std::string& help, TMacroGroup group,
                                TMacroIntFunc handler)
{
    AddRoutine(prototype, help, group).IntFunc = std::move(handler);
}

void T_MacroVocabulary::StrFunc(const std::string& prototype, const std::string& help, TMacroGroup group,
                                TMacroStrFunc handler)
{
    AddRoutine(prototype, help, group).StrFunc = std::move(handler);
}

void T_MacroVocabulary::IntObject(const std::string& name, const std::string& help, bool readOnly,
                                  R_MacroAccess<TMacroIntAccess> read, R_MacroAccess<TMacroIntAccess> write, int64_t initial)
{
    // The values go by position: name, string or not, read-only, constant, integer value, string
    // value, help.
    symbols_.push_back({name, false, readOnly, false, initial, {}, help});
    // The symbol above keeps the spelling for the interpreter, while the handlers are filed under
    // the upper-case name that the object callbacks look up.
    R_Object& object = objects_[vcl::UpperCase(name)];
    object.IntRead = std::move(read);
    object.IntWrite = std::move(write);
}

void T_MacroVocabulary::StrObject(const std::string& name, const std::string& help, bool readOnly,
                                  R_MacroAccess<TMacroStrAccess> read, R_MacroAccess<TMacroStrAccess> write,
                                  const std::string& initial)
{
    symbols_.push_back({name, true, readOnly, false, 0, initial, help});
    R_Object& object = objects_[vcl::UpperCase(name)];
    object.StrRead = std::move(read);
    object.StrWrite = std::move(write);
}

void T_MacroVocabulary::IntConst(const std::string& name, const std::string& help, int64_t value)
{
    // A constant gets no entry in objects_: the interpreter is given its value once and no handler
    // serves it.
    symbols_.push_back({name, false, true, true, value, {}, help});
}

void T_MacroVocabulary::InstallInto(TPoorPascal& interpreter) const
{
    for (const std::string& prototype : prototypes_)
        interpreter.DeclarePrototype().Add(prototype);
    for (const R_Symbol& symbol : symbols_) {
        // Constants must be tested first. Their IsString is false too, so they would otherwise end
        // up in the last branch and be declared as integer objects without handlers.
        if (symbol.Constant)
            interpreter.AddIntConst(symbol.Name, true, symbol.IntValue);
        else if (symbol.IsString)
            interpreter.AddStrObject(symbol.Name, symbol.StrValue, symbol.ReadOnly, 0);
        else
            interpreter.AddIntObject(symbol.Name, symbol.ReadOnly, symbol.IntValue, 0);
    }
}

// Expects a name already in upper case and does not convert it; an unknown name gives null. The
// pointer leads into the map and is not the caller's to delete.
const T_MacroVocabulary::R_Routine* T_MacroVocabulary::Routine(const std::string& upperName) const
{
    const auto it = routines_.find(upperName);
    return it == routines_.end() ? nullptr : &it->second;
}

const T_MacroVocabulary::R_Object* T_MacroVocabulary::Object(const std::string& upperName) const
{
    const auto it = objects_.find(upperName);
    return it == objects_.end() ? nullptr : &it->second;
}

// The Esc key ----------------------------------------------------------------------------------------

// Follows the Esc key from the key events the application delivers; the interpreter lets events
// through at every statement list, so a key pressed during a run is seen. A press is kept until
// it is asked about, so that a short tap between two looks is not lost. Keys given to a question
// asked during the run (the script's message boxes, the stop question itself) are that
// question's answer, never a stop. It also sees the main window being closed: `onClosed` then
// stops the running script, which would otherwise go on changing notebooks behind a window that
// has saved them and gone.
class T_Macro::EscapeWatch : public QObject {
public:
    EscapeWatch(QObject* window, std::function<void()> onClosed) : window_(window), onClosed_(std::move(onClosed))
    {
        // Installed on the application and not on one widget, so the key is seen whichever window
        // has the focus.
        qApp->installEventFilter(this);
    }
    ~EscapeWatch() override { qApp->removeEventFilter(this); }
    bool Down() const { return down_; }
    void Forget() { down_ = false; }
    // A run starts: forgets what came before and takes the modal window up now (if any) as the
    // one the run belongs to.
    void Start()
    {
        down_ = false;
        guarded_ = QApplication::activeModalWidget();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Qt may offer one key press to several objects in turn, so this can run more than once
        // for a single tap; setting a flag makes the repeats count as one.
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape && !vcl::ModalQuestionShowing(guarded_))
                down_ = true;
        } else if (event->type() == QEvent::ApplicationDeactivate) {
            // A press nobody has asked about yet lapses when the user switches to another program,
            // so no stop question comes up for it later.
            down_ = false;
        } else if (watched == window_ && event->type() == QEvent::Hide && !event->spontaneous()) {
            // Hidden by the program (closed), not minimised by the user.
            onClosed_();
        }
        // The base class returns false, so each event still reaches its receiver; this filter only
        // watches.
        return QObject::eventFilter(watched, event);
    }

private:
    QObject* window_;
    std::function<void()> onClosed_;
    // Null when the run started with no modal window open. QPointer also turns null by itself if
    // that window is destroyed during the run.
    QPointer<QWidget> guarded_;
    bool down_ = false;
};

// T_Macro ---------------------------------------------------------------------------------------------

T_Macro::T_Macro(TfrmOrrelin& window)
    : window_(window), interpreter_(std::make_unique<TPoorPascal>())
{
    // The watch exists between runs as well and sees the window hidden then too, so running_ is
    // checked before the interpreter is told to stop.
    escape_ = std::make_unique<EscapeWatch>(&window, [this] {
        if (running_)
            interpreter_->Stop();
    });
    TPoorPascal& pp = *interpreter_;
    pp.Define().Add("ORRELIN3");
    pp.ErrorProc = [this](int errorCd, std::string& message) { message = ErrorMessage(errorCd); };
    // Esc between host routines: a loop that calls none is stopped there, with the same question.
    pp.StopQueryProc = [this](int& errCd) {
        // errCd is left alone when there is no key press or the user chooses to go on; only a
        // confirmed stop sets it.
        if (!escape_->Down())
            return;
        if (AskToStop()) {
            // No host routine is being called at this point. Without this, the message would carry
            // the name of the last one dispatched.
            ErrorName.clear();
            errCd = kMacroEscape;
        }
    };
    // This callback and the four after it follow one pattern: look up the name, see whether the
    // fitting handler is set, and hand Dispatch the group and a lambda that makes the call. The
    // lambda may use `routine` unchecked, because Dispatch never runs it when `known` is false.
    pp.ProcParam = [this](const std::string& name, int index, const TArgumentList& args, int& errCd) {
        const auto* routine = vocabulary_.Routine(vcl::UpperCase(name));
        const bool known = routine && routine->Proc;
        Dispatch(name, known ? routine->Group : TMacroGroup::None, known, errCd, [&] {
            T_MacroCall call(*this, name, index, args);
            routine->Proc(call);
        });
    };
    pp.IntFuncParam = [this](const std::string& name, int index, const TArgumentList& args, int& errCd,
                             int64_t& result) {
        const auto* routine = vocabulary_.Routine(vcl::UpperCase(name));
        const bool known = routine && routine->IntFunc;
        Dispatch(name, known ? routine->Group : TMacroGroup::None, known, errCd, [&] {
            T_MacroCall call(*this, name, index, args);
            // Reached only when Dispatch lets the call through; after a refusal `result` keeps
            // what the interpreter passed in.
            result = routine->IntFunc(call);
        });
    };
    pp.StrFuncParam = [this](const std::string& name, int index, const TArgumentList& args, int& errCd,
                             std::string& result) {
        const auto* routine = vocabulary_.Routine(vcl::UpperCase(name));
        const bool known = routine && routine->StrFunc;
        Dispatch(name, known ? routine->Group : TMacroGroup::None, known, errCd, [&] {
            T_MacroCall call(*this, name, index, args);
            result = routine->StrFunc(call);
        });
    };
    pp.IntObjParam = [this](const std::string& name, int index, uint8_t gsMode, int& errCd, int64_t& value) {
        const auto* object = vocabulary_.Object(vcl::UpperCase(name));
        // gsMode 0 picks the read handler, any other value the write handler. A slot without a
        // handler is reported like an unknown name, and read and write can belong to different
        // groups.
        const R_MacroAccess<TMacroIntAccess>* access =
            object ? (gsMode == 0 ? &object->IntRead : &object->IntWrite) : nullptr;
        const bool known = access && access->Handler;
        Dispatch(name, known ? access->Group : TMacroGroup::None, known, errCd, [&] {
            // An object has no arguments, so its handler gets an empty list and any index it
            // passed to At would throw.
            static const TArgumentList kNone;
            T_MacroCall call(*this, name, index, kNone);
            // `value` goes both ways: a read handler fills it in for the script, a write handler
            // takes the new value from it.
            access->Handler(call, value);
        });
    };
    pp.StrObjParam = [this](const std::string& name, int index, uint8_t gsMode, int& errCd, std::string& value) {
        const auto* object = vocabulary_.Object(vcl::UpperCase(name));
        const R_MacroAccess<TMacroStrAccess>* access =
            object ? (gsMode == 0 ? &object->StrRead : &object->StrWrite) : nullptr;
        const bool known = access && access->Handler;
        Dispatch(name, known ? access->Group : TMacroGroup::None, known, errCd, [&] {
            static const TArgumentList kNone;
            T_MacroCall call(*this, name, index, kNone);
            access->Handler(call, value);
        });
    };

    // Registration has to come first, since InstallInto passes on just what the vocabulary holds
    // at that moment. The callbacks above look names up when called, so they can be set before it
    // is filled.
    RegisterMacroVocabulary(vocabulary_);
    vocabulary_.InstallInto(pp);
}

// Defined here because EscapeWatch is complete only in this file, and destroying escape_ needs the
// complete type.
T_Macro::~T_Macro() = default;

// The file name has no influence on the run; the script is `text` alone.
void T_Macro::Run(const std::string& fileName, const std::string& text)
{
    (void)fileName;
    Run(text);
}

void T_Macro::Run(const std::string& text)
{
    // The interpreter cannot run two scripts at once: a script started from a menu or a key
    // while another one runs is refused.
    if (running_)
        throw vcl::Exception("マクロの実行中です。"_sj);
    // Clears what the last run left. The clean-up at the end of a run resets the update
    // bookkeeping and the multi-selection list, but not the error fields, the node cursor or
    // TextLines, which stay as they are until the next run gets here.
    TPoorPascal& pp = *interpreter_;
    pp.Source().SetText(text);
    ErrorDetail.clear();
    ErrorName.clear();
    nodeCursor_ = nullptr;
    nodeCursorIndex_ = -1;
    cursorTree_ = nullptr;
    TextLines.Clear();
    UpdateCount = 0;
    updateTree_ = nullptr;
    editorUpdates_.clear();
    multiSelect_.clear();
    // Drops an Esc pressed before the run, which would otherwise bring up the stop question at the
    // script's first host call.
    escape_->Start();

    // Multi-selection is off in every open notebook while the script runs, so that node
    // routines work on one selected node.
    if (T_PageControl* pages = window_.Pages()) {
        for (int i = 0; i < pages->PageCount(); ++i) {
            TfraPage* page = pages->GetPage(i);
            if (page && page->Tree())
                SuspendMultiSelect(page->Tree());
        }
    }
    // Runs on a normal end and when Execute throws. running_ is cleared last, so a script started
    // while the clean-up is still going on is refused. The refusal above throws before this object
    // exists and so leaves the state of the running script alone.
    struct Restore {
        T_Macro& host;
        ~Restore()
        {
            host.EndRun();
            host.RestoreMultiSelect();
            host.running_ = false;
        }
    } restore{*this};
    running_ = true;
    // Declared after `restore` and therefore destroyed before it: the wait cursor's scope ends
    // before the clean-up starts.
    vcl::TWaitCursor wait;
    pp.Execute();
}

void T_Macro::SuspendMultiSelect(T_TreeViewEx* tree)
{
    if (!tree)
        return;
    // A tree is listed once, with the setting it had at first. A second entry would record the
    // false set below, and restoring it would leave multi-selection off for good.
    for (const auto& [known, on] : multiSelect_)
        if (known == tree)
            return;
    multiSelect_.emplace_back(tree, tree->MultiSelect());
    tree->SetMultiSelect(false);
}

void T_Macro::RestoreMultiSelect()
{
    // Trees of notebooks the script closed are gone.
    for (auto& [tree, on] : multiSelect_)
        if (tree)
            tree->SetMultiSelect(on);
    multiSelect_.clear();
}

// ActiveEditor throws when nothing is being edited, before any count or list has changed, so a
// failed call needs no matching EndUpdate.
void T_Macro::BeginUpdate()
{
    T_TextEditor& editor = ActiveEditor();
    editor.BeginUpdate();
    // One entry for each call, even for the same editor. Control is kept beside Editor because it
    // is tested before Editor is used, as the script may close the notebook before the update
    // ends.
    editorUpdates_.push_back({&editor.Control(), &editor});
    // The tree is held once, by the outermost call. Two nested calls on editors A and B give a
    // count of 2, the entries A and B, and a single BeginUpdate on the tree.
    if (++UpdateCount == 1) {
        updateTree_ = ActiveTree();
        if (updateTree_)
            updateTree_->BeginUpdate();
    }
}

// Undoes the latest BeginUpdate on the editor it was made for, which need not be the active one
// now. With A and B begun in that order, the first call ends B; the second brings the count to 0,
// frees the tree and then ends A. A call without a matching begin does nothing.
void T_Macro::EndUpdate()
{
    if (UpdateCount <= 0 || editorUpdates_.empty())
        return;
    // A copy, not a reference, since pop_back destroys the entry.
    const R_EditorUpdate last = editorUpdates_.back();
    editorUpdates_.pop_back();
    if (--UpdateCount == 0) {
        if (updateTree_)
            updateTree_->EndUpdate();
        updateTree_ = nullptr;
    }
    if (last.Control)
        last.Editor->EndUpdate();
}

// Called at the end of each run, also when no update is open; then it just asks for a repaint of
// the active tree. However high the count still is, the tree gets one EndUpdate, because
// BeginUpdate held it only once.
void T_Macro::EndRun()
{
    // Updates a script began and did not end: the tree's repainting goes on once, each editor's
    // batch ends, on the tree and editors they began on when these still exist.
    if (UpdateCount > 0 && updateTree_)
        updateTree_->EndUpdate();
    updateTree_ = nullptr;
    // Goes backwards, last begun first ended, as matching EndUpdate calls in the script would have
    // done.
    for (auto it = editorUpdates_.rbegin(); it != editorUpdates_.rend(); ++it)
        if (it->Control)
            it->Editor->EndUpdate();
    editorUpdates_.clear();
    UpdateCount = 0;
    if (T_TreeViewEx* tree = ActiveTree())
        tree->viewport()->update();
}

// Joins the text for the code with the name and detail that the last dispatch left behind. Code 3
// with the name NodeText and the detail "Index=9" gives "引数異常(NodeText)", a line break and
// "Index=9".
std::string T_Macro::ErrorMessage(int errorCd) const
{
    static const char* const kTexts[] = {"",
                                         "内部エラー",
                                         "内部手続きエラー",
                                         "引数異常",
                                         "編集禁止です。",
                                         "ルートノードへの操作は無効です。",
                                         "対象ページが見つかりません。",
                                         "ESC により実行を中止しました。"};
    // Only the low seven bits select the text, so 0x83 reads as 3. Code 0 and codes from 8 up have
    // no text; the name and detail are still added.
    const int code = errorCd & 0x7F;
    // The table is UTF-8 while the message is built in Shift-JIS, so the text is converted before
    // anything is joined to it.
    std::string message = code > 0 && code < 8 ? win::Utf8ToSjis(kTexts[code]) : std::string();
    if (!ErrorName.empty())
        message += "(" + ErrorName + ")";
    if (!ErrorDetail.empty())
        message += "\r\n" + ErrorDetail;
    return message;
}

// The gate each host routine and object passes through. The checks run in a fixed order, and the
// first that fails sets errCd and returns without calling `serve`: Esc, unknown name, no notebook,
// read-only tree, root node.
template <typename Serve>
void T_Macro::Dispatch(const std::string& name, TMacroGroup group, bool known, int& errCd, Serve&& serve)
{
    // Set before the checks, so that a refused call is named in the error message too.
    ErrorName = name;
    if (EscapePressed()) {
        errCd = kMacroEscape;
        return;
    }
    errCd = kMacroOk;
    if (!known) {
        errCd = kMacroUnknownName;
        return;
    }
    // Group None skips all the notebook checks, so such routines also work with no notebook open.
    if (group != TMacroGroup::None) {
        TfraPage* page = ActivePage();
        if (!page) {
            errCd = kMacroNoNotebook;
            return;
        }
        // Notebook is the one group besides None that is let through on a read-only tree.
        if (group != TMacroGroup::Notebook && page->TreeReadOnly()) {
            errCd = kMacroReadOnly;
            return;
        }
        // Refused only when a node is selected and it is at level 0. With no tree or no selection
        // the call goes on, and the handler has to cope with that.
        if (group == TMacroGroup::NonRoot) {
            const vcl::TTreeNode* selected = page->Tree() ? page->Tree()->Selected() : nullptr;
            if (selected && selected->Level() == 0) {
                errCd = kMacroRootNode;
                return;
            }
        }
    }
    // An exception derived from std::exception ends here: its text becomes ErrorDetail and the
    // script gets kMacroBadArgument. This is how the throws in the argument readers and in
    // NodeByIndex turn into script errors.
    try {
        serve();
    } catch (const std::exception& e) {
        ErrorDetail = e.what();
        errCd = kMacroBadArgument;
    }
}

bool T_Macro::EscapePressed()
{
    // EscapeDown, when set, takes the place of the key watch altogether.
    const bool down = EscapeDown ? EscapeDown() : escape_->Down();
    return down && AskToStop();
}

bool T_Macro::AskToStop()
{
    // The press is used up before the question is shown. Were it kept, answering No would bring
    // the same question back at the next host call or statement list.
    escape_->Forget();
    return vcl::MessageDlg("ESC キーが押されました。\r\n処理を中止しますか？"_sj, vcl::mtWarning, vcl::mbYesNo) ==
           vcl::mrYes;
}

TfraPage* T_Macro::ActivePage() const { return window_.ActivePage(); }

T_TreeViewEx* T_Macro::ActiveTree() const
{
    // Null both when no notebook is open and when the page has no tree; callers need only one
    // test.
    TfraPage* page = ActivePage();
    return page ? page->Tree() : nullptr;
}

T_NoteSheet* T_Macro::ActiveSheet() const
{
    T_NoteSheet* sheet = window_.ActiveNoteSheet();
    // A sheet without a node counts as no sheet, so callers may use Node() on the result without
    // testing it.
    return sheet && sheet->Node() ? sheet : nullptr;
}

// Finds a node of the active tree by its zero-based position and remembers it, so that a script
// looping over neighbouring indexes steps from node to node instead of searching anew each time.
// An index outside the tree throws, with the index in the message.
vcl::TTreeNode* T_Macro::NodeByIndex(int index)
{
    T_TreeViewEx* tree = ActiveTree();
    if (!tree)
        throw EMacroArgument("対象ページが見つかりません。"_sj);
    vcl::TTreeNodes& nodes = tree->Items();
    if (index < 0 || index >= nodes.Count())
        throw EMacroArgument(vcl::Format("Index=%d", {index}));
    // The cursor holds only while the same tree keeps its structure.
    if (cursorTree_ != tree || cursorGeneration_ != nodes.Generation())
        nodeCursor_ = nullptr;
    vcl::TTreeNode* node = nullptr;
    // Steps from the remembered node only when it is fewer than 64 places away; at most one of the
    // two loops does any work. From 100, a request for 103 takes three GetNext calls, while 164 is
    // exactly 64 away and goes to Item.
    if (nodeCursor_ && std::abs(index - nodeCursorIndex_) < 64) {
        node = nodeCursor_;
        for (int i = nodeCursorIndex_; node && i < index; ++i)
            node = node->GetNext();
        for (int i = nodeCursorIndex_; node && i > index; --i)
            node = node->GetPrev();
    }
    // Covers both a cursor that could not be used and a walk that ran out of nodes.
    if (!node)
        node = nodes.Item(index);
    // Node, index, tree and generation belong together: the next call trusts the node only if the
    // tree and its generation still match.
    nodeCursor_ = node;
    nodeCursorIndex_ = index;
    cursorTree_ = tree;
    cursorGeneration_ = nodes.Generation();
    return node;
}

// Throws instead of returning null, so routines that need an editor can use the reference
// directly; the error reaches the script through Dispatch.
T_TextEditor& T_Macro::ActiveEditor() const
{
    T_NoteSheet* sheet = ActiveSheet();
    T_TextEditor* editor = sheet ? sheet->GetEditor() : nullptr;
    if (!editor)
        throw EMacroArgument("編集中のノードがありません。"_sj);
    return *editor;
}

// Clears first, so that with no sheet, a node that is not kDocRtf, or no editor, TextLines ends up
// empty instead of keeping the text of an earlier node.
void T_Macro::LoadTextLines()
{
    TextLines.Clear();
    T_NoteSheet* sheet = ActiveSheet();
    if (!sheet || sheet->Node()->DocType != T_TreeNode::kDocRtf)
        return;
    if (T_TextEditor* editor = sheet->GetEditor())
        TextLines.SetText(editor->Text());
}

} // namespace orrelin
