#pragma once

#include <QWidget>

// The thin progress bar of a camera cell while a picture is being taken.
class ProgressBar : public QWidget {
public:
    using QWidget::QWidget;

    double value = 0; // 0..1

protected:
    void paintEvent(QPaintEvent* e) override;
};
