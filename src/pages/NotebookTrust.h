#pragma once
// Which notebooks this user trusts: one made here, saved by the program while it was trusted, or
// allowed by the user. A notebook that is not trusted runs no script of its pages and asks before
// an exec: link runs; a notebook someone sent is of that kind until the user allows it.
//
// The record lies outside the notebooks, in a file beside the settings: a line for each trusted
// file with the SHA-256 of its content as the program last wrote or allowed it. A file that
// another program wrote or replaced no longer matches its line, so nothing inside a notebook,
// and no copy put over a trusted name, makes itself trusted.

#include <string>

namespace orrelin {

class T_IniFile;

class T_NotebookTrust {
public:
    // `recordFile`: the file that keeps the record; empty keeps it in memory only (a settings
    // store without a file).
    explicit T_NotebookTrust(std::string recordFile);

    // Whether the content recorded for `fileName` is the one with `digest` (FileDigest's form),
    // that of the bytes the program read of it.
    bool IsTrusted(const std::string& fileName, const std::string& digest) const;
    // Records `fileName` as trusted with the content the program read of it, whose digest is
    // `readDigest`. Raises vcl::Exception, recording nothing, when the file holds another content
    // by now (another program wrote it since it was read), or when it cannot be read: what the
    // user saw is not what would be trusted.
    void Allow(const std::string& fileName, const std::string& readDigest);
    // Records `fileName` as trusted with the content whose digest is `digest` (FileDigest of the
    // file the program has just written).
    void Record(const std::string& fileName, const std::string& digest);
    // Forgets `fileName`: it is no longer trusted.
    void Withdraw(const std::string& fileName);
    // Takes every permission the record's file gives other accounts away, as its reading does;
    // for the program's start, before any notebook is opened. Quiet when there is no record or
    // it cannot be opened: a record that cannot be read trusts nothing.
    void RestrictRecord() const;

    // The SHA-256 of the file's content in hexadecimal; empty when it cannot be read.
    static std::string FileDigest(const std::string& fileName);
    // The file that keeps the record of the program with `settings`, beside their file; empty
    // for settings without a file.
    static std::string RecordFileOf(const T_IniFile& settings);

private:
    // The record as it stands; raises vcl::Exception when its file cannot be read.
    std::string RecordText() const;
    // The recorded digest of `fileName`; empty when there is none.
    std::string RecordedDigest(const std::string& fileName) const;
    // Replaces the line of `fileName` by one with `digest` (none when empty).
    void Rewrite(const std::string& fileName, const std::string& digest);

    std::string recordFile_;
    std::string inMemory_;  // the record's text when there is no record file
};

} // namespace orrelin
