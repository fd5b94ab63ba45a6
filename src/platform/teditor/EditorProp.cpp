#include "platform/teditor/EditorProp.h"

#include "platform/win/Codepage932.h"

namespace ted {

using namespace win::literals;

TEditorFont::TEditorFont() : Name("ＭＳ ゴシック"_sj) {}

// Line-breaking characters of Japanese text: closing brackets, small kana and punctuation should
// not begin a row, opening brackets should not end one.
TEditorWrapOption::TEditorWrapOption()
    : FollowStr("、。，．・？！゛゜ヽヾゝゞ々ー）］｝」』!),.:;?]}｡｣､･ｰﾞﾟ"
                "ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶｧｨｩｪｫｯｬｭｮ"_sj),
      LeadStr("（［｛「『([{｢"_sj),
      PunctuationStr("、。，．,."_sj)
{
}

} // namespace ted
