#pragma once
// Plain-text files in six character codes for the plain-text editor: reading a file or a buffer
// into the editor's text (code page 932, CR LF) and writing the text back in the code, line
// breaks and byte-order mark it was read with.
//
// How the text is read and written:
//  - UTF-16 big-endian text without a byte-order mark is read big-endian when code 5 is chosen,
//    and the LF that decides LfOnly is looked for in the text's own byte order.
//  - A UTF-8 file keeps its byte-order mark: it is written again exactly when it was read.
//  - Reading never loses text silently: characters code page 932 cannot hold, a zero byte (which
//    ends the text), an odd trailing byte of UTF-16 or byte sequences the editor cannot show set
//    T_TextFile::Lossy, and saving over such a file asks the user first.
//  - Saving writes a new file and renames it over the old one, so that the file's name holds the
//    old text or the new one at every moment. The backup is made before that as a second name of
//    the old file (or a copy), never by moving the file away; every step is checked.
//  - A file counts as breaking its lines with LF alone only when it has no CR LF at all, so a
//    file that mixes both kinds keeps its CR LF.

#include "editors/EditorExProp.h"
#include "myVCL/TextFileCodes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ted {
class TEditor;
}

namespace orrelin {

// What the editor keeps of the file it shows.
struct T_TextFile {
    std::string FileName;
    uint8_t CharCode = kFileCodeAnsi;
    bool LfOnly = false;    // the file broke lines with LF alone
    bool WriteBom = true;   // a byte-order mark is written (UTF-16, UTF-8)
    bool Lossy = false;     // the text shown is not all the file held (see the header)
    T_eSaveOptions SaveOptions;
};

// The bytes of `text` (code page 932, CR LF) in `code`: line breaks LF alone with lfOnly and
// always in EUC-JP, a byte-order mark for UTF-16 and UTF-8 with writeBom. Raises "Unknown" for a
// code above 6.
std::string EncodeText(std::string_view text, uint8_t code, bool lfOnly, bool writeBom);

// Every line with its trailing blanks and control characters removed.
std::string TrimLinesRight(std::string_view text);

// Writes `bytes` over `fileName` (new file renamed over the old one); with `backup`, fileName with
// the extension ".bak" then holds the old text (an older backup is removed). A file whose own
// extension is ".bak" is its own backup name and gets none.
void WriteTextFile(const std::string& fileName, std::string_view bytes, bool backup);

// The editor's side (T_EditorEx.LoadFromFile, LoadFromBuffer, SaveToFile). File names are code
// page 932. On a failed load the editor's text is cleared and the exception goes on.
void LoadFromBuffer(ted::TEditor& editor, T_TextFile& file, std::string_view bytes, uint8_t code);
// A missing file leaves the editor as it is; the file name is taken in any case. The editor
// becomes read-only when the file cannot be written.
void LoadFromFile(ted::TEditor& editor, T_TextFile& file, const std::string& fileName, uint8_t code);
// Saves the editor's text to file.FileName. Over a Lossy file the user is asked first (through
// the prompter, No the default); false is returned (and nothing written) when he declines.
bool SaveToFile(ted::TEditor& editor, T_TextFile& file);

} // namespace orrelin
