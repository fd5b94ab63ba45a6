/*
 * Moves text between a plain-text file and an editor, with T_TextFile carrying what must be
 * remembered from loading to saving. Loading decodes the bytes, notes character code, line breaks,
 * byte-order mark and losses there, and hands the text to the editor. Saving goes the other way:
 * it asks first if the file was lossy, trims lines if wanted, encodes by the noted values and
 * writes the bytes, with a backup if chosen. The modified and lossy marks are reset only after the
 * write succeeded.
 */
#include "editors/EditorExFile.h"

#include "myVCL/Jconv.h"
#include "platform/teditor/Editor.h"
#include "platform/vcl/FileNames.h"
#include "platform/vcl/Prompter.h"
#include "platform/vcl/SysUtils.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <algorithm>

namespace orrelin {

namespace {

using namespace win::literals;

// Asks whether to save over `fileName`, which lost part of its content when it was read; No is
// the default. True for Yes.
bool ConfirmLossySave(const std::string& fileName)
{
    const std::string text = LossyFileNotice(fileName)
        + "上書き保存すると、元の内容の一部が失われます。\n上書き保存しますか？"_sj;
    return vcl::MessageBox(text, {}, win::MB_YESNO | win::MB_ICONWARNING | win::MB_DEFBUTTON2) == win::IDYES;
}

// Drops every CR byte, so "a", CR, LF, "b" becomes "a", LF, "b". Working bytewise is possible
// because no multi-byte character of code page 932, JIS or UTF-8 contains the byte 0x0D.
std::string WithoutCr(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r')
            out += c;
    }
    return out;
}

} // namespace

std::string EncodeText(std::string_view text, uint8_t code, bool lfOnly, bool writeBom)
{
    if (code > kFileCodeUtf8)
        throw vcl::Exception("Unknown");
    switch (code) {
    case kFileCodeUtf16LE:
    case kFileCodeUtf16BE: {
        const bool bigEndian = code == kFileCodeUtf16BE;
        const std::u16string wide = win::SjisToWide(text);
        std::string out;
        out.reserve(wide.size() * 2 + 2);
        // Writes one UTF-16 unit in the chosen byte order: 0x3042 goes out as 30 42 big-endian and
        // 42 30 little-endian. The byte-order mark takes the same path and so comes out as FE FF
        // or FF FE.
        auto put = [&](char16_t u) {
            const char hi = static_cast<char>(u >> 8);
            const char lo = static_cast<char>(u & 0xFF);
            out += bigEndian ? hi : lo;
            out += bigEndian ? lo : hi;
        };
        if (writeBom)
            put(0xFEFF);
        for (char16_t u : wide) {
            // CR is compared as a whole unit, since a single 0x0D byte may be half of another
            // character.
            if (!(lfOnly && u == u'\r'))
                put(u);
        }
        return out;
    }
    case kFileCodeJis: {
        const std::string jis = SjisToJis(text);
        return lfOnly ? WithoutCr(jis) : jis;
    }
    case kFileCodeEuc:
        // EUC-JP text always breaks its lines with LF alone, whatever the file it was read from had.
        return SjisToEuc(text, true);
    case kFileCodeUtf8: {
        std::string utf8 = win::SjisToUtf8(text);
        if (lfOnly)
            utf8 = WithoutCr(utf8);
        return writeBom ? "\xEF\xBB\xBF" + utf8 : utf8;
    }
    // The text is already in code page 932, so only its line breaks may need changing.
    default:
        return lfOnly ? WithoutCr(text) : std::string(text);
    }
}

std::string TrimLinesRight(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    // The test allows start to equal the size, so a text ending in CR LF gets one last empty line
    // and keeps that line break: "a  " CR LF becomes "a" CR LF.
    while (start <= text.size()) {
        size_t end = text.find("\r\n", start);
        const bool last = end == std::string_view::npos;
        if (last)
            end = text.size();
        out += vcl::TrimRight(text.substr(start, end - start));
        if (last)
            break;
        out += "\r\n";
        start = end + 2;
    }
    return out;
}

void WriteTextFile(const std::string& fileName, std::string_view bytes, bool backup)
{
    if (backup && win::FileExists(fileName))
        win::BackupFile(fileName, vcl::ChangeFileExt(fileName, ".bak"));
    win::WriteFileAtomic(fileName, bytes);
}

void LoadFromBuffer(ted::TEditor& editor, T_TextFile& file, std::string_view bytes, uint8_t code)
{
    try {
        T_DecodedText decoded = DecodeText(bytes, code);
        file.LfOnly = decoded.LfOnly;
        // For the other codes WriteBom keeps its earlier value, as they have no byte-order mark to
        // report.
        if (decoded.CharCode == kFileCodeUtf16LE || decoded.CharCode == kFileCodeUtf16BE ||
            decoded.CharCode == kFileCodeUtf8)
            file.WriteBom = decoded.WriteBom;
        file.Lossy = decoded.Lossy;
        editor.SetText(decoded.Text);
        editor.SetModified(false);
        // Taken from the decoder's answer, not from the code asked for, because saving encodes by
        // this value.
        file.CharCode = decoded.CharCode;
    } catch (...) {
        editor.SetText({});
        throw;
    }
}

void LoadFromFile(ted::TEditor& editor, T_TextFile& file, const std::string& fileName, uint8_t code)
{
    if (win::FileExists(fileName)) {
        LoadFromBuffer(editor, file, win::ReadFileBytes(fileName), code);
        editor.SetReadOnly(!win::CanWriteFile(fileName));
    }
    // Set last, so a load that raises leaves the former file name in place.
    file.FileName = fileName;
}

bool SaveToFile(ted::TEditor& editor, T_TextFile& file)
{
    if (file.Lossy && !ConfirmLossySave(file.FileName))
        return false;
    std::string text = editor.Text();
    // Trims only the copy being written; the editor's own text keeps its trailing blanks.
    if (file.SaveOptions.Contains(T_eSaveOption::eSO_TRIMRIGHT))
        text = TrimLinesRight(text);
    // An empty text gives a file of zero bytes, without a byte-order mark even when WriteBom is
    // set.
    const std::string bytes = text.empty() ? std::string() : EncodeText(text, file.CharCode, file.LfOnly, file.WriteBom);
    // EncodeText was not called for an empty text, so the code is checked here too, before
    // anything is written.
    if (file.CharCode > kFileCodeUtf8)
        throw vcl::Exception("Unknown");
    WriteTextFile(file.FileName, bytes, file.SaveOptions.Contains(T_eSaveOption::eSO_BACKUP));
    file.Lossy = false;
    editor.SetModified(false);
    return true;
}

} // namespace orrelin
