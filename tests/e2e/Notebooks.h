#pragma once
// Small notebooks for the tests of the whole program, written by the notebook writer.

#include "pages/PageControlFixture.h"
#include "platform/win/Codepage932.h"

#include <QString>

#include <string>

namespace e2e {

using win::literals::operator""_sj;

// The text of the node 節B; the tests select 本文 in it, bytes 6 to 9 in code page 932.
inline std::string SectionBText() { return "メモの本文です\r\n二行目\r\n"_sj; }

// root( 第一章( 節A 節B ) 付録 ), every title after `tag`; 節B holds SectionBText.
inline void WriteNotebook(const QString& path, const std::string& tag = {})
{
    testsupport::NotebookFixture book;
    orrelin::T_TreeNode* chapter = book.Plain(tag + "第一章"_sj);
    book.Plain(tag + "節A"_sj, chapter);
    book.Plain(tag + "節B"_sj, chapter)->Body = SectionBText();
    book.Plain(tag + "付録"_sj);
    book.Save(win::QStringToSjis(path));
}

// The text of the node `title` as a reader finds it in the file; "(unreadable)" or "(missing)"
// otherwise.
inline std::string NodeTextOnDisk(const QString& path, const std::string& title)
{
    orrelin::T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;
    nodes.SetNodeFactory(orrelin::T_TreeNode::Factory(defaults));
    auto* root = static_cast<orrelin::T_TreeNode*>(nodes.AddChild(nullptr, ""));
    orrelin::T_NoteFile file;
    try {
        if (file.LoadFromFile(win::QStringToSjis(path), root, {}, false) != orrelin::kLoadOk)
            return "(unreadable)";
    } catch (const std::exception&) {
        return "(unreadable)";
    }
    for (vcl::TTreeNode* node = nodes.GetFirstNode(); node; node = node->GetNext())
        if (node->Text() == title)
            return static_cast<orrelin::T_TreeNode*>(node)->Body.Text();
    return "(missing)";
}

} // namespace e2e
