#pragma once
// The macro host: connects the macro interpreter to the running program. It registers the
// routines and objects that scripts see, answers the interpreter's events by name, resolves node
// numbers to nodes of the active notebook, lets the user stop a script with Esc, and turns error
// codes into messages. The vocabulary itself lives in family files (MacroEditor.cpp,
// MacroNodes.cpp, MacroStrings.cpp), each registering its rows through T_MacroVocabulary.

#include "app/MainToolCommands.h"
#include "macro/PPA.h"
#include "platform/vcl/Classes.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vcl {
class TTreeNode;
}

namespace orrelin {

class TfrmOrrelin;
class TfraPage;
class T_NoteSheet;
class T_TreeViewEx;
class T_TextEditor;
class T_Macro;

// What a routine or object needs before it may run. The checks are made in this order, each
// group including the ones before it: an active notebook (error 6), a writable one (error 4), a
// selected node that is not the root (error 5).
enum class TMacroGroup { None, Notebook, Writable, NonRoot };

// A macro's Boolean as a number: True is -1, False 0.
inline int64_t MacroFlag(bool on) { return on ? -1 : 0; }

// The error codes of the host's events.
enum TMacroError : int {
    kMacroOk = 0,
    kMacroUnknownName = 1,      // "内部エラー"
    kMacroProcedureError = 2,   // "内部手続きエラー"
    kMacroBadArgument = 3,      // "引数異常"
    kMacroReadOnly = 4,         // "編集禁止です。"
    kMacroRootNode = 5,         // "ルートノードへの操作は無効です。"
    kMacroNoNotebook = 6,       // "対象ページが見つかりません。"
    kMacroEscape = 7,           // "ESC により実行を中止しました。"
};

// A routine rejected its arguments or could not do its work: the run fails with error 3 and
// this message as the detail.
class EMacroArgument : public vcl::Exception {
public:
    using vcl::Exception::Exception;
};

// One call of a host routine as its handler sees it.
class T_MacroCall {
public:
    T_MacroCall(T_Macro& host, const std::string& name, int index, const TArgumentList& arguments)
        : Host(host), Name(name), Index(index), arguments_(arguments)
    {
    }

    T_Macro& Host;
    const std::string& Name;  // upper case
    int Index;                // the index the symbol was registered with

    int Count() const { return static_cast<int>(arguments_.size()); }
    // The i-th argument (0-based). Int raises EMacroArgument when the value does not fit 32 bits
    // (node numbers, line numbers, counts); an index the prototype does not declare raises too.
    int Int(int i) const;
    int64_t Int64(int i) const;
    double Real(int i) const;
    const std::string& Str(int i) const;

private:
    const TArgumentStatus& At(int i) const;
    const TArgumentList& arguments_;
};

using TMacroProc = std::function<void(T_MacroCall& call)>;
using TMacroIntFunc = std::function<int64_t(T_MacroCall& call)>;
using TMacroStrFunc = std::function<std::string(T_MacroCall& call)>;
// An object's read or write: `value` holds the stored value on a read (the handler may change
// it) and the assigned value on a write.
using TMacroIntAccess = std::function<void(T_MacroCall& call, int64_t& value)>;
using TMacroStrAccess = std::function<void(T_MacroCall& call, std::string& value)>;

// An object's reading or writing: the group it needs and its handler. A missing handler means
// the name is not served that way (error 1): a refused write only keeps the stored value.
template <typename Access>
struct R_MacroAccess {
    TMacroGroup Group = TMacroGroup::None;
    Access Handler;
};

// The script-visible vocabulary in registration order: prototypes for the interpreter, symbols
// and their handlers for the dispatch.
class T_MacroVocabulary {
public:
    // Every row carries `help`: one sentence (UTF-8) of what it does for the macro reference of
    // the help, which is made from these rows.

    // A routine, with its prototype as the interpreter declares it, e.g.
    // "function GetNodeTitle(Index: Integer): String;". The name is taken from the prototype.
    void Proc(const std::string& prototype, const std::string& help, TMacroGroup group, TMacroProc handler);
    void IntFunc(const std::string& prototype, const std::string& help, TMacroGroup group, TMacroIntFunc handler);
    void StrFunc(const std::string& prototype, const std::string& help, TMacroGroup group, TMacroStrFunc handler);

    // A host object with index 0 and the given initial value.
    void IntObject(const std::string& name, const std::string& help, bool readOnly, R_MacroAccess<TMacroIntAccess> read,
                   R_MacroAccess<TMacroIntAccess> write, int64_t initial = 0);
    void StrObject(const std::string& name, const std::string& help, bool readOnly, R_MacroAccess<TMacroStrAccess> read,
                   R_MacroAccess<TMacroStrAccess> write, const std::string& initial = {});
    // A read-only Integer constant, answered by the interpreter itself.
    void IntConst(const std::string& name, const std::string& help, int64_t value);

    // Hands everything to the interpreter: prototypes to DeclarePrototype, symbols as permanent
    // host objects and constants.
    void InstallInto(TPoorPascal& interpreter) const;

    // The handlers by upper-case name; nullptr when the name is not registered.
    struct R_Routine {
        TMacroGroup Group = TMacroGroup::None;
        std::string Help;
        TMacroProc Proc;
        TMacroIntFunc IntFunc;
        TMacroStrFunc StrFunc;
    };
    struct R_Object {
        R_MacroAccess<TMacroIntAccess> IntRead, IntWrite;
        R_MacroAccess<TMacroStrAccess> StrRead, StrWrite;
    };
    const R_Routine* Routine(const std::string& upperName) const;
    const R_Object* Object(const std::string& upperName) const;

    // The name a prototype declares, upper case ("" when the line declares none).
    static std::string NameOfPrototype(const std::string& prototype);

    // What is registered, in registration order: the routines' prototypes, and the objects and
    // constants.
    struct R_Symbol {
        std::string Name;
        bool IsString = false;
        bool ReadOnly = false;
        bool Constant = false;
        int64_t IntValue = 0;
        std::string StrValue;
        std::string Help;
    };
    const std::vector<std::string>& Prototypes() const { return prototypes_; }
    const std::vector<R_Symbol>& Symbols() const { return symbols_; }

private:
    R_Routine& AddRoutine(const std::string& prototype, const std::string& help, TMacroGroup group);

    std::vector<std::string> prototypes_;
    std::vector<R_Symbol> symbols_;
    std::map<std::string, R_Routine> routines_;
    std::map<std::string, R_Object> objects_;
};

// Everything a script of the program sees beyond the interpreter's own: the families below, in
// this order, and the host's constants.
void RegisterMacroVocabulary(T_MacroVocabulary& vocabulary);

// The vocabulary families, in the order the host registers them.
void RegisterMacroEditorFamily(T_MacroVocabulary& vocabulary);       // editor: objects and routines
void RegisterMacroFileTabFamily(T_MacroVocabulary& vocabulary);      // open notebook files
void RegisterMacroNodeFamily(T_MacroVocabulary& vocabulary);         // nodes
void RegisterMacroStringFamily(T_MacroVocabulary& vocabulary);       // strings and the text list
void RegisterMacroFileFamily(T_MacroVocabulary& vocabulary);         // files and settings files
void RegisterMacroDialogFamily(T_MacroVocabulary& vocabulary);       // dialogs
void RegisterMacroDateFamily(T_MacroVocabulary& vocabulary);         // dates
void RegisterMacroApplicationFamily(T_MacroVocabulary& vocabulary);  // the program

class T_Macro : public T_MacroRunner {
public:
    // The host of `window`'s scripts; `window` outlives it.
    explicit T_Macro(TfrmOrrelin& window);
    ~T_Macro() override;
    T_Macro(const T_Macro&) = delete;
    T_Macro& operator=(const T_Macro&) = delete;

    // Runs one script text; a failure raises the interpreter's exception with the message.
    void Run(const std::string& text);
    void Run(const std::string& fileName, const std::string& text) override;

    // The message of an error code (the interpreter's ErrorProc).
    std::string ErrorMessage(int errorCd) const;

    // The active notebook, its tree and the active node tab showing a node; nullptr when none.
    TfraPage* ActivePage() const;
    T_TreeViewEx* ActiveTree() const;
    T_NoteSheet* ActiveSheet() const;
    // The node with that number (pre-order, the root 0) in the active tree; raises
    // EMacroArgument when there is none. Steps from the node found last.
    vcl::TTreeNode* NodeByIndex(int index);
    // TextLines from the active node tab's rich-text editor (emptied without a node tab).
    void LoadTextLines();
    // The editor of the active node tab; raises EMacroArgument when no node tab is active.
    T_TextEditor& ActiveEditor() const;
    // A script's BeginUpdate and EndUpdate: the first holds the active tree's repainting back,
    // each batches the active editor's changes. EndUpdate ends what its BeginUpdate began, on
    // the same tree and editor, even when another notebook or node is active by now; nothing
    // without a pending BeginUpdate.
    void BeginUpdate();
    void EndUpdate();
    // Multi-selection off in `tree` until the run ends (its state is put back then).
    void SuspendMultiSelect(T_TreeViewEx* tree);
    // True while a script runs: a second Run is refused.
    bool Running() const noexcept { return running_; }

    TfrmOrrelin& Window() const { return window_; }
    TPoorPascal& Interpreter() { return *interpreter_; }
    // The registered rows. A routine added after creation must also be declared to the
    // interpreter (Interpreter().DeclarePrototype()).
    T_MacroVocabulary& Vocabulary() { return vocabulary_; }

    std::string ErrorDetail;
    std::string ErrorName;
    vcl::TStringList TextLines;
    vcl::TStringList TextList;
    int UpdateCount = 0;
    // StatusMsg texts; the main window shows them in its status bar.
    std::function<void(const std::string& text)> OnStatus;
    // True when Esc was pressed, asked at every host event; tests replace it. Unset: the key seen
    // by the host's event filter since it was last asked about.
    std::function<bool()> EscapeDown;

private:
    class EscapeWatch;
    // The shared frame of the five event handlers: Esc, the group checks, exceptions.
    template <typename Serve>
    void Dispatch(const std::string& name, TMacroGroup group, bool known, int& errCd, Serve&& serve);
    bool EscapePressed();
    // The Esc question; true when the user answers Yes.
    bool AskToStop();
    void EndRun();
    void RestoreMultiSelect();

    TfrmOrrelin& window_;
    std::unique_ptr<TPoorPascal> interpreter_;
    T_MacroVocabulary vocabulary_;
    std::unique_ptr<EscapeWatch> escape_;
    // The node cursor: the node resolved last, its number, the tree and its generation then.
    // The tree is watched so that a notebook closed by the script drops the cursor.
    vcl::TTreeNode* nodeCursor_ = nullptr;
    int nodeCursorIndex_ = -1;
    QPointer<T_TreeViewEx> cursorTree_;
    uint64_t cursorGeneration_ = 0;
    // The tree whose repainting BeginUpdate holds back, and one entry per pending BeginUpdate:
    // the editor it batched (its control watched, as the script may close its notebook).
    QPointer<T_TreeViewEx> updateTree_;
    struct R_EditorUpdate {
        QPointer<QWidget> Control;
        T_TextEditor* Editor = nullptr;
    };
    std::vector<R_EditorUpdate> editorUpdates_;
    // The trees whose multi-selection the run switched off, with their state before.
    std::vector<std::pair<QPointer<T_TreeViewEx>, bool>> multiSelect_;
    bool running_ = false;
};

} // namespace orrelin
