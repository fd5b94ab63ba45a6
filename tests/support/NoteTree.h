#pragma once
// A notebook's tree of nodes without any widget, for the writers and converters that walk it.

#include "platform/vcl/TreeNodes.h"
#include "storage/TreeNode.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace testsupport {

struct NoteTree {
    orrelin::T_NewNodeDefaults defaults;
    vcl::TTreeNodes nodes;

    explicit NoteTree(uint8_t docType = orrelin::T_TreeNode::kDocRtf)
    {
        defaults.DefaultDocType = docType;
        nodes.SetNodeFactory(orrelin::T_TreeNode::Factory(defaults));
    }
    orrelin::T_TreeNode* Add(orrelin::T_TreeNode* parent, const std::string& title,
                             const std::string& body = {}, uint8_t docType = orrelin::T_TreeNode::kDocTxt)
    {
        auto* node = static_cast<orrelin::T_TreeNode*>(nodes.AddChild(parent, title));
        node->DocType = docType;
        node->Body = body;
        return node;
    }
    orrelin::T_TreeNode* First() const { return static_cast<orrelin::T_TreeNode*>(nodes.GetFirstNode()); }

    // One line per node in pre-order: two blanks per level, the title, "|" and the body with
    // CR LF shown as "/".
    std::string Outline() const
    {
        std::string out;
        for (vcl::TTreeNode* n = nodes.GetFirstNode(); n; n = n->GetNext()) {
            out.append(static_cast<size_t>(n->Level()) * 2, ' ');
            out += n->Text() + "|";
            for (size_t i = 0; i < static_cast<orrelin::T_TreeNode*>(n)->Body.Text().size(); ++i) {
                const std::string& body = static_cast<orrelin::T_TreeNode*>(n)->Body.Text();
                if (body.compare(i, 2, "\r\n") == 0) {
                    out += '/';
                    ++i;
                } else {
                    out += body[i];
                }
            }
            out += '\n';
        }
        return out;
    }
};

} // namespace testsupport
