#pragma once
// The hidden rich editor an RTF export grows its document in. Whenever it holds more than a
// thousand lines, all its lines but the last are put aside as a piece, so that edits at the end
// stay cheap; Finish writes the pieces and the rest as one RTF document, each line once. The
// pieces are kept as documents, not as RTF text: nothing is written out and read back in.

#include "platform/richedit/RichEditCore.h"
#include "platform/richedit/RichText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

class T_HiddenRichEdit {
public:
    // The document's default format: `face`, `points` and `charset`.
    T_HiddenRichEdit(const std::string& face, int points, uint8_t charset);

    int End() const { return core_.GetTextLength(); }
    int LineCount() const { return core_.GetLineCount(); }
    void CaretToEnd() { core_.SetSel(End(), End()); }
    // RTF (or plain text when it is none) at the caret.
    void InsertRtf(std::string_view rtf);
    void InsertText(std::string_view text);
    std::string TextRange(int from, int to) const { return core_.GetTextRange(from, to); }
    // Replaces the first `token` at or after `from`; false when there is none.
    bool ReplaceFirst(int from, std::string_view token, std::string_view value);
    // The format the next text takes at the caret: `format`'s fields.
    void SetInsertionFormat(const richedit::CHARFORMAT& format);
    // The insertion format back to the document's default: no styles, automatic colour.
    void ResetCharFormat();
    // Sets (or, with `add`, raises by) the first indent of the lines from the one holding `from`
    // to the one holding `to`.
    void SetFirstIndent(int from, int to, int twips, bool add);
    // A blank before each line from the one holding `from` to the last that begins with `mark`.
    void ShieldLines(int from, char mark);
    // Removes the empty lines at the end; with `keepBreak` one line end still follows the last
    // line that holds text. Only the end of the text is looked at.
    void TrimEnd(bool keepBreak);

    // Puts the lines but the last aside when the editor holds more than a thousand.
    void PutAsideWhenLong();
    // The whole document, the pieces put aside and then the content, as RTF; the editor is left
    // as it is, the pieces are gone.
    std::string Finish();

private:
    richedit::TRichEditCore core_;
    std::string face_;
    int points_;
    uint8_t charset_;
    std::vector<richedit::TRichText> pieces_;
};

} // namespace orrelin
