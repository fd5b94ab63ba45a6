#pragma once
// File-type association for the current user, the freedesktop way: the registry's extension and
// ProgID keys become a MIME type per extension (an XML package in $XDG_DATA_HOME/mime/packages,
// a glob "*.ext") and one desktop entry for the program in $XDG_DATA_HOME/applications that names
// those types; the desktop's default for each type is set with xdg-mime. What one association
// adds, its removal takes away again, and only when it belongs to this program.
//
// Extensions are code page 932 texts with their leading dot (".txt"). Only dots followed by
// ASCII letters and digits are taken: they become part of file names, XML and MIME type names.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <string_view>

namespace win {

class TFileAssociation {
public:
    // `program`: the full path of the program the association starts. `dataHome` and
    // `configHome`: the user's XDG folders; empty: from the environment ($XDG_DATA_HOME, else
    // ~/.local/share; $XDG_CONFIG_HOME, else ~/.config).
    explicit TFileAssociation(QString program, QString dataHome = {}, QString configHome = {});

    // "." followed by one or more ASCII letters or digits.
    static bool ValidExtension(std::string_view ext);
    // ".txt" -> "Txt": the extension without its dot, its first letter upper-cased.
    static std::string Stem(std::string_view ext);
    // ".txt" -> "application/x-orrelin-txt".
    static QString MimeType(std::string_view ext);

    // The extension's MIME package exists and this program's desktop entry (its Exec naming
    // this program) lists its type.
    bool IsAssociated(std::string_view ext) const;
    // Takes the association away when it is this program's: the MIME package, the type in the
    // desktop entry (the entry itself once it lists no type) and the default the program set for
    // it. An association of another program is left alone. False when nothing was removed.
    bool Remove(std::string_view ext);
    // Writes the MIME package and lists the type in the desktop entry (written when missing).
    // False for an invalid extension or a file that could not be written; nothing is half done
    // for that extension then.
    bool Write(std::string_view ext);
    // Tells the desktop: rebuilds the user's MIME database and makes this program the default
    // of every type written since the last notice. A tool that is not installed is passed over;
    // the files alone then hold the association. False when a tool was missing or failed.
    bool Notify();

    QString DesktopFile() const;
    QString PackageFile(std::string_view ext) const;
    // The program's icon beside the user's other application icons; written with the desktop
    // entry when IconPng holds a picture, and removed with it.
    QString IconFile() const;
    QString MimeAppsFile() const;

    // The program's icon as PNG bytes for the desktop entry; none: the entry names no icon.
    QByteArray IconPng;

    // Runs a tool with an argument vector (never a shell); false when it is not installed, did
    // not start or failed. The default looks it up in PATH and waits for it.
    std::function<bool(const QString& tool, const QStringList& args)> RunTool;

private:
    QStringList DesktopTypes() const;
    bool DesktopIsOurs() const;
    bool WriteDesktop(const QStringList& types) const;
    void DropDefault(const QString& type) const;

    QString program_;
    QString dataHome_;
    QString configHome_;
    QStringList written_;  // types to make the default at the next notice
};

} // namespace win
