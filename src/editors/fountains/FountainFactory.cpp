/*
 * Turns the fountain settings of an editor definition into a live scheme and wraps it in a
 * colourer. CreateFountain picks the class by kind, then AssignFountainData fills it: colours by
 * name, settings of particular schemes, and last the part common to all kinds.
 * MakeFountainColorizer passes the result to a colourer that owns it. MakeViewColorizer starts
 * from a plain-text scheme and copies only the common part, because the view supplies the rest.
 */
#include "editors/fountains/FountainFactory.h"

#include "editors/fountains/CppFountain.h"
#include "editors/fountains/DelphiFountain.h"
#include "editors/fountains/EditorFountain.h"
#include "editors/fountains/HTMLFountain.h"
#include "editors/fountains/JSPFountain.h"
#include "editors/fountains/JavaFountain.h"
#include "editors/fountains/PerlFountain.h"
#include "platform/vcl/SysUtils.h"

#include <algorithm>

namespace orrelin {

namespace {

// Every colour of `colors` that `data` names gets the data's value.
void AssignColorsByName(TFountainColorSet& colors, const T_FountainData& data)
{
    // The walk goes over the scheme's colours, so a name in the data that the scheme lacks is
    // ignored, and a colour without an entry keeps its value. If a name occurs twice, the first
    // entry wins.
    colors.ForEachColor([&](std::string_view name, TFountainColor& color) {
        const auto found = std::find_if(data.Colors.begin(), data.Colors.end(),
                                        [&](const auto& entry) { return vcl::SameText(entry.first, name); });
        if (found != data.Colors.end())
            AssignEditorColor(color, found->second);
    });
}

// Bracket pairs, reserved words, Reserve and file masks: what every kind has.
void AssignCommon(TFountain& fountain, const T_FountainData& data)
{
    TFountainBracketCollection& brackets = fountain.Brackets();
    brackets.BeginUpdate();
    // The pairs of the definition replace the present ones; nothing is merged.
    brackets.Clear();
    for (const T_BracketPair& pair : data.Brackets) {
        // Skipped pairs do not count towards the limit, since Count covers only what was added. A
        // pair with an empty right bracket is kept.
        if (pair.LeftBracket.empty() || brackets.Count() >= TFountainBracketCollection::kMaxItems)
            continue;
        TFountainBracketItem& item = brackets.Add();
        item.SetLeftBracket(pair.LeftBracket);
        item.SetRightBracket(pair.RightBracket);
        AssignEditorColor(item.ItemColor(), pair.ItemColor);
    }
    brackets.EndUpdate();

    fountain.ChangeReserveWordList([&](vcl::TStringList& words) {
        words.Clear();
        // Set while the list is empty, so that every word is added under the definition's own case
        // rule.
        words.SetCaseSensitive(data.CaseSensitive);
        for (const std::string& word : data.ReserveWordList) {
            // " begin " is stored as "begin", and a word of blanks is dropped.
            std::string trimmed = vcl::Trim(word);
            if (!trimmed.empty())
                words.Add(std::move(trimmed));
        }
    });

    AssignEditorColor(fountain.Reserve(), data.Reserve);

    fountain.FileExtList().Clear();
    for (const std::string& mask : data.FileExtList)
        fountain.FileExtList().Add(mask);
}

} // namespace

// The casts go by the scheme's real class, not by data.Kind, so a scheme of another kind still
// gets the matching colours and the common part. Unlike AssignView, the setters here are not
// grouped: each changed value sends its own notice.
void AssignFountainData(TFountain& fountain, const T_FountainData& data)
{
    AssignColorsByName(fountain, data);
    if (auto* editor = dynamic_cast<TEditorFountain*>(&fountain)) {
        AssignColorsByName(editor->Colors(), data);
        editor->SetCommenter(data.Commenter);
        editor->SetControlCode(data.ControlCode);
        editor->SetHexPrefix(data.HexPrefix);
        editor->SetMail(data.Mail);
        editor->SetQuotation(data.Quotation);
        editor->SetUrl(data.Url);
    }
    if (auto* perl = dynamic_cast<TPerlFountain*>(&fountain))
        perl->SetHereHtml(data.HereHtml);
    // After the colours by name: the plain-text scheme's colour set also has a "Reserve",
    // which is not the scheme's own.
    AssignCommon(fountain, data);
}

std::unique_ptr<TFountain> CreateFountain(const T_FountainData& data)
{
    std::unique_ptr<TFountain> fountain;
    switch (data.Kind) {
    case T_FountainKind::Editor:
        fountain = TFountain::Create<TEditorFountain>();
        break;
    case T_FountainKind::Cpp:
        fountain = TFountain::Create<TCppFountain>();
        break;
    case T_FountainKind::Delphi:
        fountain = TFountain::Create<TDelphiFountain>();
        break;
    case T_FountainKind::HTML:
        fountain = TFountain::Create<T_HtmlFountain>();
        break;
    case T_FountainKind::Java:
        fountain = TFountain::Create<TJavaFountain>();
        break;
    case T_FountainKind::JSP:
        fountain = TFountain::Create<TJSPFountain>();
        break;
    case T_FountainKind::Perl:
        fountain = TFountain::Create<TPerlFountain>();
        break;
    }
    // A kind outside the cases leaves the pointer empty, and callers have to expect null.
    if (!fountain)
        return nullptr;
    AssignFountainData(*fountain, data);
    return fountain;
}

namespace {

// A colourer together with the scheme it colours by.
class TOwningColorizer : public ted::TColorizer {
public:
    // The scheme must not be null, because the colourer binds to it at once; MakeFountainColorizer
    // tests for that beforehand. The initialisation relies on m_Fountain being declared first.
    explicit TOwningColorizer(std::unique_ptr<TFountain> fountain)
        : m_Fountain(std::move(fountain)), m_Colorizer(*m_Fountain)
    {
    }

    void UpdateRowAttribute(int row, const ted::TRowSource& rows, TRowAttributeData& data) override
    {
        m_Colorizer.UpdateRowAttribute(row, rows, data);
    }
    void Tokenize(std::string_view text, const TRowAttributeData& data,
                  const std::function<void(const ted::TToken&)>& sink) override
    {
        m_Colorizer.Tokenize(text, data, sink);
    }
    unsigned Generation() const override { return m_Colorizer.Generation(); }

private:
    std::unique_ptr<TFountain> m_Fountain;
    TFountainColorizer m_Colorizer;  // after the scheme: it goes first
};

} // namespace

std::unique_ptr<ted::TColorizer> MakeFountainColorizer(const T_FountainData& data)
{
    std::unique_ptr<TFountain> fountain = CreateFountain(data);
    if (!fountain)
        return nullptr;
    return std::make_unique<TOwningColorizer>(std::move(fountain));
}

std::unique_ptr<ted::TColorizer> MakeViewColorizer(std::function<const ted::TEditorViewInfo&()> view,
                                                   const T_FountainData* data)
{
    auto fountain = TFountain::Create<TEditorFountain>();
    // The definition's named colours and plain-text settings are not copied: the first Follow
    // would overwrite them with the view's. Without data the scheme keeps its initial brackets and
    // words.
    if (data)
        AssignCommon(*fountain, *data);
    return std::make_unique<TEditorViewColorizer>(std::move(view), std::move(fountain));
}

} // namespace orrelin
