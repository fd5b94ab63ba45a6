#include "grep/GrepSearch.h"

#include "GrepFixture.h"
#include "automation/bmRegExp.h"
#include "platform/win/Files.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orrelin::grep {
namespace {

using namespace win::literals;
using enum TGrepFindOption;
using grepfixture::ModelNode;
using grepfixture::NodePlan;
namespace fs = std::filesystem;

// Words the texts are made of; the searches look for some of them.
const std::vector<std::string>& Words()
{
    static const std::vector<std::string> words = {
        "apple", "Apple", "pie", "pineapple", "りんご"_sj, "ソース"_sj, "表示"_sj, "app", "APPLE", "day", "x", "\\", "ー"_sj,
    };
    return words;
}

std::string MakeText(unsigned seed, int words)
{
    std::string text;
    unsigned state = seed * 2654435761u + 1;
    for (int i = 0; i < words; ++i) {
        state = state * 1103515245u + 12345u;
        text += Words()[(state >> 8) % Words().size()];
        text += (state >> 20) % 7 == 0 ? "\r\n" : " ";
    }
    return text;
}

std::vector<NodePlan> MakeNodes(unsigned seed)
{
    return {
        {1, "りんごの木"_sj, true, MakeText(seed, 40)},
        {2, "apple tree", false, MakeText(seed + 1, 30)},
        {3, "深い葉"_sj, true, MakeText(seed + 2, 25)},
        {2, "ソース"_sj, false, MakeText(seed + 3, 35)},
        {1, "pie", true, MakeText(seed + 4, 20)},
    };
}

struct ModelFile {
    std::string path;
    std::vector<ModelNode> nodes;
};

// The hits the search must give, found by a search of the test's own over the model's texts.
struct Expected {
    std::string file, path, title, found;
    int64_t pos, len;
    std::string text;  // the whole node text the hit keeps for its preview
    friend bool operator==(const Expected&, const Expected&) = default;
};

std::ostream& operator<<(std::ostream& out, const Expected& e)
{
    return out << e.file << "?" << e.path << "\\" << e.title << "," << e.pos << "," << e.len;
}

bool IsLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

std::vector<size_t> CharStarts(std::string_view text)
{
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); i += IsLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() ? 2 : 1)
        starts.push_back(i);
    return starts;
}

char Fold(char c, bool fold) { return fold && c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// All hits of one term in `text`, at character starts, not overlapping, in order.
std::vector<std::pair<int64_t, int64_t>> ReferenceHits(std::string_view text, const std::string& term,
                                                       TGrepFindOptions options)
{
    std::vector<std::pair<int64_t, int64_t>> hits;
    const auto starts = CharStarts(text);
    const bool fold = !options.Contains(eFIND_CASE);
    size_t next = 0;
    if (options.Contains(eFIND_REGEXP)) {
        // The test's patterns are ASCII without alternation: leftmost-longest and leftmost-first agree.
        const std::regex re(term, fold ? std::regex::icase : std::regex::ECMAScript);
        for (size_t s : starts) {
            if (s < next)
                continue;
            std::match_results<std::string_view::const_iterator> m;
            if (std::regex_search(text.begin() + static_cast<ptrdiff_t>(s), text.end(), m, re,
                                  std::regex_constants::match_continuous) &&
                m.length(0) > 0) {
                hits.emplace_back(s, m.length(0));
                next = s + static_cast<size_t>(m.length(0));
            }
        }
        return hits;
    }
    for (size_t s : starts) {
        if (s < next || s + term.size() > text.size())
            continue;
        bool same = true;
        for (size_t k = 0; k < term.size() && same; ++k) {
            const bool single = !IsLead(static_cast<unsigned char>(text[s + k]));
            same = Fold(text[s + k], fold && single) == Fold(term[k], fold && single);
            if (!single && same && k + 1 < term.size()) {
                ++k;
                same = text[s + k] == term[k];
            }
        }
        const size_t end = s + term.size();
        if (same && (end == text.size() || std::binary_search(starts.begin(), starts.end(), end))) {
            hits.emplace_back(s, term.size());
            next = end;
        }
    }
    return hits;
}

// The hits of a run over the model, as the worker must find them.
std::vector<Expected> Reference(const std::vector<ModelFile>& files, const std::string& term, TGrepFindOptions options)
{
    std::vector<Expected> out;
    for (const ModelFile& file : files) {
        for (const ModelNode& node : file.nodes) {
            const auto nameHits = ReferenceHits(node.title, term, options);
            if (!nameHits.empty()) {
                out.push_back({file.path, node.path, node.title, NodeNameHitText(), nameHits[0].first, 0, node.text});
                if (options.Contains(eFIND_FILE))
                    break;
                if (options.Contains(eFIND_NODE))
                    continue;
            }
            if (options.Contains(eFIND_TITLE))
                continue;
            bool stopFile = false;
            for (const auto& [pos, len] : ReferenceHits(node.text, term, options)) {
                out.push_back({file.path, node.path, node.title, node.text.substr(static_cast<size_t>(pos), static_cast<size_t>(len)),
                               pos, len, node.text});
                if (options.Contains(eFIND_FILE))
                    stopFile = true;
                if (options.Contains(eFIND_FILE) || options.Contains(eFIND_NODE))
                    break;
            }
            if (stopFile)
                break;
        }
    }
    return out;
}

std::vector<Expected> Found(const std::vector<T_FindItem>& hits)
{
    std::vector<Expected> out;
    const T_FindItem* previous = nullptr;
    for (const T_FindItem& hit : hits) {
        if (previous && previous->FileName() == hit.FileName()) {
            EXPECT_EQ(previous->Node->File, hit.Node->File) << "the hits of one file share its record";
        }
        previous = &hit;
        out.push_back({hit.FileName(), hit.NodePath(), hit.NodeTitle(), hit.FoundText, hit.SelStart, hit.SelLength,
                       hit.NodeText()});
        EXPECT_EQ(hit.ShortFileName(), fs::path(hit.FileName()).filename().string());
        if (!hit.NameHit) {
            EXPECT_EQ(hit.NodeText().substr(static_cast<size_t>(hit.SelStart), static_cast<size_t>(hit.SelLength)),
                      hit.FoundText);
        }
    }
    return out;
}

// Reading files as another user for a while, so that a file of mode 0 cannot be read even when
// the tests run as the superuser (the file-system user id of this thread only).
class OtherUserScope {
public:
    OtherUserScope() : previous_(::geteuid() == 0 ? ::setfsuid(65534) : -1) {}
    ~OtherUserScope()
    {
        if (previous_ >= 0)
            ::setfsuid(static_cast<uid_t>(previous_));
    }

private:
    int previous_;
};

class GrepSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/grepsearch-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        root_ = name;
        ::chmod(root_.c_str(), 0755);
        // Plain and enciphered notebooks, Japanese titles, nested folders.
        Add("a.qon", 1, "");
        Add("b.qon", 2, "pw");
        Add("sub/c.qon", 3, "");
        Add("sub/深い/日本語.qon"_sj, 4, "pw");
        Add("sub/zz/e.qon", 5, "");
        Write("notes.txt", grepfixture::NotebookBytes(MakeNodes(6), ""));  // another mask
        Write(".hidden.qon", grepfixture::NotebookBytes(MakeNodes(7), ""));
        // A symbolic link back up: the walk must not loop or search a folder twice.
        fs::create_directory_symlink("..", Native("sub/loop"));
        fs::create_directory_symlink(root_, Native("sub/zz/again"));
        // A file nobody may read, and a damaged one (its hits before the damage count).
        Write("locked.qon", grepfixture::NotebookBytes(MakeNodes(8), ""));
        ::chmod(Native("locked.qon").c_str(), 0);
        std::vector<ModelNode> model;
        std::string damaged = grepfixture::NotebookBytes({{1, "ok", true, "apple before the damage"},
                                                          {1, "cut", true, MakeText(9, 40)}},
                                                         "", &model);
        damaged.resize(damaged.size() - 10);
        Write("sub/damaged.qon", damaged);
        model.pop_back();
        damagedModel_ = {Path("sub/damaged.qon"), model};
    }

    void TearDown() override { fs::remove_all(root_); }

    std::string Path(const std::string& relative) const { return root_ + "/" + relative; }
    std::string Native(const std::string& relative) const { return QFile::encodeName(win::SjisToQString(Path(relative))).toStdString(); }

    void Write(const std::string& relative, const std::string& bytes)
    {
        fs::create_directories(fs::path(Native(relative)).parent_path());
        std::ofstream(Native(relative), std::ios::binary) << bytes;
    }

    void Add(const std::string& relative, unsigned seed, const std::string& password)
    {
        std::vector<ModelNode> model;
        Write(relative, grepfixture::NotebookBytes(MakeNodes(seed), password, &model));
        files_.push_back({Path(relative), model});
    }

    // The model in the order the walk visits the files: a folder's files by name, then its
    // sub-folders by name.
    std::vector<ModelFile> WalkOrder(bool subFolders) const
    {
        std::vector<ModelFile> order;
        auto find = [&](const std::string& relative) {
            for (const ModelFile& f : files_)
                if (f.path == Path(relative))
                    order.push_back(f);
        };
        find("a.qon");
        find("b.qon");
        if (subFolders) {
            find("sub/c.qon");
            order.push_back(damagedModel_);
            find("sub/zz/e.qon");
            find("sub/深い/日本語.qon"_sj);  // sorts after "zz": names compare by their bytes
        }
        return order;
    }

    T_GrepRequest Request(const std::string& term, TGrepFindOptions options) const
    {
        T_GrepRequest request;
        request.Find.FindStr = term;
        request.Find.Folder = root_;
        request.Find.FileMask = "*.qon";
        request.Find.Options = options;
        request.File.DefaultPassword = "pw";
        return request;
    }

    std::string root_;
    std::vector<ModelFile> files_;
    ModelFile damagedModel_;
};

TEST_F(GrepSearchTest, HitsEqualAReferenceSearchForEveryKindOfTerm)
{
    struct Case {
        std::string term;
        TGrepFindOptions options;
    };
    const Case cases[] = {
        {"apple", {}},
        {"apple", {eFIND_CASE}},
        {"APPLE", {}},
        {"りんご"_sj, {}},
        {"ソース"_sj, {}},
        {"\\", {}},
        {"ー"_sj, {}},
        {"ap+le", {eFIND_REGEXP}},
        {"[a-z]+ple", {eFIND_REGEXP, eFIND_CASE}},
        {"pie", {eFIND_TITLE}},
        {"apple", {eFIND_NODE}},
        {"りんご"_sj, {eFIND_FILE}},
        {"pie", {eFIND_FILE, eFIND_REGEXP}},
    };
    for (const bool subFolders : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.term + (subFolders ? " with sub-folders" : ""));
            TGrepFindOptions options = c.options;
            if (subFolders)
                options.Include(eFIND_SUBDIR);
            for (const int threads : {1, 4}) {
                T_GrepSearch search(Request(c.term, options), threads);
                std::vector<std::string> told;
                search.OnHit = [&](const T_FindItem& hit) { told.push_back(hit.FileName()); };
                {
                    OtherUserScope otherUser;
                    ASSERT_TRUE(search.Run());
                }
                const auto expected = Reference(WalkOrder(subFolders), c.term, options);
                EXPECT_FALSE(expected.empty());
                EXPECT_EQ(Found(search.Hits()), expected) << threads << " threads";
                EXPECT_EQ(told.size(), search.Hits().size());
            }
        }
    }
}

TEST_F(GrepSearchTest, UnreadableAndDamagedFilesAreCountedAndListed)
{
    T_GrepSearch search(Request("apple", {eFIND_SUBDIR}), 1);
    {
        OtherUserScope otherUser;
        ASSERT_TRUE(search.Run());
    }
    std::vector<std::string> skipped;
    for (const T_SkippedFile& file : search.Skipped()) {
        skipped.push_back(file.FileName);
        EXPECT_FALSE(file.Message.empty()) << file.FileName;
    }
    EXPECT_EQ(skipped, (std::vector<std::string>{Path("locked.qon"), Path("sub/damaged.qon")}));
    EXPECT_EQ(search.FilesRead(), 5);
}

TEST_F(GrepSearchTest, PasswordsAreAskedOnceEachAndSkipAllEndsTheQuestions)
{
    auto request = Request("apple", {eFIND_SUBDIR});
    request.File.DefaultPassword.clear();
    T_GrepSearch search(request, 4);
    int asked = 0;
    search.OnPassword = [&](T_QonFile&, const std::string&, bool& skipAll, std::string& password, const std::string&) {
        ++asked;
        skipAll = true;
        password.clear();
    };
    OtherUserScope otherUser;
    ASSERT_TRUE(search.Run());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(search.FileData().SkipPassword);
    int passwordSkips = 0;
    for (const T_SkippedFile& file : search.Skipped())
        passwordSkips += file.FileName.ends_with(".qon") && file.FileName != Path("locked.qon") &&
                         file.FileName != Path("sub/damaged.qon");
    EXPECT_EQ(passwordSkips, 2);
}

TEST_F(GrepSearchTest, MasksChooseTheFiles)
{
    struct Case {
        std::string mask;
        std::vector<std::string> files;
    };
    const Case cases[] = {
        {"*.qon", {"a.qon", "b.qon"}},
        {"*.QON", {"a.qon", "b.qon"}},
        {"*.txt;a*", {"a.qon", "notes.txt"}},
        {"*.txt,b.qon", {"b.qon", "notes.txt"}},
    };
    for (const Case& c : cases) {
        auto request = Request("pie", {eFIND_TITLE});
        request.Find.FileMask = c.mask;
        T_GrepSearch search(request, 1);
        {
            OtherUserScope otherUser;
            ASSERT_TRUE(search.Run());
        }
        std::vector<std::string> files;
        for (const T_FindItem& hit : search.Hits())
            files.push_back(hit.ShortFileName());
        EXPECT_EQ(files, c.files) << c.mask;
    }
}

TEST_F(GrepSearchTest, AMalformedExpressionIsReportedOnceBeforeAnythingIsRead)
{
    T_GrepSearch search(Request("(apple", {eFIND_REGEXP, eFIND_SUBDIR}), 4);
    int files = 0;
    search.OnFile = [&](const std::string&) { ++files; };
    EXPECT_THROW(search.Prepare(), ERegExpParser);
    EXPECT_EQ(files, 0);
}

TEST_F(GrepSearchTest, ACancelledRunEndsAndKeepsItsHits)
{
    for (const int threads : {1, 4}) {
        T_GrepSearch search(Request("apple", {eFIND_SUBDIR}), threads);
        size_t seen = 0;
        search.OnHit = [&](const T_FindItem&) {
            if (++seen == 3)
                search.Cancel();
        };
        EXPECT_FALSE(search.Run());
        EXPECT_GE(search.Hits().size(), 3u);
        // One reading thread stops at once; several may have read every file before the cancel.
        if (threads == 1) {
            EXPECT_LT(search.Hits().size(), Reference(WalkOrder(true), "apple", {eFIND_SUBDIR}).size());
        }
    }
    T_GrepSearch before(Request("apple", {eFIND_SUBDIR}), 1);
    before.Cancel();
    EXPECT_FALSE(before.Run());
    EXPECT_TRUE(before.Hits().empty());
}

std::shared_ptr<const T_HitNode> NodeWithText(const std::string& text)
{
    return std::make_shared<const T_HitNode>(T_HitNode{nullptr, "", "", text});
}

TEST(HitLinesTest, SeveralLinesShowTheHitInItsLineAndTheLinesAfterIt)
{
    struct Case {
        const char* what;
        std::string text;
        std::string found;  // the hit: its first occurrence in the text
        int count;
        std::string shown;
    };
    const std::vector<Case> cases = {
        {"one line: the found text", "x\r\nan apple\r\ny", "apple", 1, "apple"},
        {"the hit's line from its start, then the next lines", "x\r\nan apple\r\ny\r\nz\r\nw", "apple", 3,
         "an apple\ny\nz"},
        {"a long line shows eight characters before the hit", "0123456789abcdef apple", "apple", 3, "9abcdef apple"},
        {"double-byte characters count as one each", "あいうえおかきくけこapple"_sj, "apple", 3,
         "うえおかきくけこapple"_sj},
        {"a hit in the last lines shows what there is", "a\r\nb apple", "apple", 3, "b apple"},
        {"a hit at the start of the text", "apple\r\n\r\nc", "apple", 3, "apple\n\nc"},
        {"line feeds alone and tabs", "x\n\tapple\nnext\n", "apple", 3, " apple\nnext\n"},
    };
    for (const Case& c : cases) {
        T_FindItem hit;
        hit.Node = NodeWithText(c.text);
        hit.SelStart = static_cast<int64_t>(c.text.find(c.found));
        hit.SelLength = static_cast<int64_t>(c.found.size());
        hit.FoundText = c.found;
        EXPECT_EQ(HitLines(hit, c.count), c.shown) << c.what;
    }
    T_FindItem name;
    name.NameHit = true;
    name.FoundText = NodeNameHitText();
    name.Node = NodeWithText("apple\r\npie");
    EXPECT_EQ(HitLines(name, 3), NodeNameHitText()) << "a name hit shows the found text alone";
}

} // namespace
} // namespace orrelin::grep
