#include "kit/MessageBox.h"
#include "tests/support/EnvGuard.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace {

// The text of the button without its shortcut mark; empty for none.
QString label(const QAbstractButton* button)
{
    return button ? button->text().remove(QLatin1Char('&')) : QString();
}

// Shows the box and presses Escape on it as the operator does: the button Escape pressed, empty when the box
// stayed open (then its first button closes it).
QString escapeOnScreen(QMessageBox& box)
{
    QString pressed;
    QTimer::singleShot(0, &box, [&] {
        QTest::keyClick(&box, Qt::Key_Escape);
        if (box.isVisible())
            box.buttons().first()->click();
        else
            pressed = label(box.clickedButton());
    });
    box.exec();
    return pressed;
}

// A box under the test hook answers as the Escape key answers the same box on screen, also where no escape button
// was set: No in a Yes/No question.
TEST(RunBox, TheTestHookAnswersAsTheEscapeKeyDoes)
{
    const struct {
        const char* what;
        QMessageBox::StandardButtons buttons;
        std::function<void(QMessageBox&)> prepare;
        const char* escape; // the button Escape presses; empty: none, the box stays open
    } cases[] = {
        {"a Yes/No question", QMessageBox::Yes | QMessageBox::No, [](QMessageBox&) {}, "No"},
        {"Retry and Cancel", QMessageBox::Retry | QMessageBox::Cancel, [](QMessageBox&) {}, "Cancel"},
        {"OK alone", QMessageBox::Ok, [](QMessageBox&) {}, "OK"},
        {"no button given", QMessageBox::NoButton, [](QMessageBox&) {}, "OK"},
        {"an escape button set", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         [](QMessageBox& box) { box.setEscapeButton(QMessageBox::Yes); }, "Yes"},
        {"own buttons with one that rejects", QMessageBox::NoButton,
         [](QMessageBox& box) {
             box.addButton("Overwrite", QMessageBox::AcceptRole);
             box.addButton("New file", QMessageBox::ActionRole);
             box.addButton("Keep", QMessageBox::RejectRole);
         },
         "Keep"},
        {"none that rejects", QMessageBox::Save | QMessageBox::Discard, [](QMessageBox&) {}, ""},
    };
    for (const auto& c : cases) {
        QMessageBox shown(QMessageBox::Question, "Box", "Text", c.buttons);
        c.prepare(shown);
        EXPECT_EQ(escapeOnScreen(shown).toStdString(), c.escape) << c.what << ", on screen";

        testsupport::EnvGuard hook("TINTREL_TEST_BOXES");
        qputenv("TINTREL_TEST_BOXES", "1");
        QMessageBox hooked(QMessageBox::Question, "Box", "Text", c.buttons);
        c.prepare(hooked);
        EXPECT_EQ(label(orvik::runBox(hooked)).toStdString(), c.escape) << c.what << ", under the hook";
        EXPECT_FALSE(hooked.isVisible()) << c.what;
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << c.what;
    }
}

} // namespace
