#pragma once
// TPoorPascal: the interpreter of the macro language, a small structured block language. It
// knows nothing of notebooks: beyond arithmetic, strings and a few system calls everything a
// script does is supplied by a host through declared prototypes, registered symbols and event
// callbacks, all by name.
//
// A host:
//  - adds its constants and objects once (AddIntConst, AddIntObject, AddStrConst, AddStrObject);
//    they live as long as the interpreter and keep their values from run to run;
//  - puts one prototype per line into DeclarePrototype ("function F(A: Integer): String; Index 3;")
//    and assigns the events; prototypes are declared anew at each run;
//  - fills Source and calls Execute. A failing script raises EPoorPascal whose message is the
//    system's text (code page 932); a host event that sets Err_CD ends the run with the message
//    ErrorProc gives for that code (the code of a write to an object is not examined: the stored
//    value changes anyway). An exception a handler lets escape ends the run as it is.
// In the events, routine names arrive in upper case, object names as the host added them, and the
// arguments are read by position with GetArgument.
//
// Scripts cannot hang the program: window messages are processed at every statement list and the
// host is asked there whether the user stopped the run (StopQueryProc), so even a loop that calls
// no host routine can be stopped; Stop() (from a window message, a host event or the program's
// shut-down) ends the run at the next statement or loop turn and ends a Pause, nesting is bounded,
// and a host may bound the number of statements and the length of strings.

#include "macro/PPASystem.h"
#include "platform/vcl/Classes.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orrelin {

class TPPAParser;

// The failure of a run.
class EPoorPascal : public vcl::Exception {
public:
    using vcl::Exception::Exception;
    // The script line (1-based, counted in Source) where the statement that failed begins; 0
    // when the failure lies outside the statements (the declarations) or is the host's.
    int Line = 0;
    // The failure is a host event's error code, with the host's own message.
    bool FromHost = false;
};

// The failure of a run as the user is shown it: the message, and for a failure of the script
// itself the line it lies on.
std::string MacroFailureText(const std::exception& failure);

// Int64Ref exists only for native-library routines: a 64-bit integer passed by its address.
enum class TPPAValueType { Integer, Real, String, Int64Ref };

// One declared parameter and, during a call, its value.
struct TArgumentStatus {
    TPPAValueType ValueType = TPPAValueType::Integer;
    int64_t IntValue = 0;
    double RealValue = 0.0;
    std::string StrValue;
};
// The parameters of a routine in order, by name; each call works on its own copy.
using TArgumentList = std::vector<std::pair<std::string, TArgumentStatus>>;

// One argument as the host reads it.
struct TArgumentValue {
    int64_t IntValue = 0;
    double RealValue = 0.0;
    std::string StrValue;
};

using TProcParam = std::function<void(const std::string& procName, int index, const TArgumentList& argument, int& errCd)>;
using TIntFuncParam = std::function<void(const std::string& funcName, int index, const TArgumentList& argument,
                                         int& errCd, int64_t& resultValue)>;
using TRealFuncParam = std::function<void(const std::string& funcName, int index, const TArgumentList& argument,
                                          int& errCd, double& resultValue)>;
using TStrFuncParam = std::function<void(const std::string& funcName, int index, const TArgumentList& argument,
                                         int& errCd, std::string& resultValue)>;
using TErrorProc = std::function<void(int errorCd, std::string& errMessage)>;
// gsMode 0: the script reads the object (value is preset to the stored value); 1: the script
// assigned value to it.
using TIntObjParam = std::function<void(const std::string& objName, int index, uint8_t gsMode, int& errCd, int64_t& value)>;
using TRealObjParam = std::function<void(const std::string& objName, int index, uint8_t gsMode, int& errCd, double& value)>;
using TStrObjParam =
    std::function<void(const std::string& objName, int index, uint8_t gsMode, int& errCd, std::string& value)>;
using TPauseProc = std::function<void()>;
// Asked at every statement list, right after window messages were let through: whether the user
// asked the run to stop meanwhile (the host's Esc key). A non-zero Err_CD ends the run with the
// message ErrorProc gives for it, as a host event's code does.
using TStopQueryProc = std::function<void(int& errCd)>;

class TPoorPascal {
public:
    TPoorPascal();
    ~TPoorPascal();
    TPoorPascal(const TPoorPascal&) = delete;
    TPoorPascal& operator=(const TPoorPascal&) = delete;

    // Conditional symbols, one a line (tested by the built-in IsDefine).
    vcl::TStringList& Define() { return define_; }
    void SetDefine(const vcl::TStringList& list) { define_.Assign(list); }
    // The script, one source line a list line.
    vcl::TStringList& Source() { return source_; }
    void SetSource(const vcl::TStringList& list) { source_.Assign(list); }
    // Host routine prototypes, one a line, declared anew at every Execute.
    vcl::TStringList& DeclarePrototype() { return declarePrototype_; }
    void SetDeclarePrototype(const vcl::TStringList& list) { declarePrototype_.Assign(list); }

    TProcParam ProcParam;
    TIntFuncParam IntFuncParam;
    TRealFuncParam RealFuncParam;
    TStrFuncParam StrFuncParam;
    TErrorProc ErrorProc;
    TIntObjParam IntObjParam;
    TRealObjParam RealObjParam;  // no add operation creates Real objects: never fired
    TStrObjParam StrObjParam;
    TPauseProc PauseProc;
    TStopQueryProc StopQueryProc;

    // Permanent symbols; a name already taken raises "変数/定数名の重複定義[%s]".
    void AddIntConst(const std::string& name, bool readOnly, int64_t value);
    void AddIntObject(const std::string& name, bool readOnly, int64_t value, int index);
    void AddStrConst(const std::string& name, const std::string& value, bool readOnly);
    void AddStrObject(const std::string& name, const std::string& value, bool readOnly, int index);
    // The value of a String symbol; empty when the name is absent or not a String.
    std::string GetStrVar(const std::string& name) const;

    // Runs Source. Not re-entrant: a call during a run raises.
    void Execute();

    // Inside an event handler: the I-th (0-based) argument in all three views. An index outside
    // the list raises the list's index error.
    static void GetArgument(const TArgumentList& argument, int i, TArgumentValue& value);

    // Asks the running script to stop: it ends at its next statement or loop turn (silently, as
    // if it had ended), a Pause or Sleep ends at once. Safe to call from any event handler.
    void Stop();
    // Ends a Pause.
    void Resume() { paused_ = false; }
    bool Running() const { return running_; }
    bool Paused() const { return paused_; }
    // True when the last run ended through Stop().
    bool Stopped() const { return stopRequest_; }

    // The outside world (not owned; must outlive the interpreter); the shared default when null.
    void SetSystem(TPPASystem* system) { system_ = system; }
    TPPASystem& System() const { return system_ ? *system_ : DefaultPPASystem(); }
    // Bounds of one run: statements executed (0: none), bytes of one string value; the nesting
    // of statement lists and bracketed expressions is bounded too. Exceeding one raises.
    void SetStepLimit(uint64_t steps) { stepLimit_ = steps; }
    void SetMaxStringLength(std::size_t bytes) { maxStringLength_ = bytes; }

    // The normalised form of a script: tokens spaced by single blanks, comments left out, empty
    // lines dropped, lines joined by CR LF.
    static std::string StripSource(const vcl::TStringList& source);

    // The number of the built-in routines.
    static constexpr int BuiltInCount = 34;

private:
    struct TSymbolStatus {
        std::string Name;
        bool Permanent = false;
        bool ReadOnly = false;
        bool HostObject = false;
        TPPAValueType ValueType = TPPAValueType::Integer;
        int64_t IntValue = 0;
        double RealValue = 0.0;
        std::string StrValue;
        int Index = 0;
    };
    struct TFuncStatus {
        std::string Name;
        bool BuiltIn = false;
        bool IsDll = false;
        std::string DllName;
        int Index = 0;
        TArgumentList Arguments;
        TPPAValueType ResultType = TPPAValueType::Integer;
    };
    struct NameLess {
        using is_transparent = void;
        bool operator()(std::string_view a, std::string_view b) const;
    };
    using SymbolTable = std::map<std::string, TSymbolStatus, NameLess>;
    using RoutineTable = std::map<std::string, TFuncStatus, NameLess>;

    // A value of one of the three types.
    struct TValue {
        TPPAValueType Type = TPPAValueType::Integer;
        int64_t Int = 0;
        double Real = 0.0;
        std::string Str;
    };

    // Declarations and symbols (PPA.cpp)
    TValue ReadSymbol(TSymbolStatus& symbol);
    void AddSymbol(TSymbolStatus entry);
    void AddIntSymbol(const std::string& name, bool readOnly, bool hostObject, int64_t value, int index);
    void AddStrSymbol(const std::string& name, bool readOnly, bool hostObject, const std::string& value, int index);
    void DeclareRoutine(std::string_view line, bool builtIn);
    void ReadVarSection(TPPAParser& p);
    void RunSource();
    [[noreturn]] void HostError(int errCd);
    TSymbolStatus* FindSymbol(std::string_view name);
    TFuncStatus* FindProcedure(std::string_view name);
    TFuncStatus* FindFunction(std::string_view name);
    void WriteSymbol(TSymbolStatus& symbol, const TValue& value);

    // Expressions and calls (PPAExpr.cpp)
    int64_t EvalIntText(std::string_view text);
    double EvalRealText(std::string_view text);
    std::string EvalStrText(std::string_view text);
    TPPAValueType TypeOfFirst(const TPPAParser& p, TPPAValueType otherwise);
    int64_t IntInContext(TPPAParser& p);
    int64_t IntExpr(TPPAParser& p);
    int64_t IntSum(TPPAParser& p);
    int64_t IntTerm(TPPAParser& p);
    int64_t IntFactor(TPPAParser& p);
    double RealExpr(TPPAParser& p);
    double RealSum(TPPAParser& p);
    double RealTerm(TPPAParser& p);
    double RealFactor(TPPAParser& p);
    std::string StrExpr(TPPAParser& p);
    std::string StrConcat(TPPAParser& p);
    std::string StrFactor(TPPAParser& p);
    TValue NameValue(TPPAParser& p, TPPAValueType wanted);
    TValue CallRoutine(TPPAParser& p, const TFuncStatus& routine, bool function);
    TValue CallBuiltIn(const TFuncStatus& routine, const TArgumentList& args, std::string_view endToken);
    TValue CallHost(const TFuncStatus& routine, const TArgumentList& args, bool function);
    int64_t RegisterDllRoutine(const std::string& dll, const std::string& name, const std::string& params,
                               const std::string& result);
    TValue CallDllRoutine(const TFuncStatus& routine, const TArgumentList& args, bool function);
    std::string CheckedString(std::string s) const;

    // Statements (PPAStatements.cpp)
    void ExecBlock(std::string_view text);
    void ExecStatement(std::string_view text);
    void RunStatement(std::string_view text);
    // The Source line where `text`, a part of the running script's normalised text, begins; 0
    // for any other text.
    int SourceLineOf(std::string_view text) const;
    // StripSource, with the Source line of each line of the result.
    static std::string NormalisedSource(const vcl::TStringList& source, std::vector<int>* lines);
    // The statement lists, conditions and branches cut from a text are parts of that text.
    static std::vector<std::string_view> SplitStatements(std::string_view text);
    static std::string_view CollectUntil(TPPAParser& p, std::initializer_list<std::string_view> stopWords);
    static std::string_view ReadBranch(TPPAParser& p);
    // The tokens up to `closer` (END or UNTIL) at depth 0, which is left current.
    static std::string_view ReadToMatching(TPPAParser& p, std::string_view closer);
    bool MatchCaseLabels(std::string_view labels, int64_t selector);
    void ExecBegin(TPPAParser& p);
    void ExecIf(TPPAParser& p);
    void ExecFor(TPPAParser& p);
    void ExecWhile(TPPAParser& p);
    void ExecRepeat(TPPAParser& p);
    void ExecCase(TPPAParser& p);
    bool Halted() const { return stopRequest_ || break_ || continue_ || exit_; }
    void CountStep();

    // Bounds the nesting of statement lists and expressions while it lives.
    class NestingGuard {
    public:
        explicit NestingGuard(TPoorPascal& owner);
        ~NestingGuard() { --owner_.nesting_; }
        NestingGuard(const NestingGuard&) = delete;
        NestingGuard& operator=(const NestingGuard&) = delete;

    private:
        TPoorPascal& owner_;
    };

    vcl::TStringList define_;
    vcl::TStringList source_;
    vcl::TStringList declarePrototype_;
    SymbolTable symbols_;
    RoutineTable procedures_;
    RoutineTable functions_;
    TPPASystem* system_ = nullptr;

    bool running_ = false;
    bool stopRequest_ = false;
    bool break_ = false;
    bool continue_ = false;
    bool exit_ = false;
    bool paused_ = false;
    int dllCount_ = 0;
    int nesting_ = 0;
    uint64_t steps_ = 0;
    uint64_t stepLimit_ = 0;
    std::size_t maxStringLength_ = std::size_t{256} << 20;
    static constexpr int kMaxNesting = 200;
    // The normalised text of the script running and the Source line of each of its lines.
    std::string_view runText_;
    std::vector<int> runLines_;
};

} // namespace orrelin
