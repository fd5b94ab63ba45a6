#pragma once
// The Windows font faces that settings, notebook files and RTF name, and the installed faces
// that show them. A Japanese face of Windows that is not installed would otherwise resolve to a
// Latin font with kana and kanji from a fallback, proportional where the Windows face was fixed
// pitch. Every place that turns a face name into a font asks here: both editors, the tree, the
// lists and the application font of the dialogs.

#include <QFont>
#include <QString>
#include <QStringList>

#include <string_view>

namespace vcl {

// What a Windows face looks like, as far as picking a stand-in goes.
struct TFaceKind {
    bool known = false;  // a Windows face this table knows
    bool fixedPitch = false;
    bool serif = false;
};

// The kind of the face named `face` (full-width and half-width letters, and case, alike).
TFaceKind WindowsFaceKind(const QString& face);

// The installed family that shows `face`: the face itself when it is installed, else the first
// installed stand-in of its kind; a face nobody knows is returned as it is, for the font system
// to match. `fixedPitch` asks for a fixed-pitch stand-in where the face is not known.
QString ResolveFontFamily(const QString& face, bool fixedPitch = false);
// A family that lays out in fixed pitch, for an editor that counts columns: `face` when it is
// installed and of fixed pitch, else the fixed-pitch stand-in of its kind, else the system's
// fixed font.
QString ResolveFixedPitchFamily(const QString& face);
// ResolveFontFamily for a face name in code page 932.
QString ResolveFontFamilySjis(std::string_view face, bool fixedPitch = false);

// The families for a text format: the resolved one, then the general family of its kind.
QStringList FontFamilies(std::string_view sjisFace, bool fixedPitch = false);

// A font of the face (code page 932) at `points`.
QFont WindowsFont(std::string_view sjisFace, double points, bool fixedPitch = false);
// The installed family that text set in the face (code page 932) is drawn with: the face itself
// when it is installed, else its stand-in or what the font system matched for it.
QString DrawnFamily(std::string_view sjisFace, bool fixedPitch = false);

// Makes every font named by a known Windows face resolve to its stand-in, wherever it is made,
// and gives the application the stand-in of the dialogs' face. Needs the application object.
void InstallFontFaces();

} // namespace vcl
