#pragma once

#include <QWidget>

// A mid-grey sheet over a screen the live picture does not use, so that nothing bright there misleads the
// eye while the operator judges the picture. It never takes the focus.
class GreyCover : public QWidget {
public:
    GreyCover();

protected:
    void paintEvent(QPaintEvent* event) override;
};
