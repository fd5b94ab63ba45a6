#pragma once
// Notebooks for the grep tool's tests, written by the notebook program's own writer: a root
// "ルート" and the nodes given by level, with rich-text bodies made from plain text, optionally
// enciphered. The model keeps, for every node, what the reader must hand over, so that a test can
// search the same texts with a reference search of its own.

#include "platform/vcl/TreeNodes.h"
#include "platform/win/Codepage932.h"
#include "storage/AscCrypt.h"
#include "storage/Files.h"
#include "storage/TreeNode.h"

#include <cstdio>
#include <string>
#include <vector>

namespace grepfixture {

using namespace win::literals;

struct NodePlan {
    int level;          // 1 for a top-level node
    std::string title;  // code page 932
    bool plain;         // a plain-text node; otherwise rich text
    std::string text;   // the plain text (lines joined by CR LF)
};

// What the reader hands over for one node.
struct ModelNode {
    std::string title;
    std::string path;
    std::string text;
    bool plain;
};

// Rich text whose plain text is `text`: lines become \par, every byte above 0x7F an escape.
inline std::string RtfOf(std::string_view text)
{
    std::string rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fmodern\\fcharset128 Gothic;}}\\f0\\fs20 ";
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rtf += "\\par ";
            ++i;
        } else if (c == '\\' || c == '{' || c == '}') {
            rtf += '\\';
            rtf += static_cast<char>(c);
        } else if (c >= 0x80) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\'%02x", c);
            rtf += escape;
        } else {
            rtf += static_cast<char>(c);
        }
    }
    return rtf + "}";
}

// The notebook's bytes, and in `model` the nodes in file order (the root first).
inline std::string NotebookBytes(const std::vector<NodePlan>& nodes, const std::string& password,
                                 std::vector<ModelNode>* model = nullptr)
{
    orrelin::T_NewNodeDefaults defaults;
    vcl::TTreeNodes tree;
    tree.SetNodeFactory(orrelin::T_TreeNode::Factory(defaults));
    auto* root = static_cast<orrelin::T_TreeNode*>(tree.AddChild(nullptr, "ルート"_sj));
    if (model)
        model->push_back({"ルート"_sj, "", "", false});
    std::vector<orrelin::T_TreeNode*> parents{root};
    std::vector<std::string> names;
    for (const NodePlan& plan : nodes) {
        parents.resize(static_cast<size_t>(plan.level));
        names.resize(static_cast<size_t>(plan.level - 1));
        auto* node = static_cast<orrelin::T_TreeNode*>(tree.AddChild(parents.back(), plan.title));
        node->DocType = plan.plain ? orrelin::T_TreeNode::kDocTxt : orrelin::T_TreeNode::kDocRtf;
        node->Body = plan.plain ? plan.text : RtfOf(plan.text);
        std::string path;
        for (const std::string& name : names)
            path += "\\" + name;
        if (model)
            model->push_back({plan.title, path, plan.text, plan.plain});
        parents.push_back(node);
        names.push_back(plan.title);
    }
    orrelin::T_NoteFile file;
    if (!password.empty())
        file.Verifier = orrelin::PasswordHash(password);
    return file.WriteToBytes({}, "", "", root);
}

} // namespace grepfixture
