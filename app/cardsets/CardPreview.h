#pragma once

#include <QWidget>

struct CardDef;

// A drawing of one card with its fields and, dotted, the part of each field that is measured.
class CardPreview : public QWidget {
public:
    using QWidget::QWidget;

    const CardDef* card = nullptr; // not owned; null draws only the background
    int currentField = -1;         // outlined in lilac

protected:
    void paintEvent(QPaintEvent* event) override;
};
