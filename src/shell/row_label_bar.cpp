#include "shell/row_label_bar.h"

#include <QPainter>

namespace tolvane {

namespace {
constexpr int LineHeight = 16;
}

RowLabelBar::RowLabelBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
}

void RowLabelBar::setText(const QString& text) {
    if (text == text_) {
        return;
    }
    text_ = text;
    lines_ = text.split(QStringLiteral("\r\n"));
    update();
}

void RowLabelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    for (int i = 0; i < lines_.size(); ++i) {
        const QRect line(0, i * LineHeight, width(), LineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, lines_[i]);
    }
}

} // namespace tolvane
