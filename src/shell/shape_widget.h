#pragma once

#include <QColor>
#include <QWidget>

namespace tolvane {

// A plain rectangle: filled in one colour, or a one-pixel outline with a transparent inside.
class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    enum class Style { Filled, Outline };
    ShapeWidget(Style style, QColor color, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Style style_;
    QColor color_;
};

} // namespace tolvane
