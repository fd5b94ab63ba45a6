/*
 * Checks the favourites tree: its XML file format, searching, copying and moving, the exchange
 * with tree-view nodes, and the two folders found by fixed titles. Most tests write a file or
 * build a tree, run one operation and compare the outcome as the text made by Describe, or byte
 * for byte where the file itself matters. Titles and file names are Shift_JIS bytes in memory and
 * on disk, so Japanese literals go through _sj. Items are addressed by index, which follows the
 * order in which they were added.
 */
#include "myVCL/Favo.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "platform/win/Files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace orrelin;
using namespace win::literals;

namespace {

// Folders as "title{...}", documents as "title=file", separated by ";".
std::string Describe(const T_FavoNode& folder)
{
    // Goes one call deeper for each folder level, so it suits small trees only; the test with deep
    // nesting walks its tree in a loop instead.
    std::string s;
    for (int i = 0; i < folder.GetCount(); ++i) {
        const T_FavoItem* item = folder.GetItem(i);
        // An item is either a folder or a document, so whatever fails this cast can be treated as
        // a T_FavoDoc below.
        if (const auto* sub = dynamic_cast<const T_FavoNode*>(item))
            s += sub->Title + "{" + Describe(*sub) + "}";
        else
            s += item->Title + "=" + static_cast<const T_FavoDoc*>(item)->FileName;
        s += ";";
    }
    return s;
}

// Covers the awkward cases: a title that already contains the text "&lt;" along with quotes and
// angle brackets, Japanese text, a folder inside a folder, and a document without a file. At the
// top level index 0 is the document with the special characters, 1 is Work and 2 is last.
T_FavoTreeEx SampleFavoTree()
{
    T_FavoTreeEx tree;
    tree.AddDoc("&lt; A&B \"q\" <x>", "/n/a&b.qon");
    const int f = tree.AddFolder("Work");
    auto* work = static_cast<T_FavoNode*>(tree.GetItem(f));
    work->AddDoc("日報"_sj, "/n/日報.qon"_sj);
    auto* inner = static_cast<T_FavoNode*>(work->GetItem(work->AddFolder("Inner")));
    inner->AddDoc("deep", "");
    tree.AddDoc("last", "/n/last.qon");
    return tree;
}

} // namespace

TEST(Favo, FileFormatAndRoundTrip)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/Orrelin.fav";
    T_FavoTreeEx tree = SampleFavoTree();
    tree.SaveToFile(file);
    // The exact bytes are the contract: CRLF line ends, no indentation, an empty line after each
    // closing node tag but not after the root, and an empty file attribute written out. The "&lt;"
    // in the title becomes "&amp;lt;", so that reading gives back the same text and not "<".
    EXPECT_EQ(win::ReadFileBytes(file),
              "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Favo>\r\n"
              "<doc title=\"&amp;lt; A&amp;B &quot;q&quot; &lt;x&gt;\" file=\"/n/a&amp;b.qon\" />\r\n"
              "<node title=\"Work\">\r\n"
              "<doc title=\"" + "日報"_sj + "\" file=\"" + "/n/日報.qon"_sj + "\" />\r\n"
              "<node title=\"Inner\">\r\n"
              "<doc title=\"deep\" file=\"\" />\r\n"
              "</node>\r\n\r\n"
              "</node>\r\n\r\n"
              "<doc title=\"last\" file=\"/n/last.qon\" />\r\n"
              "</Favo>\r\n");

    T_FavoTreeEx back;
    // Set beforehand, so that the check below shows that loading clears it.
    back.Modified = true;
    back.LoadFromFile(file);
    EXPECT_EQ(Describe(back), Describe(tree));
    EXPECT_FALSE(back.Modified);
    EXPECT_EQ(back.FileName, file);

    back.SaveToFile(file + "2");
    // Saving what was loaded gives the same bytes, so a load and save cycle does not alter a file.
    EXPECT_EQ(win::ReadFileBytes(file + "2"), win::ReadFileBytes(file));
}

TEST(Favo, ReaderSkipsUnknownAndUntitled)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/x.fav";
    // A folder whose title is missing or empty is dropped together with its contents, so neither
    // "hidden" document may turn up at the top level. A document needs a title but no file: the
    // last one is kept with an empty file name.
    win::WriteFileAtomic(file,
                         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Favo>\r\n"
                         "<other title=\"o\" />\r\n"
                         "<node><doc title=\"hidden\" file=\"h\" /></node>\r\n"
                         "<node title=\"\"><doc title=\"hidden2\" file=\"h\" /></node>\r\n"
                         "<doc file=\"no title\" />\r\n"
                         "<doc title=\"kept\" />\r\n"
                         "</Favo>\r\n");
    T_FavoTree tree;
    tree.LoadFromFile(file);
    EXPECT_EQ(Describe(tree), "kept=;");

    // A missing file is no error: the load does not throw, but the earlier "kept" is gone.
    tree.LoadFromFile(dir.path().toStdString() + "/missing.fav");
    EXPECT_EQ(tree.GetCount(), 0);
}

// Attributes are read as name=value lines, whose names match ignoring ASCII case; the first
// line of a name wins. Element names match exactly.
TEST(Favo, AttributeNamesMatchIgnoringCase)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/x.fav";
    // File and file are two different names to XML, so one element may carry both. They match the
    // same name here, and the first, /2.qon, is taken. The element Doc is skipped because of its
    // capital.
    win::WriteFileAtomic(file,
                         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Favo>\r\n"
                         "<node TITLE=\"Folder\"><doc Title=\"one\" FILE=\"/1.qon\" /></node>\r\n"
                         "<doc tItLe=\"two\" File=\"/2.qon\" file=\"/later.qon\" />\r\n"
                         "<Doc title=\"not a doc\" file=\"/x.qon\" />\r\n"
                         "</Favo>\r\n");
    T_FavoTree tree;
    tree.LoadFromFile(file);
    EXPECT_EQ(Describe(tree), "Folder{one=/1.qon;};two=/2.qon;");
}

// The favourites unescape only their own four references; any other stays as it stands, "&"
// included, where the other XML files of the program drop the "&" of an unknown reference.
TEST(Favo, ReaderKeepsReferencesItDoesNotKnow)
{
    struct Case {
        const char* inFile;
        std::string read;
    };
    // inFile is UTF-8 and is converted before it is written; read is what the tree must hold, in
    // Shift_JIS. The second byte of both 表 and 能 in that encoding is the code of a backslash, so
    // the last case also shows that such bytes come through whole.
    const Case cases[] = {
        {"a&apos;b &#65;", "a&apos;b &#65;"},
        {"&unknown;", "&unknown;"},
        {"&lt;x&gt; &quot;q&quot; &amp;", "<x> \"q\" &"},
        {"&amp;lt;", "&lt;"},  // "&amp;" goes last, so its result is not read again
        {"表&amp;能&#x41;", "表&能&#x41;"_sj},
    };
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/x.fav";
    for (const Case& c : cases) {
        const std::string title = win::Utf8ToSjis(c.inFile);
        // The same text goes into both attributes, so one comparison covers the title and the file
        // name.
        win::WriteFileAtomic(file, "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Favo>\r\n<doc title=\"" + title +
                                       "\" file=\"" + title + "\" />\r\n</Favo>\r\n");
        T_FavoTree tree;
        tree.LoadFromFile(file);
        EXPECT_EQ(Describe(tree), c.read + "=" + c.read + ";") << c.inFile;
    }
}

TEST(Favo, WrongRootLeavesTheTreeEmpty)
{
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/x.fav";
    T_FavoTree tree;
    // In turn: a different root element, no root element at all, and a doc element that is never
    // closed.
    for (const char* text : {"<?xml version=\"1.0\"?>\r\n<TabGroupList/>\r\n", "<?xml version=\"1.0\"?>\r\n",
                             "<Favo><doc title=\"a\"></Favo>"}) {
        // Added anew on each pass, so a count of 0 proves that the failed load emptied the tree
        // and did not merely add nothing.
        tree.AddDoc("stale", "");
        win::WriteFileAtomic(file, text);
        EXPECT_THROW(tree.LoadFromFile(file), vcl::Exception) << text;
        EXPECT_EQ(tree.GetCount(), 0) << text;
    }
    tree.AddDoc("stale", "");
    win::WriteFileAtomic(file, "<?xml version=\"1.0\"?>\r\n<Favo/>\r\n");
    try {
        win::WriteFileAtomic(file, "<?xml version=\"1.0\"?>\r\n<Other/>\r\n");
        tree.LoadFromFile(file);
        // Reached only if the load did not throw.
        FAIL();
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "ファイル内容が異常です。"_sj);
    }
}

TEST(Favo, Find)
{
    // The order is Top, the folder A, then the document a, whose title differs from the folder's
    // only in case.
    T_FavoTree tree;
    tree.AddDoc("Top", "t");
    auto* a = static_cast<T_FavoNode*>(tree.GetItem(tree.AddFolder("A")));
    a->AddDoc("inside", "i");
    a->AddFolder("Sub");
    tree.AddDoc("a", "doc named like the folder");

    // Titles match ignoring case, and kinds selects which items may be the result. It also steers
    // the descent: a recursive search enters folders only if kFolders is among the kinds, so
    // "inside" is found with both kinds but not with kDocuments alone.
    const struct { const char* title; int kinds; bool recursive; const char* expected; } cases[] = {
        {"top", T_FavoNode::kDocuments, false, "Top"},
        {"a", T_FavoNode::kDocuments, false, "a"},           // the folder A is not sought
        {"a", T_FavoNode::kFolders, false, "A"},
        {"a", T_FavoNode::kFolders | T_FavoNode::kDocuments, false, "A"},  // first in order
        {"inside", T_FavoNode::kDocuments, true, nullptr},   // folders are not entered
        {"inside", T_FavoNode::kFolders | T_FavoNode::kDocuments, true, "inside"},
        {"inside", T_FavoNode::kFolders | T_FavoNode::kDocuments, false, nullptr},
        {"SUB", T_FavoNode::kFolders, true, "Sub"},
        {"none", 3, true, nullptr},
    };
    for (const auto& c : cases) {
        const T_FavoItem* found = tree.Find(c.title, c.kinds, c.recursive);
        if (!c.expected)
            EXPECT_EQ(found, nullptr) << c.title;
        else
            EXPECT_TRUE(found && found->Title == c.expected) << c.title << " " << c.kinds;
    }
}

TEST(Favo, AssignAndMove)
{
    T_FavoTreeEx source = SampleFavoTree();
    // The source gets an index of its own, so that the check on the copy shows Assign carries the
    // image indexes over as well as the items.
    source.SetImageIndex(T_FavoTree::ikDocument, 5);
    T_FavoTree copy;
    // Has to be gone afterwards: Assign replaces the contents and does not append.
    copy.AddDoc("stale", "");
    copy.Assign(source);
    EXPECT_EQ(Describe(copy), Describe(source));
    EXPECT_EQ(copy.GetImageIndex(T_FavoTree::ikDocument), 5);

    // The second number is the item's final position: of three items the first goes to index 2,
    // which makes it the last.
    copy.Move(0, 2);
    EXPECT_EQ(copy.GetLast()->Title, "&lt; A&B \"q\" <x>");
    EXPECT_EQ(source.GetItem(0)->Title, "&lt; A&B \"q\" <x>");  // the copy is deep

    T_FavoDoc doc;
    doc.FileName = "kept";
    // Assigning across kinds copies what both have, the title, and leaves the document's own file
    // name alone.
    doc.Assign(*source.GetItem(1));  // a folder: only the title
    EXPECT_EQ(doc.Title, "Work");
    EXPECT_EQ(doc.FileName, "kept");
}

// A file of folders nested 100,000 deep loads, searches, saves, copies and goes without one
// stack frame per level.
TEST(Favo, DeeplyNestedFoldersNeedNoRecursion)
{
    constexpr int kDepth = 100000;
    // Built in exactly the form that SaveToFile writes, empty lines after the closing tags
    // included, so that the saved copy can be compared with it byte for byte.
    std::string xml = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<Favo>\r\n";
    for (int i = 0; i < kDepth; ++i)
        xml += "<node title=\"n\">\r\n";
    xml += "<doc title=\"deep\" file=\"/d.qon\" />\r\n";
    for (int i = 0; i < kDepth; ++i)
        xml += "</node>\r\n\r\n";
    xml += "</Favo>\r\n";
    QTemporaryDir dir;
    const std::string file = dir.path().toStdString() + "/deep.fav";
    win::WriteFileAtomic(file, xml);

    // Folders down to the document at the bottom, and the document.
    const auto depthOf = [](const T_FavoNode& top) {
        // The count includes the top itself, so 1 is taken off at the end. A top holding just one
        // document goes round the loop once and gives 0.
        int depth = 0;
        const T_FavoItem* item = &top;
        while (const auto* folder = dynamic_cast<const T_FavoNode*>(item)) {
            // Every level must hold exactly one item. Anything else gives -1 with an empty title,
            // which matches none of the expected pairs.
            if (folder->GetCount() != 1)
                return std::pair(-1, std::string());
            item = folder->GetItem(0);
            ++depth;
        }
        return std::pair(depth - 1, item->Title);
    };
    {
        // The trees live in this inner block, so freeing the deep nesting is part of the test too.
        T_FavoTree tree;
        tree.LoadFromFile(file);
        EXPECT_EQ(depthOf(tree), std::pair(kDepth, std::string("deep")));
        // The document lies below all the folders, so both kinds are needed for the search to get
        // there.
        const T_FavoItem* found = tree.Find("DEEP", T_FavoNode::kFolders | T_FavoNode::kDocuments, true);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(static_cast<const T_FavoDoc*>(found)->FileName, "/d.qon");

        tree.SaveToFile(file + "2");
        EXPECT_EQ(win::ReadFileBytes(file + "2"), xml);

        T_FavoTree copy;
        copy.Assign(tree);
        EXPECT_EQ(depthOf(copy), std::pair(kDepth, std::string("deep")));
        // This folder belongs to the tree about to be overwritten. Assign has to take over its
        // contents before the old ones go; the result is one level shallower, 99,999.
        auto* inner = static_cast<T_FavoNode*>(copy.GetItem(0));
        copy.Assign(*inner);  // from one of its own folders
        EXPECT_EQ(depthOf(copy), std::pair(kDepth - 1, std::string("deep")));
        T_FavoTree moved(std::move(copy));
        EXPECT_EQ(depthOf(moved), std::pair(kDepth - 1, std::string("deep")));
        // The target already holds a deep tree, which the move assignment has to let go of as it
        // takes the new one.
        moved = std::move(tree);
        EXPECT_EQ(depthOf(moved), std::pair(kDepth, std::string("deep")));
    }
}

TEST(Favo, TreeNodesRoundTrip)
{
    T_FavoTreeEx tree = SampleFavoTree();
    tree.SetImageIndex(T_FavoTree::ikFolder, 1);
    tree.SetImageIndex(T_FavoTree::ikOpenFolder, 2);
    tree.SetImageIndex(T_FavoTree::ikDocument, 3);

    vcl::TTreeNodes nodes;
    vcl::TTreeNode* root = nodes.AddChild(nullptr, "root");
    // With false the documents become nodes as well; with true, further down, only the folders do.
    tree.FillTreeNode(root, false);
    ASSERT_EQ(root->Count(), 3);
    EXPECT_EQ(root->Item(1)->Text(), "Work");
    EXPECT_EQ(root->Item(1)->ImageIndex(), 1);
    // A selected folder shows the open-folder image, while ImageIndex stays that of the closed
    // one.
    EXPECT_EQ(root->Item(1)->SelectedIndex(), 2);
    EXPECT_EQ(root->Item(0)->ImageIndex(), 3);
    // A document's node keeps its file name in a string list held by a shared pointer. any_cast on
    // a pointer gives null if Data holds any other type, which the next line catches.
    const auto* file = std::any_cast<std::shared_ptr<vcl::TStringList>>(&root->Item(0)->Data);
    ASSERT_NE(file, nullptr);
    // Text ends each line with CRLF, hence the line break after the single file name.
    EXPECT_EQ((*file)->Text(), "/n/a&b.qon\r\n");

    T_FavoTree back;
    // The nodes alone, texts and data, are enough to rebuild the whole tree.
    back.LoadFromTreeNode(root);
    EXPECT_EQ(Describe(back), Describe(tree));

    vcl::TTreeNodes folders;
    vcl::TTreeNode* top = folders.AddChild(nullptr, "top");
    tree.FillTreeNode(top, true);
    EXPECT_EQ(folders.Count(), 3);  // top, Work, Inner
    // In the folders-only form Data points at the tree's own folders and copies nothing, so it
    // holds good only as long as they exist. any_cast wants the exact stored type, so the tree
    // itself is stored as T_FavoNode* too.
    EXPECT_EQ(std::any_cast<T_FavoNode*>(top->Data), &tree);
    // Work is the first node here, since the document before it is left out, but it is still item
    // 1 of the tree.
    EXPECT_EQ(std::any_cast<T_FavoNode*>(top->Item(0)->Data), tree.GetItem(1));
}

TEST(Favo, TemplateAndInputSupportFolders)
{
    T_FavoTreeEx tree;
    EXPECT_EQ(tree.GetTemplateFolder(), nullptr);
    EXPECT_EQ(tree.GetInputSupportFolder(), nullptr);
    // Comes first and has the folder's title, so a search that did not ask for folders only would
    // return it.
    tree.AddDoc("テンプレート"_sj, "a document, not the folder");
    auto* templates = static_cast<T_FavoNode*>(tree.GetItem(tree.AddFolder("テンプレート"_sj)));
    EXPECT_EQ(tree.GetTemplateFolder(), templates);
    // The input support folder is sought inside the template folder, which is still empty here.
    EXPECT_EQ(tree.GetInputSupportFolder(), nullptr);
    auto* support = static_cast<T_FavoNode*>(templates->GetItem(templates->AddFolder("入力支援"_sj)));
    EXPECT_EQ(tree.GetInputSupportFolder(), support);
}
