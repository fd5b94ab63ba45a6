/*
 * Tests how the program ties itself to file extensions on a Linux desktop and how it takes that
 * back. Write creates a MIME package for each extension and one shared desktop entry, Notify then
 * runs the desktop's tools to refresh the databases and set the defaults, and Remove undoes both
 * the files and the defaults. The fixture keeps the data and config folders below a temporary
 * folder and replaces the tool runner with a recorder, so the tests change no setting of the user
 * who runs them.
 */
#include "platform/win/FileAssociation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using win::TFileAssociation;

// A file that cannot be opened reads as empty text, so where the difference matters the tests ask
// QFile::exists as well.
QString ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Creates the parent folders and replaces what the file held before. A failed ASSERT leaves only
// this helper, not the calling test.
void WriteAll(const QString& fileName, const QString& text)
{
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Every file below the folder, relative to it, sorted.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    // Only files are listed, so empty folders left behind do not count. The iterator promises no
    // order, hence the sort.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

class FileAssociationTest : public testing::Test {
protected:
    QString Data() const { return dir.filePath(QStringLiteral("data")); }
    QString Config() const { return dir.filePath(QStringLiteral("config")); }
    TFileAssociation Make(const QString& program = QStringLiteral("/opt/orrelin/Orrelin"))
    {
        TFileAssociation association(program, Data(), Config());
        // The lambda holds the fixture's this pointer, so the association must not outlive the
        // test. It reads installed when a tool is run, not when the association is made.
        association.RunTool = [this](const QString& tool, const QStringList& args) {
            calls.push_back(tool + QLatin1Char(' ') + args.join(QLatin1Char(' ')));
            return installed;
        };
        return association;
    }

    QTemporaryDir dir;
    std::vector<QString> calls;
    // What each recorded tool call reports back; false plays a desktop without the tools.
    bool installed = true;
};

TEST(FileAssociation, OnlyADotWithAsciiLettersAndDigitsIsAnExtension)
{
    // The extension becomes part of file names, XML and entry lines, so slashes, quotes, angle
    // brackets, spaces and line breaks are refused, as is a second dot. In "\x83\x65" the second
    // byte is the letter e, so the refusal has to come from the first byte, which is not ASCII.
    const struct {
        std::string ext;
        bool valid;
    } cases[] = {
        {".txt", true},  {".TXT", true},     {".mp3", true},   {"txt", false},   {".", false},
        {"", false},     {"../x", false},    {".a/b", false},  {".a b", false},  {".a\"b", false},
        {".t<x", false}, {".\x83\x65", false}, {".tar.gz", false}, {".a\nb", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TFileAssociation::ValidExtension(c.ext), c.valid) << c.ext;
    EXPECT_EQ(TFileAssociation::Stem(".txt"), "Txt");
    EXPECT_EQ(TFileAssociation::Stem(".7z"), "7z");
    // The type is in lower case, so .TxT and .txt share one.
    EXPECT_EQ(TFileAssociation::MimeType(".TxT"), QStringLiteral("application/x-orrelin-txt"));
}

TEST_F(FileAssociationTest, WritingMakesThePackageAndTheDesktopEntryAndNoticeSetsTheDefault)
{
    // The space, the dollar and the quote make the Exec line need both layers of escaping: $
    // becomes \$ by the quoting and \\$ in the file.
    TFileAssociation association = Make(QStringLiteral("/opt/my apps/$Orrelin\"x"));
    EXPECT_FALSE(association.IsAssociated(".txt"));
    ASSERT_TRUE(association.Write(".txt"));
    ASSERT_TRUE(association.Write(".ABC"));

    const QString package = ReadAll(Data() + QStringLiteral("/mime/packages/orrelin-txt.xml"));
    EXPECT_TRUE(package.contains(QStringLiteral("<mime-type type=\"application/x-orrelin-txt\">"))) << package.toStdString();
    EXPECT_TRUE(package.contains(QStringLiteral("<glob pattern=\"*.txt\""))) << package.toStdString();
    EXPECT_TRUE(package.contains(QStringLiteral("<comment>Txtファイル</comment>"))) << package.toStdString();
    EXPECT_TRUE(ReadAll(Data() + QStringLiteral("/mime/packages/orrelin-abc.xml")).contains(QStringLiteral("*.abc")));

    const QString desktop = ReadAll(Data() + QStringLiteral("/applications/orrelin.desktop"));
    // Quoted, the reserved characters escaped, the backslashes escaped again for the string.
    EXPECT_TRUE(desktop.contains(QStringLiteral("Exec=\"/opt/my apps/\\\\$Orrelin\\\\\"x\" %f\n"))) << desktop.toStdString();
    // The second Write adds its type to the entry and keeps the first. The .ABC extension appears
    // in lower case.
    EXPECT_TRUE(desktop.contains(QStringLiteral("MimeType=application/x-orrelin-txt;application/x-orrelin-abc;\n")))
        << desktop.toStdString();
    EXPECT_TRUE(association.IsAssociated(".txt"));
    EXPECT_TRUE(association.IsAssociated(".abc"));

    EXPECT_TRUE(association.Notify());
    // The databases are refreshed once each before the defaults are set, which takes one call per
    // extension. The list is compared whole, so it also shows that Write runs no tool itself.
    const std::vector<QString> expected = {
        QStringLiteral("update-mime-database ") + Data() + QStringLiteral("/mime"),
        QStringLiteral("update-desktop-database ") + Data() + QStringLiteral("/applications"),
        QStringLiteral("xdg-mime default orrelin.desktop application/x-orrelin-txt"),
        QStringLiteral("xdg-mime default orrelin.desktop application/x-orrelin-abc"),
    };
    EXPECT_EQ(calls, expected);
}

TEST_F(FileAssociationTest, TheDesktopEntryShowsTheProgramsIconAndTakesItAlongWhenItGoes)
{
    TFileAssociation association = Make();
    // The icon has to be set before Write, which stores it. The bytes are copied as they are and
    // need not be a real picture; the length is 12, the byte 0x89 and eleven characters.
    association.IconPng = QByteArray("\x89PNG picture", 12);
    ASSERT_TRUE(association.Write(".txt"));
    QFile icon(association.IconFile());
    ASSERT_TRUE(icon.open(QIODevice::ReadOnly)) << association.IconFile().toStdString();
    EXPECT_EQ(icon.readAll(), association.IconPng);
    const QString desktop = ReadAll(association.DesktopFile());
    EXPECT_TRUE(desktop.contains(QStringLiteral("\nIcon=") + association.IconFile() + QStringLiteral("\n")))
        << desktop.toStdString();

    // .txt was the only extension, so its removal takes the desktop entry and the icon with it.
    EXPECT_TRUE(association.Remove(".txt"));
    EXPECT_FALSE(QFile::exists(association.IconFile()));
    EXPECT_TRUE(FilesBelow(Data()).isEmpty()) << FilesBelow(Data()).join(QLatin1Char(' ')).toStdString();
}

TEST_F(FileAssociationTest, WithoutTheToolsTheFilesAloneHoldTheAssociation)
{
    installed = false;
    TFileAssociation association = Make();
    ASSERT_TRUE(association.Write(".txt"));
    // The failure of the tools is reported but rolls nothing back: the files from Write stay, and
    // IsAssociated goes by them.
    EXPECT_FALSE(association.Notify());
    EXPECT_TRUE(association.IsAssociated(".txt"));
    EXPECT_TRUE(QFile::exists(association.DesktopFile()));
}

TEST_F(FileAssociationTest, InvalidExtensionsWriteNothing)
{
    TFileAssociation association = Make();
    for (const char* ext : {"../evil", ".a/b", ".x y", ".<t>"})
        EXPECT_FALSE(association.Write(ext)) << ext;
    // Looks below the whole temporary folder, not just the data folder, to catch a file that
    // "../evil" might have placed beside it.
    EXPECT_TRUE(FilesBelow(dir.path()).isEmpty());
}

TEST_F(FileAssociationTest, RemovalUndoesExactlyWhatWasAdded)
{
    const QString otherDefaults = QStringLiteral("[Default Applications]\ntext/plain=gedit.desktop;\n");
    WriteAll(Config() + QStringLiteral("/mimeapps.list"), otherDefaults);
    // The list includes mimeapps.list, so the comparison at the end shows both that no file was
    // left over and that the user's own file still exists.
    const QStringList before = FilesBelow(dir.path());

    TFileAssociation association = Make();
    ASSERT_TRUE(association.Write(".txt"));
    ASSERT_TRUE(association.Write(".abc"));
    // What xdg-mime default would have added, one line shared with another program.
    WriteAll(Config() + QStringLiteral("/mimeapps.list"),
             otherDefaults + QStringLiteral("application/x-orrelin-txt=orrelin.desktop;\n"
                                            "application/x-orrelin-abc=other.desktop;orrelin.desktop;\n"));

    EXPECT_TRUE(association.Remove(".txt"));
    EXPECT_FALSE(association.IsAssociated(".txt"));
    EXPECT_TRUE(association.IsAssociated(".abc"));
    EXPECT_FALSE(ReadAll(association.DesktopFile()).contains(QStringLiteral("x-orrelin-txt")));
    // Nothing is left to remove the second time, and Remove says so by returning false.
    EXPECT_FALSE(association.Remove(".txt"));

    EXPECT_TRUE(association.Remove(".abc"));
    EXPECT_EQ(FilesBelow(dir.path()), before);
    // The .txt line named only this program and is gone whole; from the shared .abc line only
    // orrelin.desktop is cut, and other.desktop stays. The text/plain default is unchanged.
    EXPECT_EQ(ReadAll(Config() + QStringLiteral("/mimeapps.list")),
              otherDefaults + QStringLiteral("application/x-orrelin-abc=other.desktop;\n"));
}

TEST_F(FileAssociationTest, AnotherCopyOfTheProgramKeepsItsAssociation)
{
    TFileAssociation other = Make(QStringLiteral("/usr/bin/Orrelin"));
    ASSERT_TRUE(other.Write(".txt"));
    const QString desktop = ReadAll(other.DesktopFile());

    // Both copies use the same folders and so the same desktop entry; they differ only in the
    // program path, which decides whose association it is.
    TFileAssociation association = Make(QStringLiteral("/home/u/Orrelin"));
    EXPECT_FALSE(association.IsAssociated(".txt"));
    EXPECT_FALSE(association.Remove(".txt"));
    // Even an extension nobody has claimed is refused, since adding it would change the other
    // copy's entry.
    EXPECT_FALSE(association.Write(".abc"));
    EXPECT_TRUE(other.IsAssociated(".txt"));
    EXPECT_EQ(ReadAll(other.DesktopFile()), desktop);
    // The refused Write must not leave a package behind without an entry that uses it.
    EXPECT_FALSE(QFile::exists(association.PackageFile(".abc")));
}

} // namespace
