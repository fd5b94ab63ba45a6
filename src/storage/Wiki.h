#pragma once
// A plain-text node written in wiki markup as an HTML page for the browser pane. T_Wiki holds
// the page template and the conversion frame (placeholders, title heading, inline links and
// emphasis, the stack of open block tags); T_YukiWiki supplies the line rules of the markup.
// Links point at "node:" plus a node name, or at ">>> " plus an address, which the pane hands
// to the link handling.

#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// A stack of closing tags; the top is the last item.
class T_TagList {
public:
    bool Empty() const noexcept { return tags_.empty(); }
    size_t Count() const noexcept { return tags_.size(); }
    const std::string& operator[](size_t i) const { return tags_[i]; }
    void Push(std::string tag) { tags_.push_back(std::move(tag)); }
    std::string Top() const { return tags_.empty() ? std::string() : tags_.back(); }
    std::string Pop();
    void Clear() noexcept { tags_.clear(); }

private:
    std::vector<std::string> tags_;
};

class T_Wiki {
public:
    std::string CssFile;   // replaces %CSSFILE%
    std::string CssText;   // replaces %CSSTEXT%
    std::string Template;  // the page, with %CSSFILE%, %CSSTEXT%, %TITLE% and %BODY%
    std::string Title;
    std::string BaseFile;  // image paths starting with "." are taken relative to its folder
    std::string ImgAttr;   // inserted into every IMG tag

    T_Wiki() = default;
    virtual ~T_Wiki() = default;
    T_Wiki(const T_Wiki&) = delete;
    T_Wiki& operator=(const T_Wiki&) = delete;

    virtual void Clear();
    // 3 to 8 characters from a-z and "-", then ":".
    virtual bool IsUrl(std::string_view text) const;
    std::string Convert(std::string_view text);

    const std::vector<std::string>& Lines() const noexcept { return lines_; }

protected:
    virtual void ConvertLine(const std::string& line) = 0;

    void Add(std::string line) { lines_.push_back(std::move(line)); }
    void FlushTags();
    // Links, images, emphasis and bare addresses in an already escaped line.
    std::string ConvertInline(const std::string& escaped) const;

    T_TagList Tags;

private:
    std::string Body(std::string_view text);

    std::vector<std::string> lines_;
};

class T_YukiWiki : public T_Wiki {
public:
    enum : unsigned char { kVerbatimNone = 0, kVerbatimSoft = 1, kVerbatimHard = 2 };

    void Clear() override;

protected:
    void ConvertLine(const std::string& line) override;

private:
    std::string Inline(std::string_view text) const;
    void Verbatim(const std::string& line);
    void Preformatted(const std::string& line);
    void Heading(const std::string& line);
    void TableRow(const std::string& line);
    void ListItem(const std::string& line);
    void Definition(const std::string& line);
    void Quotation(const std::string& line);
    void Plain(const std::string& line);

    unsigned char verbatim_ = kVerbatimNone;
};

// "&", "<" and ">" as entities; nothing else changes.
std::string HtmlEscape(std::string_view text);

} // namespace orrelin
