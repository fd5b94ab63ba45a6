// The help file the build makes beside the program: the help window finds its contents, its
// index and every page they name.
#include "platform/browser/ChmFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ProgramHelpFile, ListsItsPagesAndHoldsEachOne)
{
    if (!web::TChmLibrary::Load())
        GTEST_SKIP() << "the CHM library is not installed";
    const std::unique_ptr<web::TChmFile> file = web::TChmFile::Open(ORRELIN_HELP_FILE);
    ASSERT_NE(file, nullptr) << ORRELIN_HELP_FILE;
    const std::vector<std::string> titles = {"OrrelinⅢ ヘルプ", "ウィンドウ", "メニュー", "キー", "ファイル形式と制限"};
    const std::vector<web::THelpLink> contents = file->Contents();
    ASSERT_EQ(contents.size(), titles.size());
    for (size_t i = 0; i < titles.size(); ++i) {
        SCOPED_TRACE(titles[i]);
        EXPECT_EQ(contents[i].Name, titles[i]);
        const std::optional<std::string> page = file->Read(contents[i].Local);
        ASSERT_TRUE(page.has_value()) << contents[i].Local;
        EXPECT_NE(page->find("<h1>" + titles[i] + "</h1>"), std::string::npos);
    }
    EXPECT_EQ(file->Index().size(), titles.size());
}

} // namespace
