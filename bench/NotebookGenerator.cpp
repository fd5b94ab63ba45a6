/*
 * Builds repeatable notebooks and texts out of a seeded random generator. Words from a fixed list
 * are strung into lines, which become titles, plain bodies or, once escaped and wrapped, RTF
 * bodies. The notebook builder hands one generator through all its helpers, so adding, dropping or
 * moving a single draw changes everything generated after it. The fuzz seeds run the same builder
 * on small shapes and serialize each tree to bytes in memory.
 */
#include "NotebookGenerator.h"

#include "platform/richedit/RtfWriter.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Codepage932.h"
#include "storage/AscCrypt.h"
#include "storage/Wiki.h"

#include <cstdio>
#include <fstream>
#include <random>

namespace orrelin::bench {

namespace {

// Held as code page 932 bytes and converted once. Words are picked by index, so changing the list
// changes every generated text. In this code page ソ, 表, 十, 予 and 能 end in byte 0x5C, the
// backslash, so the texts exercise escaping that must go by character, not by byte.
const std::vector<std::string>& Words()
{
    using namespace win::literals;
    static const std::vector<std::string> words = [] {
        std::vector<std::string> w;
        for (const char* utf8 : {"日本語", "ノート", "テキスト", "会議", "議事録", "予定", "確認", "東京", "資料",
                                 "作成", "、", "。", "ﾃｽﾄ", "表示", "ソフト", "十分", "予算", "能力"})
            w.push_back(win::Utf8ToSjis(utf8));
        for (const char* ascii : {"the", "notebook", "2024", "TODO", "http://example.com/", " ", " ", "-", "(x)"})
            w.push_back(ascii);
        return w;
    }();
    return words;
}

// Adds whole words until at least `bytes` bytes are there, so it may overshoot a little but never
// cuts a double-byte character. Zero adds nothing.
void AppendText(std::mt19937& random, std::string& out, size_t bytes)
{
    const auto& words = Words();
    const size_t end = out.size() + bytes;
    size_t line = 0;
    while (out.size() < end) {
        const std::string& word = words[random() % words.size()];
        out += word;
        line += word.size();
        // The limit is drawn anew after each word, from 60 to 99: a line never breaks before 61
        // bytes and always does once it reaches 100.
        if (line > 60 + random() % 40) {
            out += "\r\n";
            line = 0;
        }
    }
}

// `bytes` counts the text before escaping, so the result is longer. Zero still gives a valid
// document with one empty paragraph.
std::string RichBody(std::mt19937& random, size_t bytes)
{
    std::string body = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 MS Gothic;}}\r\n"
                       "\\viewkind4\\uc1\\pard\\lang1041\\f0\\fs18 ";
    std::string text;
    AppendText(random, text, bytes);
    // Escaped as the rich editor writes its text, a paragraph mark for each line break.
    body.reserve(body.size() + text.size() * 3);
    size_t line = 0;
    // For "ab", CR LF, "cd" the loop writes "ab" and moves to offset 4; the rest, "cd", is written
    // after it. Searching bytes for CR LF cannot hit half a character, as trail bytes start at
    // 0x40.
    for (size_t brk; (brk = text.find("\r\n", line)) != std::string::npos; line = brk + 2)
        body += richedit::EscapeRtfText(std::string_view(text).substr(line, brk - line)) + "\\par\r\n";
    body += richedit::EscapeRtfText(std::string_view(text).substr(line));
    body += "\\par\r\n}\r\n";
    return body;
}

std::string Date(std::mt19937& random)
{
    char text[16];
    // Drawn in separate statements because the order in which function arguments are evaluated is
    // not fixed. Days stop at 28, so the date exists in every month.
    const auto year = static_cast<unsigned>(2015 + random() % 12);
    const auto month = static_cast<unsigned>(1 + random() % 12);
    const auto day = static_cast<unsigned>(1 + random() % 28);
    std::snprintf(text, sizeof text, "%04u/%02u/%02u", year, month, day);
    return text;
}

} // namespace

std::string RichTextBody(uint32_t seed, size_t bytes)
{
    std::mt19937 random(seed);
    return RichBody(random, bytes);
}

std::string JapaneseText(uint32_t seed, size_t bytes)
{
    std::mt19937 random(seed);
    std::string text;
    AppendText(random, text, bytes);
    return text;
}

void GenerateNotebook(T_TreeNode* root, const NotebookShape& shape, const std::string& workFolder)
{
    std::mt19937 random(shape.seed);
    // The last entry is the parent of the next node; the root is never popped.
    std::vector<T_TreeNode*> path{root};  // the current chain from the root
    int attachmentNumber = 0;
    for (int i = 0; i < shape.nodes; ++i) {
        // Go down now and then, up now and then, so the tree has both deep runs and wide fans.
        const unsigned move = random() % 10;
        // Draws 0 to 2 go down and 3 or 4 up, but a refused descent also falls through to going
        // up. The path may reach maxDepth + 1 entries, so with maxDepth 0 every node is a child of
        // the root.
        if (move < 3 && static_cast<int>(path.size()) <= shape.maxDepth && path.back()->HasChildren())
            path.push_back(static_cast<T_TreeNode*>(path.back()->GetLastChild()));
        else if (move < 5 && path.size() > 1)
            path.pop_back();
        T_TreeNode* parent = path.back();

        std::string title;
        AppendText(random, title, 4 + random() % 24);
        for (char& c : title)
            if (c == '\r' || c == '\n')
                c = ' ';
        // The running number keeps titles distinct even when the random words agree.
        auto* node = static_cast<T_TreeNode*>(root->Owner()->AddChild(parent, std::to_string(i) + " " + title));
        const bool plain = random() % 2 == 0;
        node->DocType = plain ? T_TreeNode::kDocTxt : T_TreeNode::kDocRtf;
        node->Ext = plain ? "txt" : "";
        const int image = static_cast<int>(random() % 12) + (plain ? 12 : 0);
        node->SetImageIndex(image);
        node->SetSelectedIndex(image);
        node->SetMark(static_cast<uint8_t>(random() % 8 == 0 ? 1 + random() % 3 : 0));
        if (random() % 10 == 0)
            node->FontColor = vcl::clRed;
        if (random() % 15 == 0)
            node->EditColor = static_cast<vcl::TColor>(random() & 0xFFFFFF);
        node->KeepIndex = -1;
        node->NodeDate.Dates[R_NodeDate::kCreated] = Date(random);
        node->NodeDate.Dates[R_NodeDate::kUpdated] = Date(random);
        if (random() % 6 == 0) {
            node->NodeDate.Dates[R_NodeDate::kDue] = Date(random);
            node->NodeDate.Progress = static_cast<int32_t>(random() % 101);
        }
        // The first mark lies in 0 to 49 and the second in 50 to 99, so they are ascending and
        // never equal.
        if (plain && random() % 5 == 0)
            node->SetLineMarks({static_cast<int32_t>(random() % 50), static_cast<int32_t>(50 + random() % 50)});
        // One body in ten is empty; the others run evenly from 0 to twice the mean. The + 1
        // includes the upper end and keeps the divisor from being zero when the mean is 0.
        const size_t size = random() % 10 == 0 ? 0 : random() % (2 * shape.meanBodyBytes + 1);
        // Rich bodies get two thirds of the size as text, 4,000 bytes for 6,000, since escapes and
        // markup make them grow.
        if (plain) {
            std::string text;
            AppendText(random, text, size);
            node->Body = std::move(text);
        } else
            node->Body = RichBody(random, size * 2 / 3);
        // The last node of each group gets the attachment: with 100 these are nodes 99, 199 and so
        // on. The test for zero must come before the remainder.
        if (shape.attachmentEvery > 0 && !workFolder.empty() && i % shape.attachmentEvery == shape.attachmentEvery - 1 &&
            attachmentNumber < kMaxAttachments) {
            // Numbers start at 1. The same number names the work file and, with the kInWorkFile
            // bit added, goes into the node, so the two must stay in step.
            const int number = ++attachmentNumber;
            std::string bytes(shape.attachmentBytes, '\0');
            // One draw per byte, so a different attachment size also changes all later nodes.
            for (char& c : bytes)
                c = static_cast<char>(random());
            std::ofstream(T_NoteFile::AttachmentWorkFileName(workFolder, number), std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            node->AddAttachment(win::Utf8ToSjis("添付") + std::to_string(number) + ".bin", number | R_Attach::kInWorkFile);
        }
    }
}

std::vector<std::pair<std::string, std::string>> FuzzSeeds()
{
    std::vector<std::pair<std::string, std::string>> seeds;
    const TSysOptions options{TSysOption::eSYS_SAVE_MARK, TSysOption::eSYS_SAVENODEREADONLY,
                              TSysOption::eSYS_SAVELINEMARK};
    // Each call has its own tree and work folder, and the bytes are taken while both still exist.
    auto make = [&](const std::string& name, NotebookShape shape, const std::string& verifier, bool deep) {
        T_NewNodeDefaults defaults;
        vcl::TTreeNodes nodes;
        nodes.SetNodeFactory(T_TreeNode::Factory(defaults));
        auto* root = static_cast<T_TreeNode*>(nodes.AddChild(nullptr, "root"));
        T_WorkFolder work;
        // A single chain, each node the child of the one before: 40 nodes make 40 levels. Only the
        // node count of the shape matters here.
        if (deep) {
            T_TreeNode* node = root;
            for (int i = 0; i < shape.nodes; ++i)
                node = static_cast<T_TreeNode*>(nodes.AddChild(node, "d" + std::to_string(i)));
        } else {
            GenerateNotebook(root, shape, work.Path());
        }
        T_NoteFile file;
        file.Verifier = verifier;
        file.PasswordHint = verifier.empty() ? "" : "hint";
        file.DrawIconNum = 3;
        file.NotifyLimitOut = true;
        // The length is given because the bytes contain zeros, at which the string would otherwise
        // end.
        file.UserIcon = std::string("BM\x10\0\0\0", 6);
        seeds.emplace_back(name, file.WriteToBytes(options, work.Path(), "", root));
    };
    make("plain.qon", {.nodes = 12, .seed = 1, .meanBodyBytes = 120}, "", false);
    make("password-pw.qon", {.nodes = 8, .seed = 2, .meanBodyBytes = 80}, PasswordHash("pw"), false);
    // Nodes 2, 5 and 8 carry the three attachments.
    make("attachments.qon", {.nodes = 9, .seed = 3, .meanBodyBytes = 40, .attachmentEvery = 3, .attachmentBytes = 24},
         "", false);
    make("deep.qon", {.nodes = 40}, "", true);
    make("root-only.qon", {.nodes = 0, .seed = 4}, "", false);
    return seeds;
}

std::string BareParagraphs(const std::string& text)
{
    std::string html = "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\"></head><body>\r\n";
    for (size_t line = 0; line < text.size();) {
        // A last line without CR LF runs to the end of the text, and end + 2 then stops the loop.
        // Text that ends in CR LF gets no extra empty paragraph.
        size_t end = text.find("\r\n", line);
        if (end == std::string::npos)
            end = text.size();
        html += "<p>" + HtmlEscape(std::string_view(text).substr(line, end - line)) + "\r\n";
        line = end + 2;
    }
    return html + "</body></html>";
}

} // namespace orrelin::bench
