#pragma once
// A menu window whose content is one block of a size the test sets, with counters for what it was asked.

#include "kit/MenuWindow.h"
#include "kit/Style.h"

#include <QVBoxLayout>

namespace testmenu {

class TestMenu : public orvik::MenuWindow {
public:
    QSize content{300, 200};
    bool allowClose = true;
    bool withBack = false;
    int builds = 0;
    int closeAsks = 0;
    int backs = 0;
    double unit = 0; // the unit of the last build
    QWidget* block = nullptr;

    void build() override
    {
        ++builds;
        unit = orvik::U(screen());
        QVBoxLayout* layout = buildChrome(unit);
        block = new QWidget(this);
        block->setFixedSize(content);
        layout->addWidget(block);
        if (withBack)
            addBack(unit, [this] { ++backs; });
        finishBuild();
    }

    QString title() const override { return QStringLiteral("Camera menu"); }

    bool confirmClose() override
    {
        ++closeAsks;
        return allowClose;
    }
};

} // namespace testmenu
