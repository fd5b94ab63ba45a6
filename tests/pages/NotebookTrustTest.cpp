// Which notebooks the user trusts: the record beside the settings holds the content the program
// last wrote or the user allowed, so a file written over by another program, or sent by someone,
// is not trusted until the user allows it; the program's own saves keep the trust as it was.

#include "pages/NotebookTrust.h"
#include "pages/Page.h"
#include "platform/vcl/Screen.h"
#include "platform/vcl/ui/PageControl.h"
#include "platform/win/Codepage932.h"
#include "storage/IniFile.h"
#include "PageControlFixture.h"
#include "support/FileBytes.h"

#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

using namespace orrelin;

namespace {

using testsupport::Slurp;
using testsupport::Spit;

class NotebookTrustTest : public testing::Test {
protected:
    std::string Path(const std::string& name) const { return temp.filePath(QString::fromStdString(name)).toStdString(); }

    QTemporaryDir temp;
};

TEST_F(NotebookTrustTest, TheRecordHoldsTheContentNotTheName)
{
    const std::string book = Path("a.qon");
    const std::string record = Path("Orrelin.trust");
    Spit(book, "written by the program");
    T_NotebookTrust trust(record);
    EXPECT_FALSE(trust.IsTrusted(book)) << "nothing is trusted before it is recorded";

    trust.Record(book, T_NotebookTrust::FileDigest(book));
    EXPECT_TRUE(trust.IsTrusted(book));
    EXPECT_TRUE(T_NotebookTrust(record).IsTrusted(book)) << "the record outlives the program";
    EXPECT_FALSE(trust.IsTrusted(Path("b.qon"))) << "another name is not trusted";

    // Another program writes over the file, in place or by putting a received copy there.
    Spit(book, "written by another program");
    EXPECT_FALSE(trust.IsTrusted(book));
    trust.Allow(book);
    EXPECT_TRUE(trust.IsTrusted(book)) << "the user allowed it as it is now";

    trust.Withdraw(book);
    EXPECT_FALSE(trust.IsTrusted(book));
    EXPECT_FALSE(T_NotebookTrust(record).IsTrusted(book));
}

TEST_F(NotebookTrustTest, OnlyNamesTheRecordCanHoldAreTrusted)
{
    T_NotebookTrust trust(Path("Orrelin.trust"));
    for (const std::string& name : {Path("line\nbreak.qon"), Path("tab\tin name.qon")}) {
        SCOPED_TRACE(name);
        Spit(name, "notebook");
        trust.Record(name, T_NotebookTrust::FileDigest(name));
        EXPECT_EQ(trust.IsTrusted(name), name.find('\n') == std::string::npos);
    }
    // A file that cannot be read cannot be allowed.
    EXPECT_THROW(trust.Allow(Path("missing.qon")), vcl::Exception);
    EXPECT_FALSE(trust.IsTrusted(Path("missing.qon")));
}

// Pages of notebooks opened and saved with a settings file in the test's folder, so that the
// record lies beside it as it does for the program.
class PageTrustTest : public NotebookTrustTest {
protected:
    void SetUp() override
    {
        tabs.resize(800, 600);
        tabs.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    }

    TfraPage& NewPage()
    {
        auto* sheet = new vcl::TTabSheet;
        sheet->SetPageControl(&tabs);
        auto* page = new TfraPage(settings, sheet);
        (new QVBoxLayout(sheet))->addWidget(page);
        page->SetTempFolder(temp.path().toStdString());
        tabs.SetActivePageIndex(sheet->PageIndex());
        return *page;
    }
    // A notebook opened in a page of its own, as at the next start.
    TfraPage& Open(const std::string& path)
    {
        TfraPage& page = NewPage();
        page.FileName = path;
        EXPECT_TRUE(page.LoadFile(path));
        return page;
    }
    TfraPage& Made(const std::string& path)
    {
        TfraPage& page = NewPage();
        EXPECT_TRUE(page.LoadFile(std::string()));
        page.SaveFile(path, 0, std::string());
        return page;
    }

    vcl::TFixedScreen screen{1, {0, 0, 1920, 1040}, {0, 0, 1920, 1080}};
    vcl::TScreenScope screenScope{screen};
    T_IniFile settings{nullptr, Path("Orrelin.ini")};
    vcl::TPageControl tabs;
};

TEST_F(PageTrustTest, ANotebookMadeHereIsTrustedAndStaysSoThroughSaveAs)
{
    TfraPage& made = Made(Path("made.qon"));
    EXPECT_TRUE(made.Trusted) << "a new notebook";
    EXPECT_TRUE(Open(Path("made.qon")).Trusted) << "saved while trusted";

    made.SaveFile(Path("renamed.qon"), 0, std::string());
    EXPECT_TRUE(made.Trusted);
    EXPECT_TRUE(Open(Path("renamed.qon")).Trusted) << "saved as another name";
}

TEST_F(PageTrustTest, AFileWrittenOverByAnotherProgramIsNotTrustedUntilAllowed)
{
    Made(Path("own.qon"));
    // A received notebook, written by another program, put over the user's file name.
    testsupport::NotebookFixture received;
    received.Plain("sent");
    received.Save(Path("own.qon"));

    TfraPage& untrusted = Open(Path("own.qon"));
    EXPECT_FALSE(untrusted.Trusted);
    untrusted.SaveFile(std::string(), 0, std::string());
    EXPECT_FALSE(untrusted.Trusted);
    EXPECT_FALSE(Open(Path("own.qon")).Trusted) << "the user's save does not trust it";

    untrusted.AllowNotebook();
    EXPECT_TRUE(untrusted.Trusted);
    EXPECT_TRUE(Open(Path("own.qon")).Trusted) << "allowed";
    untrusted.SaveFile(std::string(), 0, std::string());
    EXPECT_TRUE(Open(Path("own.qon")).Trusted) << "allowed, then saved";

    untrusted.WithdrawTrust();
    EXPECT_FALSE(untrusted.Trusted);
    EXPECT_FALSE(Open(Path("own.qon")).Trusted) << "withdrawn";
}

} // namespace
