#pragma once
// One node of a notebook. It is at the same time the item of the node tree: it derives from the
// tree node (title, image indexes, position) and carries the node's stored fields.

#include "platform/vcl/Graphics.h"
#include "platform/vcl/TreeNodes.h"
#include "storage/NodeBody.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orrelin {

// One attached file.
struct R_Attach {
    // Bits 0-11 of Number: the attachment number (1 to 4095). Bits 12-15 equal to this state:
    // the bytes are in the page's work file of that number, not (yet) in the notebook file.
    static constexpr int32_t kNumberMask = 0x0FFF;
    static constexpr int32_t kInWorkFile = 0x1000;
    static constexpr int32_t kStateMask = 0xF000;

    int32_t Flag = 0;         // state of the edit copy kept by the page
    std::string EditFile;     // copy handed to another program; empty when none
    int32_t EditFileAge = 0;  // file age of EditFile when handed out
    std::string FileName;     // display name (no folder)
    int32_t Number = 0;

    friend bool operator==(const R_Attach&, const R_Attach&) = default;
};
using T_AttachDynArray = std::vector<R_Attach>;

// The four dates ("yyyy/mm/dd" or empty) and the progress of a node.
struct R_NodeDate {
    enum { kCreated = 0, kUpdated = 1, kDue = 2, kCompleted = 3 };
    std::array<std::string, 4> Dates;
    int32_t Progress = 0;  // percent done

    friend bool operator==(const R_NodeDate&, const R_NodeDate&) = default;
};

// Where the node's editor stood; only SelStart and TopRow are stored in the file.
struct R_CaretData {
    int32_t TabState = 0;  // kept by the node tabs
    int32_t SelStart = 0;
    int32_t TopRow = 0;
    int32_t BrowserTop = 0;  // the browser pane's vertical scroll position, kept for this run only

    friend bool operator==(const R_CaretData&, const R_CaretData&) = default;
};

// What a new node takes from its tree.
struct T_NewNodeDefaults {
    std::string DefaultExt;
    int DefaultIcon = 2;         // icon number 0 to 11
    uint8_t DefaultDocType = 0;  // 0 rich text, 1 plain text
};

class T_TreeNode : public vcl::TTreeNode {
public:
    // Twelve icons for rich-text nodes (image indexes 0-11), the same twelve for plain text.
    static constexpr int kIconCount = 12;
    enum : uint8_t { kDocRtf = 0, kDocTxt = 1 };
    enum : uint8_t { kStateExpanded = 1, kStateFixedTab = 2, kStateSelected = 4 };
    enum : uint8_t { kMarkMarked = 1, kMarkChecked = 2 };

    // A new node with the tree's defaults, created and updated today.
    T_TreeNode(vcl::TTreeNodes* owner, const T_NewNodeDefaults& defaults);
    // The factory the node tree installs in its container; `defaults` must outlive it.
    static vcl::TTreeNodes::NodeFactory Factory(const T_NewNodeDefaults& defaults);

    T_AttachDynArray Attachments;  // always ordered by display name
    R_CaretData CaretData;
    uint8_t DocType = kDocRtf;
    int32_t FilterCount = 0;  // icon filter: matching children (see the node tree)
    bool FilterFlag = false;  // icon filter: matches further below
    vcl::TColor EditColor = vcl::clWindow;
    std::string Ext;          // text extension of a plain-text node
    vcl::TColor FontColor = vcl::clWindowText;
    int32_t KeepIndex = 0;    // tab index for reopening, -1 none
    uint8_t StateFlags = 0;   // kState... bits, stored
    std::vector<int32_t> LineMarks;
    R_NodeDate NodeDate;
    uint8_t Mark = 0;         // kMark... bits
    bool ReadOnly = false;
    int32_t ListIndex = 0;    // working values of the node list, not stored
    int32_t SortKey = 0;
    // Working values of the node search, not stored: where its words were found in the node's
    // plain text (-1 none) and the text found there; the node list selects it on a jump.
    int64_t HitPosition = -1;
    std::string HitText;
    T_NodeBody Body;

    int IconNumber() const { return ImageIndex() % kIconCount; }

    R_NodeDate* GetNodeDate() { return &NodeDate; }
    void SetLineMarks(const std::vector<int32_t>& marks) { LineMarks = marks; }
    // Mark := value; the overlay shows 0 for marked, 1 for checked, 2 for both, none otherwise.
    void SetMark(uint8_t value);

    void AddAttachment(std::string fileName, int32_t number);
    // Removes the attachment whose Number (state bits included) equals `number`; raises
    // std::out_of_range when there is none.
    void DeleteAttachment(int32_t number);
    void RenameAttachment(int index, std::string fileName);
    void MoveAttachmentsFrom(T_TreeNode& other);
    // By display name, ignoring case in the locale's collation.
    void SortAttachments();

    // The title from the first line of `text` (the body when empty; RTF read as its text):
    // at most 128 bytes, TABs made blanks, trailing blanks removed. The root keeps its title, and
    // so does a node whose first line is blank. True when the title changed.
    bool TitleFromText(std::string_view text = {});
    // The titles from level 1 down to the parent, joined by `separator` (0: "\"), trimmed; the
    // root's path is the separator alone.
    std::string GetParentPath(char separator) const;

    T_TreeNode* Parent() const { return static_cast<T_TreeNode*>(vcl::TTreeNode::Parent()); }
};

} // namespace orrelin
