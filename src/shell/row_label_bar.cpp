/*
 * Draws the row names as white lines on black, line i at i times the line height, each centred in
 * a box at least RowLabels::LabelLinePixels tall. setText and SetLineHeight repaint only on a real
 * change.
 */
#include "shell/row_label_bar.h"

#include "board/row_labels.h"

#include <QPainter>

#include <algorithm>

namespace tolvane {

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

void RowLabelBar::SetLineHeight(int pixels) {
    if (pixels > 0 && pixels != lineHeight_) {
        lineHeight_ = pixels;
        update();
    }
}

void RowLabelBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(font());
    const int labelHeight = std::max(lineHeight_, RowLabels::LabelLinePixels);
    for (int i = 0; i < lines_.size(); ++i) {
        // With 8-pixel rows and a 12-pixel label, row 3's box starts at 24 + (8 - 12) / 2 = 22, so
        // it spills 2 pixels above and below its row.
        const QRect line(0, i * lineHeight_ + (lineHeight_ - labelHeight) / 2, width(),
                         labelHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, lines_[i]);
    }
}

} // namespace tolvane
