#include "myVCL/AquesTalk.h"

#include "platform/win/Codepage932.h"
#include "platform/win/Exception.h"

#include <QLibrary>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace orrelin {
namespace {

using namespace win::literals;

// The stand-in libraries lie beside this test program.
std::string Beside(const char* name)
{
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// Holds the stand-in loaded on its own, so that its call log outlives the wrapper's unloading.
struct FakeLibrary {
    explicit FakeLibrary(const std::string& path) : library(QString::fromStdString(path))
    {
        EXPECT_TRUE(library.load()) << path;
        auto logOf = reinterpret_cast<std::string* (*)()>(library.resolve("FakeAquesTalk_Log"));
        EXPECT_NE(logOf, nullptr);
        log = logOf ? logOf() : &empty;
        log->clear();
    }
    QLibrary library;
    std::string empty;
    std::string* log;
};

TEST(AquesTalk, WithoutTheLibraryFileItStaysInactiveAndCallsRaise)
{
    T_AquesTalk speech(Beside("no-such-speech-library.so"));
    speech.SetActive(true);
    EXPECT_FALSE(speech.GetActive());
    try {
        speech.Play("a", 100);
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "オープンされていません。"_sj);
    }
    EXPECT_THROW(speech.IsPlaying(), vcl::Exception);
    speech.SetActive(false);  // already off: nothing

    // A file that is no library: silently inactive as well.
    T_AquesTalk notALibrary("/proc/self/cmdline");
    notALibrary.SetActive(true);
    EXPECT_FALSE(notALibrary.GetActive());
}

TEST(AquesTalk, MakesOneInstanceAndReleasesItBeforeUnloading)
{
    FakeLibrary fake(Beside("libfake_aquestalk.so"));
    {
        T_AquesTalk speech(Beside("libfake_aquestalk.so"));
        EXPECT_EQ(*fake.log, "") << "nothing is loaded before activation";
        speech.SetActive(true);
        speech.SetActive(true);  // a second activation makes no second instance
        EXPECT_TRUE(speech.GetActive());
        speech.NotifyWindow = 5;
        EXPECT_EQ(speech.Play("yukkuri", 100), 0);
        EXPECT_TRUE(speech.IsPlaying());
        EXPECT_EQ(speech.Play("bad", 80), 104);
        EXPECT_EQ(speech.Play("", 100), 0);  // an empty text stops
        EXPECT_FALSE(speech.IsPlaying());
        speech.SetActive(false);
        EXPECT_FALSE(speech.GetActive());
        EXPECT_EQ(*fake.log, "Create;Play 77 yukkuri 100 5 0 0;IsPlay 77;Play 77 bad 80 5 0 0;Stop 77;IsPlay 77;"
                             "Release 77;");
        fake.log->clear();
        speech.SetActive(true);  // loaded again: the entry points are looked up anew
        speech.Stop();
    }
    EXPECT_EQ(*fake.log, "Create;Stop 77;Release 77;") << "destruction deactivates";
}

TEST(AquesTalk, AMissingEntryPointIsNamed)
{
    FakeLibrary fake(Beside("libfake_aquestalk_nostop.so"));
    T_AquesTalk speech(Beside("libfake_aquestalk_nostop.so"));
    speech.SetActive(true);
    ASSERT_TRUE(speech.GetActive());
    EXPECT_EQ(speech.Play("a", 100), 0);
    try {
        speech.Stop();
        FAIL() << "no exception";
    } catch (const vcl::Exception& e) {
        EXPECT_EQ(e.Message(), "DLL から関数アドレスを取得できません。\r\n関数名:AquesTalkDa_Stop"_sj);
    }
}

} // namespace
} // namespace orrelin
