#pragma once

#include <QWidget>

// A horizontal level gauge: the level as a filled bar, the target level as a white line.
class LevelBar : public QWidget {
public:
    explicit LevelBar(double unit, QWidget* parent = nullptr);

    double value = 0;   // percent
    double mark = 0;    // target level, percent
    bool alarm = false; // the level is clipped

protected:
    void paintEvent(QPaintEvent* event) override;
};
