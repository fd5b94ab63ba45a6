#pragma once
// A small command registry for the customisation dialogs: an action manager with two categories
// (one action without an image) and a linked list, each action with a coloured picture.

#include "platform/vcl/ImgList.h"
#include "platform/vcl/ui/Actions.h"
#include "platform/win/Codepage932.h"

#include <QPixmap>

#include <string>

namespace testsupport {

class CommandFixture {
public:
    CommandFixture()
    {
        for (QColor colour : {Qt::red, Qt::green, Qt::blue, Qt::yellow}) {
            QPixmap pixmap(16, 16);
            pixmap.fill(colour);
            images.Add(QIcon(pixmap));
        }
        manager.SetImages(&images);
        linked.SetImages(&images);
        Add(manager, "acEditCut", "切り取り(&T)", "編集(&E)", 0);
        Add(manager, "acEditCopy", "コピー(&C)", "編集(&E)", 1);
        Add(manager, "acEditPaste", "貼り付け(&P)", "編集(&E)", 2);
        Add(manager, "acEditPlain", "画像なし(&N)", "編集(&E)", -1);
        Add(manager, "acRichBold", "太字(&B)", "書式(&G)", 3);
        Add(linked, "acAttachOpen", "開く(&O)", "添付(&A)", 0);
        manager.LinkedActionLists = {&linked};
    }

    vcl::TAction& operator[](const char* name) const
    {
        vcl::TAction* action = manager.Find(name);
        return action ? *action : *linked.Find(name);
    }

    vcl::TCustomImageList images;
    vcl::TActionManager manager;
    vcl::TActionList linked;

private:
    static void Add(vcl::TActionList& list, const char* name, const char* caption, const char* category, int image)
    {
        vcl::TAction* action = list.Add(name);
        action->SetCaption(win::Utf8ToSjis(caption));
        action->SetCategory(win::Utf8ToSjis(category));
        action->SetImageIndex(image);
    }
};

} // namespace testsupport
