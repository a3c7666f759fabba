#pragma once

#include <QAbstractButton>
#include <QImage>

class QPainter;

namespace orvik {

// The kit's button symbols, drawn as vectors at any size.
enum class Icon {
    Folder,
    Save,
    Camera,
    Eye,
    Gear,
    Close,
    Minus,
    Plus,
    Cross,
    Grip,
    ApplyToHost,
    Back,
    Chart,
    ChartGear,
    Rotate,
    Record,
    Stop,
    Play,
    Pause,
    ToStart,
    StepBack,
    StepForward,
    Speaker,
    Split,
    Send,
    Link,
};

inline constexpr int kIconCount = 26;

// Paints `icon` into `rect` in `color` (Folder, Chart and Record keep their own colours).
// The painter's state is left as it was; a value outside the enumeration draws nothing.
void drawIcon(QPainter& painter, Icon icon, const QRectF& rect, const QColor& color);

// A push button showing one symbol in one of seven looks, or a picture with an arrow pointing at it.
class IconButton : public QAbstractButton {
public:
    enum class Style { Plain, Toggle, RoundRed, LightSquare, LightRound, ToggleSquare, Outline };

    IconButton(Icon icon, Style style, QWidget* parent = nullptr);

    Icon iconKind;
    QImage image; // when set, the button shows this picture instead of the symbol
    Style buttonStyle;
    int side = 24; // the size hint is side x side

    // While set, new buttons take no keyboard focus.
    static bool s_noFocus;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool hovered() const;
    void paintSymbol(QPainter& painter);
    void paintImage(QPainter& painter);
};

} // namespace orvik
