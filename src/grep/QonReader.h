#pragma once
// The grep tool's reader of notebook files: read-only, and only as far as a search needs. It
// checks the password of an enciphered notebook, then hands every node of the wanted document
// types (name, ancestors' names, body as plain text) to its owner, one after another.
//
// What comes from the file is checked before use: a node level that jumps deeper than the node
// before it allows is taken as one level below that node, and a record whose length runs past
// the end of the file ends the file with a message. A file that cannot be read, is damaged or
// whose password is not given is not skipped silently: Outcome() and Message() say why.

#include "grep/GrepTypes.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin::grep {

class T_QonFile;

// One node to search; the handler may take its strings (the next node brings its own). Setting
// `stop` ends the reading of this file and of the whole search.
using TNodeEvent = std::function<void(T_QonFile& sender, R_NodeItem& node, bool& stop)>;
// Asks for the password of `fileName`: `password` comes back empty to skip the file, `skipAll`
// true to skip every further enciphered file.
using TPasswordEvent = std::function<void(T_QonFile& sender, const std::string& fileName, bool& skipAll,
                                          std::string& password, const std::string& hint)>;

class T_QonFile {
public:
    enum class TOutcome {
        Read,             // read to its end, or until a node handler stopped
        Missing,          // no such file: nothing to report
        NotNotebook,      // another kind of file: nothing to report
        PasswordSkipped,  // enciphered and no right password given
        Failed,           // could not be opened or read, or damaged
    };

    std::string FileName;
    R_FileData* Settings = nullptr;
    TNodeEvent OnNode;
    TPasswordEvent OnPassword;

    // Reads `fileName` and raises OnNode for its nodes. False when a node handler asked to stop;
    // true to go on with the next file, whatever became of this one. `settings` must outlive the
    // call; the reader sets its SkipPassword when the user chooses to skip all passwords.
    bool SearchFile(const std::string& fileName, R_FileData& settings);
    // The same over bytes in memory.
    bool SearchBytes(std::string_view bytes, R_FileData& settings);

    // While OnPassword asks: true when the password given before for this file was wrong.
    bool PasswordRejected() const { return passwordRejected_; }

    TOutcome Outcome() const { return outcome_; }
    // Why a file was skipped or ended early (code page 932); empty for Read, Missing, NotNotebook.
    const std::string& Message() const { return message_; }

    // The deepest level kept for a node path: no file can make the reader hold more names.
    static constexpr int kMaxDepth = 4096;

private:
    class Reader;
    bool CheckPassword(const std::string& verifier, const std::string& hint);
    void Fail(TOutcome outcome, std::string message);

    TOutcome outcome_ = TOutcome::Read;
    std::string message_;
    bool passwordRejected_ = false;
    // Kept from file to file, so that reading many files allocates them once.
    std::string readBuffer_;
    std::string textBuffer_;
};

} // namespace orrelin::grep
