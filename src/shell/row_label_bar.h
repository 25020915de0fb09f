#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace tolvane {

// The row names beside the board: one label per board row, each line as tall as a board row (16
// pixels at Actual Size) so that line i stands beside row i whatever font the system substitutes.
// A label taller than a short row stands centred on it.
class RowLabelBar : public QWidget {
    Q_OBJECT
public:
    explicit RowLabelBar(QWidget* parent);

    // Lines separated by CR LF, as the side bar text is built.
    void setText(const QString& text);
    QString text() const { return text_; }

    void SetLineHeight(int pixels);
    int LineHeight() const { return lineHeight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QStringList lines_;
    int lineHeight_ = 16;
};

} // namespace tolvane
