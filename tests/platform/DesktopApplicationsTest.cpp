/*
 * Tests how .desktop entries are read and how the programs that can open a file are found. The
 * cases follow the data: a locale becomes a list of keys, an entry's text becomes a
 * TDesktopApplication, its Exec line and a file name become an argument vector, and folders are
 * searched for entries matching a file's MIME types. Parsing and expansion are tested on strings
 * in memory, the folder search on real files below a temporary folder.
 */
#include "platform/win/DesktopApplications.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using win::TDesktopApplication;

TEST(DesktopApplications, LocaleKeysGoFromTheMostToTheLeastSpecific)
{
    struct Case {
        const char* locale;
        QStringList keys;
    };
    // The encoding never reaches a key, and the country ranks above the modifier:
    // sr_RS.UTF-8@latin gives both together, then the country alone, the modifier alone and the
    // bare language. C, POSIX and an empty locale give no keys, which leaves the plain Name to be
    // used.
    const Case cases[] = {
        {"ja_JP.UTF-8", {"ja_JP", "ja"}},
        {"sr_RS.UTF-8@latin", {"sr_RS@latin", "sr_RS", "sr@latin", "sr"}},
        {"de@euro", {"de@euro", "de"}},
        {"ja", {"ja"}},
        {"C.UTF-8", {}},
        {"POSIX", {}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::LocaleKeys(c.locale), c.keys) << c.locale;
}

TEST(DesktopApplications, AnEntryTakesTheNameOfTheUsersLanguage)
{
    // Several rules share this text. Spaces around the equals sign and at the end of a value are
    // dropped, an escaped semicolon stays inside its list item, and the empty item after the last
    // type disappears.
    const QByteArray text = "# comment\n"
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Editor\n"
                            "Name[ja]=エディタ\n"
                            "Name[ja_JP]=日本のエディタ\n"
                            "Name[sr@latin]=Urednik\n"
                            "Exec = ed %f \n"
                            "MimeType=text/plain;text/x-c\\;odd;;\n"
                            "NoDisplay=true\n"
                            "Terminal=false\n"
                            "[Desktop Action new]\n"
                            "Name=Another\n"
                            "Exec=other\n";
    struct Case {
        const char* locale;
        const char* name;
    };
    // ja_KR has no name of its own and falls back to ja. sr_RS@latin finds its name only at its
    // third key, sr@latin, and de_DE finds none and takes the plain Name.
    const Case cases[] = {
        {"ja_JP.UTF-8", "日本のエディタ"},
        {"ja_KR", "エディタ"},
        {"sr_RS@latin", "Urednik"},
        {"de_DE", "Editor"},
        {"C", "Editor"},
    };
    for (const Case& c : cases) {
        const std::optional<TDesktopApplication> app = win::ParseDesktopEntry(text, c.locale);
        ASSERT_TRUE(app) << c.locale;
        EXPECT_EQ(app->Name, QString::fromUtf8(c.name)) << c.locale;
    }
    // The loop has already asserted that this text parses under C, so the optional is dereferenced
    // without another check.
    const std::optional<TDesktopApplication> app = win::ParseDesktopEntry(text, "C");
    EXPECT_EQ(app->Exec, "ed %f");  // the action group below does not overwrite it
    EXPECT_EQ(app->MimeTypes, (QStringList{"text/plain", "text/x-c;odd"}));
    EXPECT_TRUE(app->NoDisplay);
    EXPECT_FALSE(app->Hidden);
    EXPECT_FALSE(app->Terminal);

    // Without a [Desktop Entry] group the result is no entry at all, not an entry with empty
    // fields.
    EXPECT_FALSE(win::ParseDesktopEntry("[Other]\nExec=ed\n", "C"));
}

// The file is opened by the vector alone: its name, whatever it holds, is one argument and is
// never read for field codes again.
TEST(DesktopApplications, ExecLinesExpandToOneArgumentVector)
{
    TDesktopApplication app;
    app.Name = "Ed";
    app.Icon = "ed-icon";
    app.File = "/apps/ed.desktop";
    // The space would split the name if the file were put in before the line is cut into
    // arguments, and a shell would act on the semicolon and the $(x).
    const QString file = "/tmp/a b;$(x).txt";
    struct Case {
        const char* exec;
        // nullopt means that the whole line is refused, so nothing can be started from it.
        std::optional<QStringList> args;
    };
    // %u and %U give the plain path, not a URL. %i becomes two arguments, while %c can sit inside
    // one. An argument made only of a dropped code such as %d vanishes, but a quoted empty string
    // remains as an empty argument.
    const Case cases[] = {
        {"ed %f", QStringList{"ed", file}},
        {"ed %F", QStringList{"ed", file}},
        {"ed %u", QStringList{"ed", file}},
        {"ed  --new-window\t%U", QStringList{"ed", "--new-window", file}},
        {"ed", QStringList{"ed", file}},  // no file code: the file comes last
        {"\"/opt/my ed/ed\" %f", QStringList{"/opt/my ed/ed", file}},
        {"ed --file=%f", QStringList{"ed", "--file=" + file}},
        {"ed %i %f", QStringList{"ed", "--icon", "ed-icon", file}},
        {"ed --title=%c %k %f", QStringList{"ed", "--title=Ed", "/apps/ed.desktop", file}},
        {"ed 100%% %f", QStringList{"ed", "100%", file}},
        {"ed %d %D %n %N %v %m %f", QStringList{"ed", file}},
        {"ed \"\" %f", QStringList{"ed", "", file}},
        {"ed \"a \\\"b\\\" \\\\ \\$HOME \\`x\\`\" %f", QStringList{"ed", "a \"b\" \\ $HOME `x`", file}},
        {"ed %x", std::nullopt},           // a code the rules do not know
        {"ed %", std::nullopt},            // a code cut short
        {"ed \"open %f", std::nullopt},    // a quote left open
        {"%f", std::nullopt},              // the file as the program
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::ExpandExec([&] { TDesktopApplication a = app; a.Exec = c.exec; return a; }(), file), c.args)
            << c.exec;

    // Without an icon, %i has to vanish whole, leaving neither a bare --icon nor an empty
    // argument. The %f in the file name would be replaced if the result were expanded a second
    // time.
    TDesktopApplication plain = app;
    plain.Icon.clear();
    plain.Exec = "ed %i %f";
    EXPECT_EQ(win::ExpandExec(plain, "/tmp/100%f.txt"), (QStringList{"ed", "/tmp/100%f.txt"}));
}

// The escapes of a string value come first, then the quoting of the Exec line.
TEST(DesktopApplications, ExecValuesAreUnescapedBeforeTheyAreSplit)
{
    // Between a and b the text holds four backslashes: the string escapes leave two, the quoting
    // one. The \s becomes a space before the split and stands outside quotes, so it separates
    // "one" from "two".
    const QByteArray text = "[Desktop Entry]\n"
                            "Exec=ed \"a\\\\\\\\b\" \"say \\\\\"hi\\\\\"\" one\\stwo %f\n";
    const std::optional<TDesktopApplication> app = win::ParseDesktopEntry(text, "C");
    ASSERT_TRUE(app);
    EXPECT_EQ(win::ExpandExec(*app, "/f"), (QStringList{"ed", "a\\b", "say \"hi\"", "one", "two", "/f"}));
}

TEST(DesktopApplications, FoldersFollowTheBaseDirectoryRules)
{
    const QString home = QDir::homePath();
    struct Case {
        const char* dataHome;
        const char* dataDirs;
        QStringList folders;
    };
    // An empty or relative data home falls back to ~/.local/share, and empty data dirs to the two
    // system folders. In "rel:/a::/a" the relative and the empty item are skipped and the repeated
    // /a counts once.
    const Case cases[] = {
        {"", "", {home + "/.local/share/applications", "/usr/local/share/applications", "/usr/share/applications"}},
        {"/h", "/a:/b/", {"/h/applications", "/a/applications", "/b/applications"}},
        {"relative", "rel:/a::/a", {home + "/.local/share/applications", "/a/applications"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::ApplicationFolders(c.dataHome, c.dataDirs), c.folders) << c.dataHome << " | " << c.dataDirs;
}

TEST(DesktopApplications, FileTypesIncludeTheTypesTheyDeriveFrom)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("main.c");
    QFile file(source);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("int main(void) { return 0; }\n");
    file.close();
    // The file's own type comes first and its parents follow, so a program that only lists
    // text/plain can still be offered for C source.
    const QStringList types = win::FileMimeTypes(source);
    EXPECT_EQ(types.value(0), "text/x-csrc");
    EXPECT_TRUE(types.contains("text/plain")) << types.join(' ').toStdString();
}

class DesktopFolders : public testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it. The file is closed on
    // return, so a search that follows sees the whole text.
    void Write(const QString& folder, const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(folder + "/applications/" + name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    static QByteArray Entry(const char* name, const char* types, const char* extra = "")
    {
        return QByteArray("[Desktop Entry]\nType=Application\nExec=true %f\nName=") + name + "\nMimeType=" + types +
               "\n" + extra;
    }
    // Name and id are joined so that one comparison shows which file won, under which id, and in
    // what order.
    QStringList Names(const QStringList& types)
    {
        QStringList names;
        for (const TDesktopApplication& app : win::ApplicationsFor(types, folders, "C"))
            names << app.Name + " " + app.Id;
        return names;
    }

    QTemporaryDir dir;
    // The order is the precedence, home before sys. The initialiser uses dir, which therefore has
    // to be declared first.
    QStringList folders{dir.filePath("home/applications"), dir.filePath("sys/applications")};
};

TEST_F(DesktopFolders, TheFirstFolderDecidesForAnIdAndHiddenEntriesAreLeftOut)
{
    Write("home", "zed.desktop", Entry("Zed", "text/plain;"));
    // The id is the path below the folder with slashes turned into dashes, so this file is
    // kde-viewer.desktop and wins over the sys file of that name.
    Write("home", "kde/viewer.desktop", Entry("Viewer (mine)", "text/plain"));
    // A hidden entry still claims its id: "Gone (system)" must not come up in its place.
    Write("home", "gone.desktop", Entry("Gone", "text/plain", "Hidden=true\n"));
    Write("home", "quiet.desktop", Entry("Quiet", "text/plain", "NoDisplay=true\n"));
    Write("home", "console.desktop", Entry("Console", "text/plain", "Terminal=true\n"));
    Write("home", "missing.desktop", Entry("Missing", "text/plain", "TryExec=/nonexistent/program\n"));
    Write("home", "link.desktop", "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\nMimeType=text/plain\n");
    Write("home", "image.desktop", Entry("Image", "image/png"));
    Write("home", "noexec.desktop", "[Desktop Entry]\nType=Application\nName=NoExec\nMimeType=text/plain\n");
    Write("sys", "kde-viewer.desktop", Entry("Viewer (system)", "text/plain"));
    Write("sys", "gone.desktop", Entry("Gone (system)", "text/plain"));
    // The type matches regardless of case, and TryExec names a program without a path.
    Write("sys", "Abc.desktop", Entry("Abc", "TEXT/PLAIN", "TryExec=true\n"));

    // No entry lists text/x-csrc, so these all match through text/plain. They come in order of
    // name, not of folder: Abc is first although it lies in sys.
    EXPECT_EQ(Names({"text/x-csrc", "text/plain"}),
              (QStringList{"Abc Abc.desktop", "Viewer (mine) kde-viewer.desktop", "Zed zed.desktop"}));
    EXPECT_EQ(Names({"image/png"}), QStringList{"Image image.desktop"});
    EXPECT_TRUE(Names({"application/pdf"}).isEmpty());
}

} // namespace
