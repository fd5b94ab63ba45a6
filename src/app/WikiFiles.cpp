/*
 * Builds two constant texts on first use and puts them on disk under fixed names. WriteWikiFiles
 * takes both from the accessor functions, which keep them in function-local statics, so the
 * pointers in its table stay valid while it loops. Each file is handled on its own: one that
 * exists already or cannot be written does not hold back the other.
 */
#include "app/WikiFiles.h"

#include "platform/vcl/FileNames.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <exception>

namespace orrelin {

using win::literals::operator""_sj;

const std::string& WikiCssText()
{
    static const std::string text =
        "a:link { color: blue; }\r\n"
        "a:visited { color: purple; }\r\n"
        "a:active, a:hover { color: red; }\r\n"
        "blockquote { border: 1px solid gray; background-color: #f4f4f4; padding: 4px 8px; }\r\n"
        "/* この行を削除するとページのタイトル(h1)が表示されます。 */\r\n"
        "h1 { display: none; }\r\n"
        "h2, h3 { border-left: 6px solid gray; padding-left: 6px; }\r\n"
        "pre { border: 1px solid gray; padding: 4px; }\r\n"
        "table { border-collapse: collapse; }\r\n"
        "td, th { border: 1px solid gray; vertical-align: top; padding: 2px 4px; }\r\n"
        "td.center, th.center { text-align: center; }\r\n"
        "td.right, th.right { text-align: right; }\r\n"_sj;
    return text;
}

const std::string& WikiTemplateText()
{
    // Plain ASCII, so it needs no _sj suffix like the style sheet with its Japanese comment.
    static const std::string text =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
        "<html>\r\n"
        "<head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">\r\n"
        "<link rel=\"stylesheet\" type=\"text/css\" href=\"%CSSFILE%\">\r\n"
        "<style type=\"text/css\">\r\n"
        "<!--\r\n"
        "%CSSTEXT%\r\n"
        "-->\r\n"
        "</style>\r\n"
        "<title>%TITLE%</title>\r\n"
        "</head>\r\n"
        "<body>\r\n"
        "%BODY%\r\n"
        "</body>\r\n"
        "</html>\r\n";
    return text;
}

bool WriteWikiFiles(const std::string& folder)
{
    if (folder.empty())
        return false;
    bool written = true;
    const std::pair<const char*, const std::string*> files[] = {
        {"wiki.css", &WikiCssText()},
        {"wiki.template", &WikiTemplateText()},
    };
    for (const auto& [name, text] : files) {
        const std::string fileName = vcl::IncludeTrailingPathDelimiter(folder) + name;
        // Leaves `written` as it is, so a call that finds both files in place returns true.
        if (win::FileExists(fileName))
            continue;
        try {
            win::WriteFileAtomic(fileName, *text);
        } catch (const std::exception&) {
            // The loop goes on: when wiki.css fails, wiki.template is still tried, and the result
            // is false either way.
            written = false;
        }
    }
    return written;
}

} // namespace orrelin
