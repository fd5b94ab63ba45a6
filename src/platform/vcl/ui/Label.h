#pragma once
// The class library's label: shows its caption as it stands. Qt's label guesses from the text
// whether it is markup, and a caption holding '<' (a file or node name, "<通常は省略>") would be
// read as a tag; a label of this program never holds markup.

#include <QLabel>

namespace vcl {

class TLabel : public QLabel {
public:
    explicit TLabel(QWidget* parent = nullptr) : QLabel(parent) { setTextFormat(Qt::PlainText); }
    explicit TLabel(const QString& text, QWidget* parent = nullptr) : QLabel(parent)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
    }
};

} // namespace vcl
