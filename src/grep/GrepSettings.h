#pragma once
// The grep tool's own settings: one INI file, read once when the main window is made and written
// when it closes. The default password is a secret: it lives in the desktop keyring, never in
// the file; without a keyring it is kept for this run only.

#include "grep/GrepTypes.h"
#include "platform/vcl/Geometry.h"
#include "platform/vcl/IniFiles.h"
#include "storage/IniFile.h"

#include <functional>
#include <string>

namespace orrelin::grep {

// The settings file of the program `programFileName` run by `userName`: the program's path with
// its extension replaced by "." + userName + ".ini", in the program's folder when
// `canWriteFolder` says it is writable, else in the folder `userConfigFolder` gives.
std::string GrepIniFileName(const std::string& programFileName, const std::string& userName,
                            const std::function<bool(const std::string& folder)>& canWriteFolder,
                            const std::function<std::string()>& userConfigFolder);

// A rectangle stored as "left,top,right,bottom"; the empty rectangle (the default placement)
// when the text is not four integers or does not describe a box of positive size.
vcl::TRect RectFromText(std::string_view text);
std::string RectToText(const vcl::TRect& rect);

class T_GrepIniFile : public vcl::TMemIniFile {
public:
    // The settings file of the running program and user.
    T_GrepIniFile();
    // `fileName` (empty: a store in memory only).
    explicit T_GrepIniFile(std::string fileName);

    // Reads every key into the fields, and the default password from the keyring.
    void Load();
    // Writes every key, the default password into the keyring, and the file. Raises when the
    // file cannot be written.
    void Save();

    static constexpr const char* kKeyringService = "OrrelinGrep";
    std::string KeyringKey() const;

    R_FileData FileData;
    R_FindData FindData;
    R_Fuzzy FuzzyData;
    std::string ColWidths;
    vcl::TRect GrepBounds;
    vcl::TRect MainBounds;
    TGrepSysOptions SysOpts;
    int ViewHeight = 0;
    int ViewLineCount = 1;
    // Section Debug, key Orrelin: the notebook program to start; empty for the one beside us.
    std::string NotebookProgram;
};

} // namespace orrelin::grep
