// Where the windows of the program open on a screen whose work area ends short of the main
// window: the result list of a search, shown through the find dialog as a user lists hits,
// opens wholly inside the work area, centred over the main window the first time and moved
// back inside when the user left it partly off the area.
#include "app/MainWindowFixture.h"

#include "dialogs/FindList.h"
#include "dialogs/Search.h"
#include "myVCL/SysUtils.h"
#include "platform/win/Codepage932.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace orrelin;
using win::literals::operator""_sj;

class WindowPlacementTest : public testsupport::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        testsupport::TestNotebook book;
        book.Add(book.root, "apple", T_TreeNode::kDocTxt, "an apple\r\nanother apple\r\n");
        book.SaveTo(Path("book.qon"));
        OpenNotebook(Path("book.qon"));
    }
    // Lists every hit of "apple" in the notebook from the find dialog.
    TfrmFindList& ListHits()
    {
        prompter.AnswerDialog<TfrmSearch>([](TfrmSearch& d) {
            d.cmbFindStr->lineEdit()->setText(QStringLiteral("apple"));
            QTest::mouseClick(d.rdoTarget[2], Qt::LeftButton);
            QTest::mouseClick(d.btnList, Qt::LeftButton);
            return d.result();
        });
        Execute("acFindFirst");
        Settle();
        TfrmFindList& list = form.Pages()->FindList();
        EXPECT_TRUE(list.isVisible());
        EXPECT_EQ(list.Items().Count(), 3);
        return list;
    }
    static bool Inside(const QRect& r, const vcl::TRect& area)
    {
        return r.left() >= area.Left && r.top() >= area.Top && r.left() + r.width() <= area.Right
               && r.top() + r.height() <= area.Bottom;
    }
};

TEST_F(WindowPlacementTest, TheResultListOpensInsideTheWorkArea)
{
    // The main window reaches past the right and the bottom of the 1024 x 740 work area.
    form.setGeometry(500, 400, 800, 600);
    Settle();
    const vcl::TRect area = screen.WorkArea();
    const QRect main = form.frameGeometry();

    TfrmFindList& list = ListHits();
    QRect frame = list.frameGeometry();
    EXPECT_TRUE(Inside(frame, area)) << frame.x() << "," << frame.y();
    // Centred over the main window as far as the work area lets it be.
    const vcl::TPoint centred =
        CalcCenteredPos(vcl::Bounds(main.x(), main.y(), main.width(), main.height()), frame.width(), frame.height());
    EXPECT_EQ(frame.topLeft(), QPoint(centred.X, centred.Y));

    // The user drags it partly below and beside the work area and closes it; the next listing
    // brings it back inside, where the user had it as far as it fits.
    list.move(area.Right - 100, area.Bottom - 50);
    QTest::mouseClick(list.btnClose, Qt::LeftButton);
    Settle();
    ASSERT_FALSE(list.isVisible());
    ListHits();
    frame = list.frameGeometry();
    EXPECT_TRUE(Inside(frame, area)) << frame.x() << "," << frame.y();
    EXPECT_EQ(frame.bottomRight(), QPoint(area.Right - 1, area.Bottom - 1));
}

} // namespace
