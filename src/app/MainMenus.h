#pragma once
// What the main window keeps for the menus it fills from the active notebook: the icon menu of
// the node-icon button, the node-colour menus and their colour images, the list-extraction popup
// and its images, the date panel's column menu, the node-history lists of the Back and Forward
// drop-downs and of 表示 > 移動, the tool bars' band popup and the attachment list's menu. A child of the window (Qt deletes
// it with the window).

#include "myVCL/ui/Mru.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/ui/ActionBars.h"
#include "platform/vcl/ui/Menus.h"

#include <QObject>

#include <array>

namespace orrelin {

class T_MainMenus : public QObject {
public:
    static constexpr int kNodeColorCount = 16;
    static constexpr int kIconItemCount = 8;

    explicit T_MainMenus(QObject* window) : QObject(window) {}

    vcl::TPopupMenu Icon;        // pmnIcon
    vcl::TPopupMenu Node;        // pmnNode
    vcl::TPopupMenu Tree;        // pmnTree, holding pmnTreeColor
    vcl::TPopupMenu ListEx;      // pmnListEx
    vcl::TPopupMenu DatePanel;   // pmnDatePanel
    vcl::TPopupMenu Prev;        // pmnPrev
    vcl::TPopupMenu Next;        // pmnNext
    vcl::TPopupMenu Band;        // pmnMenu
    vcl::TPopupMenu Attach;      // pmnAttach, the attachment list's menu
    vcl::TMenuItem* TreeColor = nullptr;
    std::array<vcl::TMenuItem*, kIconItemCount> IconItems{};
    std::array<vcl::TMenuItem*, kNodeColorCount> NodeItems{};
    std::array<vcl::TMenuItem*, kNodeColorCount> TreeItems{};
    // imlColor, and imlListEx: the menu images with the node icons of the active notebook at 9 on.
    vcl::TCustomImageList ColorImages;
    vcl::TCustomImageList ListExImages;
    // The icon menu's images as it last opened: the menu images, or a copy of the notebook's own
    // icons (a copy, so that closing the notebook leaves the menu nothing dangling).
    vcl::TCustomImageList IconImages;

    T_MenuMru PrevMru{&Prev.Items()};
    T_MenuMru NextMru{&Next.Items()};
};

} // namespace orrelin
