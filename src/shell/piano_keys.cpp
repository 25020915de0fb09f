/*
 * Draws the 128 MIDI keys as a piano and maps mouse positions back to keys. KeyRect lays out each
 * key from its white-key index. KeyAt reverses that mapping, testing black keys before white ones
 * because black keys lie over the whites. Painting, the tooltip and the mouse handlers all go
 * through these two. The held keys are only what ShowHeld is told, and a press records its key in
 * pressed_ so that the release reports the same key.
 */
#include "shell/piano_keys.h"

#include "board/row_labels.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <array>

namespace tolvane {

namespace {

constexpr int KeyCount = 128;
// Per note of the octave from C: whether it is black, and the white key it lies on or after.
constexpr std::array<bool, 12> IsBlack{false, true,  false, true,  false, false,
                                       true,  false, true,  false, true,  false};
constexpr std::array<int, 12> WhiteIndex{0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
// Ten full octaves give 70 white keys, and keys 120..127, C to G, add 5 more.
constexpr int WhiteKeyCount = 75; // of keys 0..127

bool Black(int key) {
    return IsBlack[static_cast<std::size_t>(key % 12)];
}

// Key 61, C sharp, is white 5 * 7 + 0 = 35; its black key is centred on the line after that white
// key, at x = 36 * 24 - 7 = 857.
int WhiteOf(int key) {
    return key / 12 * 7 + WhiteIndex[static_cast<std::size_t>(key % 12)];
}

} // namespace

QString PianoKeys::NameOf(int key) {
    static const RowLabels labels;
    // Row 0 holds key 127, so the rows run from the highest key down.
    return QString::fromStdString(labels.RowNames[static_cast<std::size_t>(127 - key)]);
}

PianoKeys::PianoKeys(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PianoKeys"));
    setFixedSize(sizeHint());
    setFocusPolicy(Qt::StrongFocus);
    setToolTip(QStringLiteral("Click a key to play it on the edit track"));
}

QSize PianoKeys::sizeHint() const {
    // The extra pixel leaves room for the right and bottom edges of the outlines.
    return {WhiteKeyCount * WhiteWidth + 1, WhiteHeight + 1};
}

QRect PianoKeys::KeyRect(int key) {
    const int white = WhiteOf(key);
    if (Black(key)) {
        return {(white + 1) * WhiteWidth - BlackWidth / 2, 0, BlackWidth, BlackHeight};
    }
    return {white * WhiteWidth, 0, WhiteWidth, WhiteHeight};
}

std::optional<int> PianoKeys::KeyAt(QPoint point) {
    if (point.y() < 0 || point.y() >= WhiteHeight || point.x() < 0) {
        return std::nullopt;
    }
    // For x = 30 and y = 10, white is 1 and the octave starts at key 0; black key 1 spans x 17 to
    // 30, so it is found first. At y = 80, below the black keys, the white loop finds key 2, whose
    // white index is 1.
    const int white = point.x() / WhiteWidth;
    const int octaveStart = white / 7 * 12;
    for (int key = std::max(0, octaveStart - 1); key < std::min(KeyCount, octaveStart + 13);
         ++key) {
        if (Black(key) && KeyRect(key).contains(point)) {
            return key;
        }
    }
    for (int key = octaveStart; key < std::min(KeyCount, octaveStart + 12); ++key) {
        if (!Black(key) && WhiteOf(key) == white) {
            return key;
        }
    }
    // Beyond the last white key, at x of 1800 or more, no key has that white index, so nothing is
    // found.
    return std::nullopt;
}

void PianoKeys::ShowHeld(int key, bool held) {
    if (key >= 0 && key < KeyCount && held_[static_cast<std::size_t>(key)] != held) {
        held_[static_cast<std::size_t>(key)] = held;
        // The area is grown by a pixel each way to include the outline, which lies on the key's
        // edge.
        update(KeyRect(key).adjusted(-1, -1, 1, 1));
    }
}

void PianoKeys::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setClipRegion(event->region());
    const QColor heldColour(255, 190, 80);
    // White keys are painted first, so the black keys drawn in the second pass lie on top of them.
    for (const bool black : {false, true}) {
        for (int key = 0; key < KeyCount; ++key) {
            if (Black(key) != black || !event->region().intersects(KeyRect(key))) {
                continue;
            }
            const QRect r = KeyRect(key);
            const bool held = held_[static_cast<std::size_t>(key)];
            painter.setPen(Qt::black);
            painter.setBrush(held ? heldColour : (black ? QColor(Qt::black) : QColor(Qt::white)));
            painter.drawRect(r);
            if (!black) {
                painter.drawText(r.adjusted(0, 0, 0, -4), Qt::AlignHCenter | Qt::AlignBottom,
                                 NameOf(key));
            }
        }
    }
}

void PianoKeys::mousePressEvent(QMouseEvent* event) {
    const std::optional<int> key = KeyAt(event->position().toPoint());
    // A second press while a key is held is ignored, so each Pressed is followed by exactly one
    // Released.
    if (event->button() != Qt::LeftButton || !key || pressed_) {
        return;
    }
    pressed_ = key;
    emit Pressed(*key);
}

void PianoKeys::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        return;
    }
    // The key reported is the one pressed, wherever the pointer is on release.
    const int key = *pressed_;
    pressed_.reset();
    emit Released(key);
}

// Each key's tooltip is its name, black keys' too.
bool PianoKeys::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const std::optional<int> key = KeyAt(help->pos());
        // Off any key, such as in the bottom margin, the widget's own tooltip is shown.
        QToolTip::showText(help->globalPos(), key ? NameOf(*key) : toolTip(), this);
        return true;
    }
    return QWidget::event(event);
}

} // namespace tolvane
