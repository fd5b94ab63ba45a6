/*
 * Checks how a text layout becomes a row of tool buttons and turns back into the same text. The
 * fixture registers actions in a manager and a linked list, marks one as a check action and one as
 * a drop-down action, and then fills a bar through SetLayout. Buttons() condenses the bar into
 * short strings for comparison, while GetLayout gives the text to compare with the input.
 */
#include "myVCL/ui/ToolButtonEx.h"

#include "platform/vcl/ui/Menus.h"

#include <QToolButton>

#include <gtest/gtest.h>

using namespace orrelin;

namespace {

class ToolButtonEx : public testing::Test {
protected:
    ToolButtonEx()
    {
        for (const char* name : {"acFileOpen", "acFileSave", "acRichBold", "acFindFirst"})
            manager.Add(name)->SetCaption(name);
        attach.Add("acAttachOpen");
        attach.Add("ACFILESAVE");  // a later action of an equal name is never found
        manager.LinkedActionLists.push_back(&attach);
        buttons.AddCheckAction(manager.Find("acRichBold"));
        buttons.AddDropDownAction(manager.Find("acFileOpen"), &folders);
    }

    // One line per button: the style letter and the action's name.
    std::vector<std::string> Buttons() const
    {
        std::vector<std::string> shown;
        for (int i = 0; i < bar.ButtonCount(); ++i) {
            const vcl::TToolButton* button = bar.Buttons(i);
            // Indexed by the numeric value of the button style, so the letters must stay in the
            // order of the style's enumerators.
            static const char styles[] = {'B', 'C', 'D', 'S', 'V'};
            std::string line(1, styles[static_cast<int>(button->Style())]);
            if (button->Action())
                line += " " + button->Action()->Name();
            shown.push_back(line);
        }
        return shown;
    }

    vcl::TActionManager manager;
    vcl::TActionList attach;
    vcl::TPopupMenu folders;
    T_ToolButtonEx buttons{&manager};
    // Members are destroyed in reverse order, so the bar goes first, before the actions and the
    // menu its buttons refer to.
    vcl::TToolBar bar;
};

} // namespace

TEST_F(ToolButtonEx, ALayoutGivesButtonsWithTheirStylesAndReadsBackTheSame)
{
    const std::string layout = "acFileOpen,acFileSave,,acRichBold,acAttachOpen";
    buttons.SetLayout(bar, layout);
    EXPECT_EQ(Buttons(), (std::vector<std::string>{"D acFileOpen", "B acFileSave", "S", "C acRichBold", "B acAttachOpen"}));
    EXPECT_EQ(bar.Buttons(0)->DropdownMenu(), &folders);
    EXPECT_EQ(bar.Buttons(1)->Action(), manager.Find("acFileSave"));  // the manager's, not the linked list's
    EXPECT_EQ(bar.Buttons(2)->Width(), 0);
    EXPECT_EQ(buttons.GetLayout(bar), layout);

    vcl::TToolBar copy;
    buttons.SetLayout(copy, buttons.GetLayout(bar));
    EXPECT_EQ(T_ToolButtonEx::GetToolBarLayout(copy), layout);

    bar.show();
    ASSERT_NE(bar.Buttons(0)->Widget(), nullptr);
    EXPECT_EQ(bar.Buttons(0)->Widget()->menu(), folders.Menu());
}

TEST_F(ToolButtonEx, LayoutEdgeCases)
{
    // An unknown name yields no button, while an empty field yields a separator: `,` holds two
    // empty fields and gives two, yet the empty string gives none. Names match in any case and are
    // read back as registered.
    const struct { const char* layout; std::vector<std::string> buttons; const char* readBack; } cases[] = {
        {"acFileOpen,acGone,acFileSave", {"D acFileOpen", "B acFileSave"}, "acFileOpen,acFileSave"},
        {"acFileSave,,,acFindFirst", {"B acFileSave", "S", "S", "B acFindFirst"}, "acFileSave,,,acFindFirst"},
        {"", {}, ""},
        {"ACFILESAVE,acrichbold", {"B acFileSave", "C acRichBold"}, "acFileSave,acRichBold"},
        {",", {"S", "S"}, ","},
    };
    for (const auto& c : cases) {
        buttons.SetLayout(bar, "acFindFirst,acFileSave");  // whatever was there goes
        buttons.SetLayout(bar, c.layout);
        EXPECT_EQ(Buttons(), c.buttons) << c.layout;
        EXPECT_EQ(buttons.GetLayout(bar), c.readBack) << c.layout;
    }
}

TEST_F(ToolButtonEx, ButtonsWithoutAnActionAndDividersReadAsEmptyFields)
{
    bar.AddButton()->SetAction(manager.Find("acFileSave"));
    bar.AddButton()->SetCaption("plain");
    bar.AddButton()->SetStyle(vcl::TToolButtonStyle::tbsDivider);
    vcl::TToolButton* separatorWithAction = bar.AddButton();
    separatorWithAction->SetAction(manager.Find("acFileOpen"));
    separatorWithAction->SetStyle(vcl::TToolButtonStyle::tbsSeparator);
    // Three commas part four fields. The last button has an action, but its separator style wins
    // and the field stays empty.
    EXPECT_EQ(buttons.GetLayout(bar), "acFileSave,,,");
}
