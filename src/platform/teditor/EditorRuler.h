#pragma once
// The strip above the editor's text: the top margin in the editor colour and, while the ruler is
// visible, the ruler with a tick per column, a number every GaugeRange columns and the caret's
// column marked.

#include <QWidget>

namespace ted {

class TEditor;

class TRulerStrip final : public QWidget {
public:
    explicit TRulerStrip(TEditor& editor);
    QSize sizeHint() const override;
    // Follows the editor's geometry and properties.
    void Refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    TEditor& editor_;
};

} // namespace ted
