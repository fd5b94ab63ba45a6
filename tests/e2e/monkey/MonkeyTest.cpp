// The random-input test: the real main window on a small notebook of each kind, driven by a few
// hundred actions drawn from fixed seeds (keys, clicks, drags in the tree and the editor, menu
// walks closed with Escape, a save every few dozen actions, each save read back). The program
// must live through all of them and every save must read back as the notebook it held.
//
// The same cases run longer from scripts/monkey, through the environment:
//   ORRELIN_MONKEY_SEED     the seed instead of the case's own
//   ORRELIN_MONKEY_ACTIONS  how many actions instead of the case's number
//   ORRELIN_MONKEY_REPLAY   a file of actions, one per line, run instead of drawn ones
//   ORRELIN_MONKEY_LIST     a file the drawn actions are written to before the run
//   ORRELIN_MONKEY_DONE     a file each action's line is appended to as it starts
//   ORRELIN_MONKEY_SHOT     a PNG file the screen is shown in after the run
//
// Commands that leave the program or start other programs are left out: their actions do
// nothing here, the desktop's opener and the programs of links are stand-ins that do nothing,
// and file dialogs are closed as soon as they open.
#include "monkey/MonkeyActions.h"
#include "monkey/MonkeyBooks.h"
#include "monkey/MonkeyDriver.h"
#include "monkey/MonkeyWindow.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using monkey::TBook;

struct Case {
    const char* name;
    TBook book;
    uint64_t seed;
    int actions;
};

// A few hundred actions per seed, a minute or so in all: what CI runs. scripts/monkey runs the
// same books longer, with other seeds.
const Case kCases[] = {
    {"plain", TBook::Plain, 1, 300},
    {"rich", TBook::Rich, 2, 300},
    {"pages", TBook::Pages, 3, 300},
    {"enciphered", TBook::Enciphered, 4, 150},
    // Not in CI: 10,000 nodes take a while to write and open.
    {"large", TBook::Large, 5, 0},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

uint64_t EnvNumber(const char* name, uint64_t fallback)
{
    const QByteArray value = qgetenv(name);
    bool ok = false;
    const qulonglong number = value.toULongLong(&ok);
    return ok ? number : fallback;
}

std::vector<monkey::TAction> ReadActions(const QString& path)
{
    std::vector<monkey::TAction> actions;
    std::ifstream in(QFile::encodeName(path).toStdString());
    for (std::string line; std::getline(in, line);)
        if (std::optional<monkey::TAction> action = monkey::ParseAction(line))
            actions.push_back(*action);
    return actions;
}

void WriteActions(const QString& path, const std::vector<monkey::TAction>& actions)
{
    std::ofstream out(QFile::encodeName(path).toStdString());
    for (const monkey::TAction& action : actions)
        out << monkey::FormatAction(action) << '\n';
}

class Monkey : public monkey::MonkeyWindowTest, public testing::WithParamInterface<Case> {};

TEST_P(Monkey, LivesThroughRandomInputAndEverySaveReadsBack)
{
    const Case& c = GetParam();
    const uint64_t seed = EnvNumber("ORRELIN_MONKEY_SEED", c.seed);
    const int count = static_cast<int>(EnvNumber("ORRELIN_MONKEY_ACTIONS", static_cast<uint64_t>(c.actions)));
    const QString replay = qEnvironmentVariable("ORRELIN_MONKEY_REPLAY");
    if (count == 0 && replay.isEmpty())
        GTEST_SKIP() << "runs from scripts/monkey only";
    const std::vector<monkey::TAction> actions = replay.isEmpty() ? monkey::GenerateActions(seed, count) : ReadActions(replay);
    if (const QString list = qEnvironmentVariable("ORRELIN_MONKEY_LIST"); !list.isEmpty())
        WriteActions(list, actions);

    ASSERT_NO_FATAL_FAILURE(StartWindow(c.book));

    monkey::TMonkeyDriver driver(*window, *input);
    driver.Password = monkey::kPassword;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> done(nullptr, &std::fclose);
    if (const QString path = qEnvironmentVariable("ORRELIN_MONKEY_DONE"); !path.isEmpty())
        done.reset(std::fopen(QFile::encodeName(path).constData(), "w"));
    std::vector<std::string> started;
    driver.OnAction = [&](size_t, const monkey::TAction& action) {
        started.push_back(monkey::FormatAction(action));
        if (done) {
            std::fprintf(done.get(), "%s\n", started.back().c_str());
            std::fflush(done.get());
        }
    };
    const std::string fault = driver.Run(actions);
    if (const QString shot = qEnvironmentVariable("ORRELIN_MONKEY_SHOT"); !shot.isEmpty())
        QGuiApplication::primaryScreen()->grabWindow(0).save(shot);

    std::string lastActions;
    for (size_t i = started.size() > 10 ? started.size() - 10 : 0; i < started.size(); ++i)
        lastActions += "\n  " + started[i];
    EXPECT_EQ(fault, "") << "seed " << seed << ", after action " << started.size() << "; the last actions:" << lastActions;
    EXPECT_EQ(started.size(), actions.size());
    EXPECT_TRUE(window->isVisible());
    const monkey::TMonkeyDriver::TSkipped& skipped = driver.SavesSkipped();
    std::printf("monkey: %zu actions, %d saves read back (not read: %d with a window open, %d untitled, %d "
                "prohibited, %d left modified), %d file dialogs closed\n",
                started.size(), driver.SavesChecked(), skipped.waiting, skipped.untitled, skipped.prohibited,
                skipped.unsaved, driver.FileDialogsClosed());
}

INSTANTIATE_TEST_SUITE_P(Books, Monkey, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
