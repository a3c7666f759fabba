#pragma once
// Answers the message boxes that open while it lives and records what each said.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <vector>

class Boxes {
public:
    struct Seen {
        QMessageBox::Icon icon;
        QString title;
        QString text;
        bool hasParent;
    };

    // yes: click Yes where the box has it; otherwise the box's own Escape answer is clicked.
    explicit Boxes(bool yes = false) : yes_(yes)
    {
        QObject::connect(&poll_, &QTimer::timeout, [this] { answerOpenBox(); });
        poll_.start(5);
    }

    std::vector<Seen> seen;

private:
    void answerOpenBox()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        seen.push_back({box->icon(), box->windowTitle(), box->text(), box->parentWidget() != nullptr});
        QAbstractButton* button =
            yes_ && box->button(QMessageBox::Yes) ? box->button(QMessageBox::Yes) : box->escapeButton();
        if (button)
            button->click();
        else
            box->reject();
    }

    bool yes_;
    QTimer poll_;
};
