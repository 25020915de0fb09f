#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

namespace tolvane {

// The row names beside the board: one label per board row, each line 16 pixels tall so that line i
// stands beside row i whatever font the system substitutes.
class RowLabelBar : public QWidget {
    Q_OBJECT
public:
    explicit RowLabelBar(QWidget* parent);

    // Lines separated by CR LF, as the side bar text is built.
    void setText(const QString& text);
    QString text() const { return text_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QStringList lines_;
};

} // namespace tolvane
