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

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <filesystem>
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
    const std::string read = T_NotebookTrust::FileDigest(book);
    T_NotebookTrust trust(record);
    EXPECT_FALSE(trust.IsTrusted(book, read)) << "nothing is trusted before it is recorded";

    trust.Record(book, read);
    EXPECT_TRUE(trust.IsTrusted(book, read));
    EXPECT_TRUE(T_NotebookTrust(record).IsTrusted(book, read)) << "the record outlives the program";
    EXPECT_FALSE(trust.IsTrusted(Path("b.qon"), read)) << "another name is not trusted";
    // The record names the user's notebooks: it is the user's alone.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(record)) & 0x0077, QFile::Permissions());

    // Another program writes over the file, in place or by putting a received copy there.
    Spit(book, "written by another program");
    const std::string other = T_NotebookTrust::FileDigest(book);
    EXPECT_FALSE(trust.IsTrusted(book, other));
    trust.Allow(book, other);
    EXPECT_TRUE(trust.IsTrusted(book, other)) << "the user allowed it as it was read";

    trust.Withdraw(book);
    EXPECT_FALSE(trust.IsTrusted(book, other));
    EXPECT_FALSE(T_NotebookTrust(record).IsTrusted(book, other));
}

// Allowing trusts what the program read, and nothing another program wrote since: the user has
// not seen that.
TEST_F(NotebookTrustTest, AllowingTrustsWhatWasReadAndNothingWrittenSince)
{
    const std::string book = Path("a.qon");
    const std::string record = Path("Orrelin.trust");
    // A record left readable by every account, as an older program made it.
    Spit(record, "");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(record), QFile::Permissions(0x6644)));
    Spit(book, "what the user saw");
    const std::string read = T_NotebookTrust::FileDigest(book);
    Spit(book, "what another program wrote meanwhile");
    T_NotebookTrust trust(record);
    EXPECT_THROW(trust.Allow(book, read), vcl::Exception);
    EXPECT_FALSE(trust.IsTrusted(book, read));
    EXPECT_FALSE(trust.IsTrusted(book, T_NotebookTrust::FileDigest(book)));

    Spit(book, "what the user saw");
    trust.Allow(book, read);
    EXPECT_TRUE(trust.IsTrusted(book, read));
    EXPECT_EQ(QFile::permissions(QString::fromStdString(record)) & 0x0077, QFile::Permissions());
}

// A record that an older version left open to other accounts is the user's alone as soon as the
// program reads it (at the first open of a notebook after a start), not only once the program
// next writes it; what its owner may do stays.
TEST_F(NotebookTrustTest, ReadingTheRecordMakesItTheUsersAlone)
{
    namespace fs = std::filesystem;
    using fs::perms;
    const std::string book = Path("a.qon");
    const std::string record = Path("Orrelin.trust");
    Spit(book, "notebook");
    const std::string digest = T_NotebookTrust::FileDigest(book);
    struct Case {
        const char* what;
        perms before;
        perms after;
    };
    const perms ownerRw = perms::owner_read | perms::owner_write;
    const auto Octal = [](perms bits) { return QString::number(unsigned(bits), 8).toStdString(); };
    const Case cases[] = {
        {"readable by everyone, as older versions wrote it", ownerRw | perms::group_read | perms::others_read, ownerRw},
        {"writable by the group", ownerRw | perms::group_read | perms::group_write, ownerRw},
        {"open to all", perms::all, perms::owner_all},
        {"read-only to everyone", perms::owner_read | perms::group_read | perms::others_read, perms::owner_read},
        {"the user's alone already", ownerRw, ownerRw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(record);
        T_NotebookTrust(record).Record(book, digest);
        fs::permissions(record, c.before);
        EXPECT_TRUE(T_NotebookTrust(record).IsTrusted(book, digest));
        EXPECT_EQ(Octal(fs::status(record).permissions()), Octal(c.after));
    }
}

TEST_F(NotebookTrustTest, OnlyNamesTheRecordCanHoldAreTrusted)
{
    T_NotebookTrust trust(Path("Orrelin.trust"));
    for (const std::string& name : {Path("line\nbreak.qon"), Path("tab\tin name.qon")}) {
        SCOPED_TRACE(name);
        Spit(name, "notebook");
        const std::string digest = T_NotebookTrust::FileDigest(name);
        trust.Record(name, digest);
        EXPECT_EQ(trust.IsTrusted(name, digest), name.find('\n') == std::string::npos);
    }
    // A file that cannot be read cannot be allowed.
    EXPECT_THROW(trust.Allow(Path("missing.qon"), std::string()), vcl::Exception);
    EXPECT_FALSE(trust.IsTrusted(Path("missing.qon"), std::string()));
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

// The bar's button pressed after another program wrote a different notebook under the open
// one's name: the notebook the user never saw is not trusted, now or at the next open.
TEST_F(PageTrustTest, AllowingANotebookRewrittenSinceItWasOpenedTrustsNothing)
{
    testsupport::NotebookFixture received;
    received.Plain("sent");
    received.Save(Path("sent.qon"));
    TfraPage& page = Open(Path("sent.qon"));
    ASSERT_FALSE(page.Trusted);

    testsupport::NotebookFixture other;
    other.Plain("never seen");
    other.Save(Path("sent.qon"));
    EXPECT_THROW(page.AllowNotebook(), vcl::Exception);
    EXPECT_FALSE(page.Trusted);
    EXPECT_FALSE(Open(Path("sent.qon")).Trusted) << "the notebook the user never saw";
    // Opened again, it is what the user sees, and can be allowed.
    TfraPage& again = Open(Path("sent.qon"));
    again.AllowNotebook();
    EXPECT_TRUE(Open(Path("sent.qon")).Trusted);
}

} // namespace
